// The in-store root on its own in a window: the tabs the store configuration gives, switching
// between them, and the three-stage slides with the overlay status each posts.
#include "instore/BeaconManager.h"
#include "instore/InStoreViewController.h"
#include "instore/InStoreVisit.h"

#include "app/MyOrvaneHybridClientAppDelegate.h"

#include "tests/instore/PresenceTest.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ValuePrinter.h"

#include "platform/device/Application.h"
#include "platform/device/Screen.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tab roots are other screens' builders; plain stand-ins show which one is on top.
class TabRoot : public ui::ViewController {};

void registerTabRoot(const char* storyboard, const char* identifier) {
    std::string title = identifier;
    ui::Storyboard::registerScene(storyboard, identifier, {[title](ui::NibLoader& loader) {
                                      auto root = loader.make<TabRoot>();
                                      root->setTitle(title);
                                      return root;
                                  },
                                  nullptr,
                                  {}});
}

class RootTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        registerTabRoot("InStore", "InStoreHome");
        registerTabRoot("InStoreSearch", "search");
        registerTabRoot("InStoreExplore", "ExploreHome");
    }
    void TearDown() override {
        // The window lets go of the root before either is released, and both are gone before the
        // base class tears down its environment. A test that never called show() has no window.
        if (window) window->setRootViewController(nullptr);
        window.reset();
        root.reset();
        AppTest::TearDown();
    }

    // The root of a visit whose reply has these "buttons", shown in a window.
    void show(const char* buttons = nullptr) {
        // Without buttons the reply stays an empty dictionary with no "config" at all, the case in
        // which the tabs Home, Explore and Find are expected.
        fnd::Value reply = fnd::Value::dictionary();
        if (buttons) reply.set("config", fnd::Value::dictionary({{"buttons", fnd::json::parse(buttons)}}));
        // Stored before the storyboard makes the root, so the configuration is in place when the
        // root loads.
        BeaconManager::sharedInstance()->m_storeEntryResponse = reply;
        root = std::dynamic_pointer_cast<InStoreViewController>(
            ui::Storyboard::storyboardWithName("InStore")->instantiateInitialViewController());
        ASSERT_TRUE(root);
        dev::Rect screen = dev::Screen::mainScreen().bounds();
        window = std::make_shared<ui::Window>(ui::Rect{0, 0, screen.width, screen.height});
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        settle();
    }
    // Runs the work queued on the main loop. A tab switch needs this: canPushNewView is false
    // after the tap and true again once the queue has run.
    static void settle() { fnd::RunLoop::main().runPending(); }

    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        for (const auto& item : root->tabBar.lock()->items()) out.push_back(item->title);
        return out;
    }
    // The result tells whether the tap reached the button, not whether the tab changed: a refused
    // switch still gives true. Tests therefore check selectedIndex() or shown() as well.
    bool tapTab(std::size_t index) {
        auto bar = root->tabBar.lock();
        return ui::TestDriver(window).tap(bar->buttonForItem(bar->items().at(index)));
    }
    std::string shown() const { return root->m_nav->topViewController()->title(); }
    std::size_t selectedIndex() const {
        auto bar = root->tabBar.lock();
        const auto& items = bar->items();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] == bar->selectedItem()) return i;
        // With nothing selected the result is one past the last index, which matches no tab.
        return items.size();
    }
    static long exploreHits() {
        return fnd::UserDefaults::standard().dictionaryForKey("HitDirectoryKey")["ExploreMode"].integerValue();
    }
    double y() const { return root->view()->frame().y(); }
    // The status numbers in the order they were posted, so a test can check a whole run of slides
    // at once.
    std::vector<long> overlayPosts() const {
        std::vector<long> out;
        for (const auto& n : postedNotifications(kOverlayStatusNotification)) out.push_back(n.object.integerValue());
        return out;
    }

    ui::WindowRef window;
    std::shared_ptr<InStoreViewController> root;
};

struct TabsCase {
    const char* name;
    const char* buttons;
    std::vector<std::string> titles;
};

// Makes a failure message show the case's name instead of the raw bytes of the struct.
void PrintTo(const TabsCase& c, std::ostream* os) { *os << c.name; }

// A type that the list leaves out keeps its default tab. "enabled": false removes a tab, while the
// string "true" counts as enabled. Home without a text gets an empty title, not the default one,
// and TalkToSpecialist adds no tab.
const TabsCase kTabs[] = {
    {"no buttons", nullptr, {"Home", "Explore", "Find"}},
    {"search disabled", R"([{"type": "Search", "text": "Find", "enabled": false}])", {"Home", "Explore"}},
    {"explore renamed", R"([{"type": "Explore", "text": "Discover", "enabled": "true"}])", {"Home", "Discover", "Find"}},
    {"home without text", R"([{"type": "Home"}, {"type": "TalkToSpecialist", "text": "Help"}])", {"", "Explore", "Find"}},
};

class Tabs : public RootTest, public ::testing::WithParamInterface<TabsCase> {};

TEST_P(Tabs, ComeFromTheConfiguration) {
    show(GetParam().buttons);
    EXPECT_EQ(titles(), GetParam().titles);
    EXPECT_EQ(selectedIndex(), 0u);
    EXPECT_EQ(shown(), "InStoreHome");
}

INSTANTIATE_TEST_SUITE_P(Buttons, Tabs, ::testing::ValuesIn(kTabs), instoretest::caseName<TabsCase>);

TEST_F(RootTest, LoadingMakesItTheProcessWideRootWithItsBarHidden) {
    show();
    EXPECT_EQ(gInStoreRootController.lock(), root);
    EXPECT_TRUE(root->minimizedTitleBar.lock()->isHidden());
    EXPECT_EQ(root->currentTitle, "Welcome to Orvane");
    EXPECT_EQ(root->topMenuTopSpacing.lock()->constant(), 44);
    root->beaconTypeDetected(12);
    EXPECT_EQ(root->btypeLabel.lock()->text(), "12");
}

TEST_F(RootTest, TabSwitchesWaitForTheShownScreen) {
    // Home is given without a text so that the last steps can return to a tab whose title is
    // empty.
    show(R"([{"type": "Home"}])");
    ASSERT_TRUE(tapTab(1));
    EXPECT_EQ(root->currentTitle, "Explore");
    // The visit is counted at the tap, before the explore screen has shown.
    EXPECT_EQ(exploreHits(), 1);
    EXPECT_FALSE(root->canPushNewView);

    // A tap before the explore screen has shown is refused and leaves the selection alone.
    ASSERT_TRUE(tapTab(2));
    EXPECT_EQ(selectedIndex(), 1u);
    settle();
    EXPECT_TRUE(root->canPushNewView);
    EXPECT_EQ(shown(), "ExploreHome");

    ASSERT_TRUE(tapTab(2));
    settle();
    EXPECT_EQ(shown(), "search");
    // Search brings no title of its own here: the welcome text replaces "Explore".
    EXPECT_EQ(root->currentTitle, "Welcome to Orvane");
    EXPECT_EQ(selectedIndex(), 2u);

    // The tab already shown switches nothing and does not block.
    ASSERT_TRUE(tapTab(2));
    // Checked without settle(), because a switch started by mistake would still be blocking at
    // this point.
    EXPECT_TRUE(root->canPushNewView);

    // A tab without a title is still the home tab; the roots are made once and kept.
    auto search = root->searchController;
    ASSERT_TRUE(tapTab(0));
    settle();
    EXPECT_EQ(shown(), "InStoreHome");
    ASSERT_TRUE(tapTab(2));
    settle();
    EXPECT_EQ(root->m_nav->topViewController(), search);
    ASSERT_TRUE(tapTab(1));
    settle();
    EXPECT_EQ(exploreHits(), 2);
}

TEST_F(RootTest, TabWithoutAScreenStaysOnTheShownOne) {
    show();
    // Registering the scene again without a builder leaves the search tab with nothing to show. It
    // is done after show(), so the root itself loads as usual.
    ui::Storyboard::registerScene("InStoreSearch", "search", {});
    ASSERT_TRUE(tapTab(2));
    settle();
    EXPECT_EQ(shown(), "InStoreHome");
    EXPECT_EQ(selectedIndex(), 0u);
    // The failed switch must not leave the root blocked, so another tab has to open normally
    // afterwards.
    ASSERT_TRUE(tapTab(1));
    settle();
    EXPECT_EQ(shown(), "ExploreHome");
}

struct SlideCase {
    const char* name;
    double startY;                  // as a share of the height less the title bar: 0 top, 1 bottom
    long posted;
    std::vector<double> stages;     // y after 0, 0.3 and 0.45 seconds, from the bottom edge when negative
    dev::StatusBarStyle style;
};

void PrintTo(const SlideCase& c, std::ostream* os) { *os << c.name; }

// With a height of 548, the slide down aims at 504, overshoots to 482 and settles at 504, which
// leaves the 44-point title bar in view. The slide up starts at 504, reaches 0, dips to 22 and
// returns to 0. The status posted is 0 for down and 1 for up.
const SlideCase kSlides[] = {
    {"down from the top", 0, 0, {-44, -66, -44}, dev::StatusBarStyle::BlackOpaque},
    {"up from the title bar", 1, 1, {0, 22, 0}, dev::StatusBarStyle::LightContent},
};

class Slides : public RootTest, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(Slides, ThreeStagesAndTheOverlayStatus) {
    const SlideCase& c = GetParam();
    show();
    const double height = root->view()->frame().height();
    // Turns a negative stage into a distance from the bottom edge: -44 at a height of 548 becomes
    // 504. Zero stays the top.
    auto at = [height](double y) { return y < 0 ? height + y : y; };
    root->view()->setFrame({0, c.startY * (height - 44), root->view()->frame().width(), height});

    root->maximizeView();
    EXPECT_EQ(overlayPosts(), std::vector<long>{c.posted});
    EXPECT_EQ(y(), at(c.stages[0]));
    advance(0.3);
    EXPECT_EQ(y(), at(c.stages[1]));
    EXPECT_EQ(dev::Application::sharedApplication().statusBarStyle(), c.style);
    // Together with the 0.3 above this makes the 0.45 seconds of the last stage.
    advance(0.15);
    EXPECT_EQ(y(), at(c.stages[2]));
    EXPECT_EQ(root->view()->frame().height(), height);
}

INSTANTIATE_TEST_SUITE_P(From, Slides, ::testing::ValuesIn(kSlides), instoretest::caseName<SlideCase>);

TEST_F(RootTest, SlidesUpFromBelowTheWebViewAndBackFromItsTitleBar) {
    show();
    auto webView = std::make_shared<ui::View>(ui::Rect{0, 20, 320, 548});
    root->resize(webView);
    // The root takes the web view's size but not its offset of 20: it starts at 548 - 44 = 504,
    // with only its title bar inside the height. This placement posts no status.
    EXPECT_EQ(root->view()->frame(), (ui::Rect{0, 548 - 44, 320, 548}));
    EXPECT_TRUE(overlayPosts().empty());

    root->maximizeView();
    advance(1);
    EXPECT_EQ(y(), 0);
    // The same call goes both ways, and the direction follows from where the root stands: up from
    // 504, down from 0. One second is more than all the stages take.
    root->maximizeView();
    advance(1);
    EXPECT_EQ(y(), 548 - 44);
    EXPECT_EQ(overlayPosts(), (std::vector<long>{1, 0}));

    // Minimised, the tab roots hide the container and show the title bar; tapping the bar brings
    // the root back up.
    root->mainContainerView.lock()->setHidden(true);
    root->minimizedTitleBar.lock()->setHidden(false);
    window->layoutIfNeeded();
    ASSERT_TRUE(ui::TestDriver(window).tap(ui::TestDriver(window).findByAccessibility("minimizedTitleBar")));
    // The container and the bar swap at the tap itself, before the slide has run.
    EXPECT_FALSE(root->mainContainerView.lock()->isHidden());
    EXPECT_TRUE(root->minimizedTitleBar.lock()->isHidden());
    advance(1);
    EXPECT_EQ(y(), 0);
    EXPECT_EQ(overlayPosts(), (std::vector<long>{1, 0, 1}));
}

}  // namespace
