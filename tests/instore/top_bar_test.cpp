// The top bar: its buttons and layout from the store configuration, the request button greyed
// out once a specialist has been requested, and the screens its buttons open.
#include "instore/InStoreRequestSpecialistViewController.h"
#include "instore/topBarController.h"
#include "services/InStoreGlobals.h"
#include "services/WebServiceManager.h"

#include "platform/ui/Nib.h"

#include "platform/foundation/Log.h"

#include "tests/instore/InStoreScreenTest.h"
#include "tests/support/InStoreBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// Installs bars loaded from the nib into a container under the screen's root, then reads their
// buttons, constraints and timer directly. Two pieces of global state decide how a bar comes out:
// the stored "inStoreConfigResponse" and gSpecialistRequested. Both have to be set before
// install() when a test wants a new bar to start from them. Once installed, a bar learns of a
// request either from the success notification or from its one-second check on the manual clock,
// and the tests exercise the two routes separately.
class TopBarTest : public instoretest::InStoreScreenTest {
protected:
    void SetUp() override {
        InStoreScreenTest::SetUp();
        // A bar made while this flag is true starts greyed out with no check running, so every
        // test has to begin with it false.
        gSpecialistRequested = false;
        kInStoreServerRoot.set(backend.baseUrl());
        registerStandIn("Scanner", "ScannerController", "scanner");
    }

    struct Installed {
        std::shared_ptr<topBarController> bar;
        std::shared_ptr<topBarContainerController> container;
        ui::LayoutConstraintRef height;
    };
    // A bar installed into a 40-point placeholder shown on the screen.
    Installed install() {
        Installed out;
        out.container = std::make_shared<topBarContainerController>(ui::Rect{0, 64, 320, 40});
        // With no second item the constant is the height itself. The container gets the same
        // constraint, so the tests can read here what the bar makes of it: 0 when both buttons are
        // off, 46.875 on a 375-point screen.
        out.height = ui::LayoutConstraint::constraintWithItem(out.container, ui::LayoutAttribute::Height,
                                                              ui::LayoutRelation::Equal, nullptr,
                                                              ui::LayoutAttribute::NotAnAttribute, 1, 40);
        out.container->addConstraint(out.height);
        out.container->height = out.height;
        root->view()->addSubview(out.container);
        out.bar = ui::Nib::loadNamed("topBarController", nullptr).firstObject().objectAs<topBarController>();
        // An ASSERT cannot be used in a function that returns a value, so a failed load is
        // recorded here and the next line guards against the null bar.
        EXPECT_TRUE(out.bar);
        if (out.bar) out.bar->addTopBar(out.container, nav);
        // Frames are read straight after install(), so the layout has to be brought up to date
        // first.
        driver.layout();
        return out;
    }
    // `enabled` is a Value rather than a bool so that a row can pass true, the string "true" or an
    // absent value.
    static fnd::Value buttons(std::vector<std::pair<const char*, fnd::Value>> entries) {
        fnd::Value list = fnd::Value::array();
        for (auto& [type, enabled] : entries)
            list.append(fnd::Value::dictionary({{"type", type}, {"enabled", enabled}, {"text", "x"}}));
        return fnd::Value::dictionary({{"buttons", list}});
    }

    testsupport::InStoreBackend backend;
};

TEST_F(TopBarTest, TheConfigurationChoosesTheButtonsAndTheLayout) {
    struct Case {
        const char* name;
        fnd::Value config;   // absent: none stored
        double screenWidth;
        bool talk, scan;
        // Two buttons share the width left by the 1-point divider: (320 - 1) / 2 = 159.5 each, the
        // second starting at 160.5. A lone button takes the full width by a space constant of half
        // the screen, positive for talk (160) and negative for scan (-160, or -187.5 at 375), with
        // the divider at 0. A type missing from the list stays on, while an entry without
        // `enabled` turns its button off.
        double containerHeight, talkSpace, scanSpace, divider;
        ui::Rect talkFrame, scanFrame;
    } cases[] = {
        {"no configuration", fnd::Value(), 320, true, true, 40, 0, 0, 1, {0, 0, 159.5, 40}, {160.5, 0, 159.5, 40}},
        {"both on", buttons({{"TalkToSpecialist", true}, {"ScanNPay", "true"}}), 320, true, true, 40, 0, 0, 1,
         {0, 0, 159.5, 40}, {160.5, 0, 159.5, 40}},
        {"both off", buttons({{"TalkToSpecialist", false}, {"ScanNPay", false}}), 320, false, false, 0, 0, 0, 1, {}, {}},
        {"scan only", buttons({{"TalkToSpecialist", false}, {"ScanNPay", true}}), 320, false, true, 40, 0, -160, 0, {},
         {0, 0, 320, 40}},
        {"scan only, wide", buttons({{"TalkToSpecialist", false}, {"ScanNPay", true}}), 375, false, true, 46.875, 0,
         -187.5, 0, {}, {0, 0, 375, 46.875}},
        {"talk only", buttons({{"ScanNPay", false}}), 320, true, false, 40, 160, 0, 0, {0, 0, 320, 40}, {}},
        {"an entry without enabled", buttons({{"TalkToSpecialist", fnd::Value()}}), 320, false, true, 40, 0, -160, 0,
         {}, {0, 0, 320, 40}},
        {"no buttons list", fnd::Value::dictionary({{"zones", fnd::Value::array()}}), 320, true, true, 40, 0, 0, 1,
         {0, 0, 159.5, 40}, {160.5, 0, 159.5, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dev::Screen::mainScreen().setSize(c.screenWidth, 667);
        if (c.config.isAbsent())
            fnd::UserDefaults::standard().removeObjectForKey("inStoreConfigResponse");
        else
            storeConfig(c.config);
        Installed installed = install();
        topBarController& bar = *installed.bar;
        auto talk = bar.requestSpecialistBtn.lock();
        auto scan = bar.scanAndPayBtn.lock();

        // The bar keeps its scaled height in every row, even with both buttons off; there only the
        // container's constraint drops to 0.
        EXPECT_EQ(bar.frame(), (ui::Rect{0, 0, c.screenWidth, 40 * c.screenWidth / 320}));
        EXPECT_EQ(bar.superview(), installed.container);
        EXPECT_EQ(!talk->isHidden(), c.talk);
        EXPECT_EQ(!scan->isHidden(), c.scan);
        EXPECT_EQ(installed.height->constant(), c.containerHeight);
        EXPECT_EQ(bar.requestSpecialistSpaceConstraint.lock()->constant(), c.talkSpace);
        EXPECT_EQ(bar.scanPaySpaceConstraint.lock()->constant(), c.scanSpace);
        EXPECT_EQ(bar.divWidthConstraint.lock()->constant(), c.divider);
        // The table gives no frame for a hidden button, so only visible ones are compared.
        if (c.talk) EXPECT_EQ(talk->frame(), c.talkFrame);
        if (c.scan) EXPECT_EQ(scan->frame(), c.scanFrame);
        installed.container->removeFromSuperview();
    }
}

TEST_F(TopBarTest, ARequestMadeAnywhereGreysOutEveryRequestButton) {
    Installed live = install();
    ASSERT_TRUE(live.bar->checkRequestedTimer);
    EXPECT_TRUE(live.bar->requestSpecialistBtn.lock()->isEnabled());

    // Another screen's request succeeds: the live bar hears it at once.
    WebServiceManager::sharedWebServiceManager().getHelp("Ana", "");
    // The clock is not advanced by a full check here, so the disabled button below comes from the
    // notification and not from the timer.
    waitForNotification("NOTIFICATION_GET_HELP_SUCCESS");
    EXPECT_TRUE(gSpecialistRequested);
    EXPECT_FALSE(live.bar->requestSpecialistBtn.lock()->isEnabled());
    // Its check stops within a second.
    fnd::Log::startCapture();
    advance(1.0);
    EXPECT_FALSE(live.bar->checkRequestedTimer);
    auto lines = fnd::Log::captured();
    // Capture began after the request succeeded, so a single line means the timer fired once more,
    // saw the flag and ended itself.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "checkIfRequested"), 1);

    // A bar made afterwards starts greyed out and checks nothing.
    Installed later = install();
    EXPECT_FALSE(later.bar->requestSpecialistBtn.lock()->isEnabled());
    EXPECT_FALSE(later.bar->checkRequestedTimer);
}

TEST_F(TopBarTest, TheCheckGreysOutTheButtonWithinASecondAndEndsWithTheBar) {
    Installed installed = install();
    auto button = installed.bar->requestSpecialistBtn.lock();
    // The bar clears its own field when the check ends, so the test keeps a reference to ask the
    // timer itself whether it is still valid.
    fnd::TimerRef timer = installed.bar->checkRequestedTimer;
    advance(3.0);
    EXPECT_TRUE(button->isEnabled());

    // Setting the flag directly posts no notification, which leaves the timer as the only way to
    // notice. The checks fall on whole seconds: nothing happens at 3.5, and the button greys out
    // at 4.0.
    gSpecialistRequested = true;   // set by a request elsewhere
    advance(0.5);
    EXPECT_TRUE(button->isEnabled());
    advance(0.5);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(timer->isValid());

    // A bar released while still checking stops its timer and is freed.
    gSpecialistRequested = false;
    Installed other = install();
    timer = other.bar->checkRequestedTimer;
    std::weak_ptr<topBarController> weak = other.bar;
    other.container->removeFromSuperview();
    // Drops the test's own references once the view tree has let go of the container. If the timer
    // held the bar strongly, the weak pointer below would still lock.
    other = {};
    EXPECT_FALSE(weak.lock());
    EXPECT_FALSE(timer->isValid());
}

TEST_F(TopBarTest, TheButtonsOpenTheRequestScreenAndTheScannerOverTheRoot) {
    Installed installed = install();
    ASSERT_TRUE(driver.tap(installed.bar->requestSpecialistBtn.lock()));
    advance(ui::ViewController::kTransitionDuration);
    auto presented = std::dynamic_pointer_cast<ui::NavigationController>(root->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_TRUE(std::dynamic_pointer_cast<InStoreRequestSpecialistViewController>(presented->topViewController()));
    // Dismissed without animation so that the root is free to present the scanner at once.
    root->dismissViewControllerAnimated(false);

    ASSERT_TRUE(driver.tap(installed.bar->scanAndPayBtn.lock()));
    advance(ui::ViewController::kTransitionDuration);
    ASSERT_TRUE(root->presentedViewController());
    EXPECT_EQ(root->presentedViewController()->title(), "scanner");
}

}  // namespace
