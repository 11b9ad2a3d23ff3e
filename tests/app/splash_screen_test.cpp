// The splash screen: its messages, its layout by screen height and its fade cycle on the clock.
#include "app/SplashScreenViewController.h"

#include "tests/support/TestEnvironment.h"

#include "platform/device/Device.h"
#include "platform/device/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test gets the controller from makeSplash(), with its view loaded and its fade cycle already
// running, then moves the test clock with advance() and reads the label, the spinner and the
// constraints. Nothing waits in real time. Stored messages, the screen preset and the device idiom
// have to be in place before makeSplash(), because the checks right after it already expect them
// to have taken effect.
class SplashScreenTest : public testsupport::AppTest {
protected:
    // Returns null, with a failure recorded, when the storyboard gives no controller of this
    // class. EXPECT is used because a fatal ASSERT can only stand in a function that returns void.
    std::shared_ptr<SplashScreenViewController> makeSplash() {
        auto splash = std::dynamic_pointer_cast<SplashScreenViewController>(
            ui::Storyboard::storyboardWithName("Main")->instantiateViewControllerWithIdentifier("SplashScreen"));
        EXPECT_TRUE(splash);
        // The cycle starts with the view: the tests find the spinner turning and the first message
        // showing without calling animateSplashScreen().
        if (splash) splash->loadViewIfNeeded();
        return splash;
    }
    static std::string message(const SplashScreenViewController& splash) { return splash.messageLabel.lock()->text(); }
    // Has to run before makeSplash(), since the first message is expected from this list as soon
    // as the view is loaded.
    static void storeMessages(const fnd::Value& messages) {
        fnd::UserDefaults::standard().setObject(SplashScreenViewController::kMessagesKey, messages);
    }
};

TEST_F(SplashScreenTest, FadesThroughTheMessagesThreeAndAHalfSecondsEach) {
    auto splash = makeSplash();
    auto spin = splash->loadIndicator.lock()->layer()->animationForKey("rotationAnimation");
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->keyPath, "transform.rotation.z");
    EXPECT_EQ(spin->duration, 1.5);
    EXPECT_EQ(spin->repeatCount, ui::Animation::kRepeatForever);

    EXPECT_EQ(message(*splash), "View your usage");
    EXPECT_EQ(splash->messageLabel.lock()->alpha(), 1);
    // 3.4 and then 0.1 seconds pin the change from both sides: the old text still shows just
    // before 3.5 and the new one shows at 3.5.
    advance(3.4);
    EXPECT_EQ(message(*splash), "View your usage");
    advance(0.1);
    EXPECT_EQ(message(*splash), "Pay your bill");
    // Five further steps change the text at 7, 10.5, 14, 17.5 and 21 seconds. The first message
    // stands last in the list, so the step at 21, six times 3.5, proves that the cycle wraps
    // round.
    for (const char* next : {"Change your plan", "Change your features", "Check for upgrades", "Manage your profile",
                             "View your usage"}) {
        advance(3.5);
        EXPECT_EQ(message(*splash), next);
    }
}

TEST_F(SplashScreenTest, StoppingAndRestartingGoesOnWithTheMessageShowing) {
    auto splash = makeSplash();
    // 4.7 seconds is one full cycle plus 1.2 seconds, so the stop falls in the middle of the
    // second message and not on a change.
    advance(3.5 + 1.2);
    ASSERT_EQ(message(*splash), "Pay your bill");

    splash->stopAnimatingSplashScreen();
    EXPECT_FALSE(splash->loadIndicator.lock()->layer()->animationForKey("rotationAnimation"));
    EXPECT_FALSE(splash->messageLabel.lock()->layer()->hasAnimations());
    EXPECT_EQ(splash->messageLabel.lock()->alpha(), 0);
    // Ten seconds would hold two more changes at 3.5 seconds each. An unchanged text shows that
    // the stop left no pending step behind.
    advance(10);
    EXPECT_EQ(message(*splash), "Pay your bill");

    // Restarted in the same turn as a stop and again while running: still one cycle.
    splash->animateSplashScreen();
    // A cycle left over from one of these calls would run beside the new one and move the text on
    // more than once in 3.5 seconds, and the two checks below would then find a later message.
    splash->stopAnimatingSplashScreen();
    splash->animateSplashScreen();
    splash->animateSplashScreen();
    EXPECT_TRUE(splash->loadIndicator.lock()->layer()->animationForKey("rotationAnimation"));
    advance(3.5);
    EXPECT_EQ(message(*splash), "Change your plan");
    advance(3.5);
    EXPECT_EQ(message(*splash), "Change your features");
}

// The first text is expected as soon as the view is loaded, the second 3.5 seconds later. A list
// with one usable entry has the same text in both, since it wraps round to itself.
struct MessagesCase {
    const char* name;
    fnd::Value stored;   // absent: nothing stored
    const char* first;
    const char* second;  // after one cycle
};

class SplashMessages : public SplashScreenTest, public ::testing::WithParamInterface<MessagesCase> {};

TEST_P(SplashMessages, ComeFromTheWebApplicationOrTheBuiltInSix) {
    // A null value is not written, so the "None" row runs with the key really absent, while the
    // "Empty" row stores an array without entries. Both have to end with the built-in messages.
    if (!GetParam().stored.isNull()) storeMessages(GetParam().stored);
    auto splash = makeSplash();
    EXPECT_EQ(message(*splash), GetParam().first);
    advance(3.5);
    EXPECT_EQ(message(*splash), GetParam().second);
}

// In "NotTexts" the number 1 is passed over and "Text" is left as the only entry, so it shows
// first and again after a cycle.
INSTANTIATE_TEST_SUITE_P(
    Stored, SplashMessages,
    ::testing::Values(MessagesCase{"None", fnd::Value(), "View your usage", "Pay your bill"},
                      MessagesCase{"Empty", fnd::Value::array(), "View your usage", "Pay your bill"},
                      MessagesCase{"OneEntry", fnd::Value::array({"Only this"}), "Only this", "Only this"},
                      MessagesCase{"Two", fnd::Value::array({"First", "Second"}), "First", "Second"},
                      MessagesCase{"NotTexts", fnd::Value::array({1, "Text"}), "Text", "Text"}),
    [](const ::testing::TestParamInfo<MessagesCase>& info) { return info.param.name; });

// A row with 190, 80 and 17 expects the storyboard's own layout to stand, as on the 480 point
// phone and the tablet.
struct LayoutCase {
    const char* name;
    dev::ScreenPreset screen;
    const char* image;
    double spinnerTop;      // the storyboard's: 190
    double messageBottom;   // the storyboard's: 80
    double fontSize;        // the storyboard's: 17
};

class SplashLayout : public SplashScreenTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(SplashLayout, FollowsTheScreenHeight) {
    const LayoutCase& c = GetParam();
    dev::Screen::mainScreen().usePreset(c.screen);
    bool tablet = c.screen == dev::ScreenPreset::Tablet;
    // The idiom is a device fact, set apart from the screen preset, so the tablet row needs both.
    if (tablet) dev::Device::update([](dev::DeviceFacts& f) { f.idiom = dev::UserInterfaceIdiom::Pad; });
    auto splash = makeSplash();
    EXPECT_EQ(splash->splashScreen.lock()->image()->name(), c.image);
    EXPECT_EQ(splash->loadingIndicatorSpaceFromTopConstraint.lock()->constant(), c.spinnerTop);
    EXPECT_EQ(splash->messageLabelSpaceFromBottomConstraint.lock()->constant(), c.messageBottom);
    auto label = splash->messageLabel.lock();
    // Compared with a tolerance of a few units in the last place, because 19.7 has no exact binary
    // form.
    EXPECT_DOUBLE_EQ(label->font()->pointSize, c.fontSize);
    if (!tablet) {
        // Laid out at once.
        double height = dev::Screen::mainScreen().bounds().height;
        // The constants alone would not show that a layout pass had run; the frames do. With a
        // height of 568 the spinner starts at 230 and the label ends at 568 - 110 = 458.
        EXPECT_EQ(splash->loadIndicator.lock()->frame().y(), c.spinnerTop);
        EXPECT_EQ(label->frame().maxY(), height - c.messageBottom);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, SplashLayout,
    ::testing::Values(LayoutCase{"Phone480", dev::ScreenPreset::Phone35, "Default.png", 190, 80, 17},
                      LayoutCase{"Phone568", dev::ScreenPreset::Phone4, "Default-568h.png", 230, 110, 19.7},
                      LayoutCase{"Phone667", dev::ScreenPreset::Phone47, "Default-667h.png", 260, 130, 19.7},
                      LayoutCase{"Phone736", dev::ScreenPreset::Phone55, "Default-736h.png", 270, 140, 19.7},
                      LayoutCase{"Tablet", dev::ScreenPreset::Tablet, "Default-Landscape7~ipad.png", 190, 80, 17}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

}  // namespace
