/*
 * Drives the shared Application object through notifications, push registration, life cycle, URL
 * opening and background tasks, and checks what its delegate hears. The fixture attaches a
 * recorder that turns callbacks into short strings, so a test can compare the order of events, and
 * often the application state during them, in one vector. Application, Device, the clock and the
 * main run loop are reached through statics, which is why SetUp resets the first two before each
 * test. Some callbacks arrive inside the call and others only after a turn of the run loop; the
 * tests call take() before or after settle() to tell these apart.
 */
#include "tests/support/TestEnvironment.h"

#include "platform/device/Application.h"
#include "platform/device/Device.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dev;

// The state in an event string is read during the callback, not afterwards. It is the enum's
// number: 0 active, 1 inactive, 2 background, so renumbering ApplicationState breaks the expected
// strings.
class Recorder : public ApplicationDelegate {
public:
    std::vector<std::string> events;
    UserNotificationSettingsRef settings;
    fnd::Value token;
    std::vector<LocalNotificationRef> received;

    bool applicationOpenURLSourceApplicationAnnotation(Application&, const std::string& url, const std::string& source,
                                                       const fnd::Value&) override {
        events.push_back("open " + url + " from " + source);
        return true;
    }
    void applicationWillResignActive(Application& a) override { events.push_back("resign " + state(a)); }
    void applicationDidEnterBackground(Application& a) override { events.push_back("background " + state(a)); }
    void applicationWillEnterForeground(Application& a) override { events.push_back("foreground " + state(a)); }
    void applicationDidBecomeActive(Application& a) override { events.push_back("active " + state(a)); }
    void applicationDidReceiveLocalNotification(Application& a, const LocalNotificationRef& n) override {
        events.push_back("local " + n->alertBody + " " + state(a));
        // Kept beside the event string so that a test can look into the notification's userInfo
        // later.
        received.push_back(n);
    }
    void applicationDidRegisterUserNotificationSettings(Application&, const UserNotificationSettingsRef& s) override {
        // The types are a bit mask printed in decimal, so alert (4) with sound (2) reads "settings
        // 6".
        events.push_back("settings " + std::to_string(s->types));
        settings = s;
    }
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application&, const fnd::Value& t) override {
        events.push_back("token " + std::to_string(t.bytes().size()));
        token = t;
    }
    void applicationDidFailToRegisterForRemoteNotificationsWithError(Application&, const fnd::ErrorRef& e) override {
        events.push_back("tokenFailed " + std::to_string(e->code));
    }

    static std::string state(Application& a) { return std::to_string(static_cast<int>(a.applicationState())); }
};

class ApplicationTest : public testsupport::AppTest {
protected:
    // The delegate is attached after reset(), so the recorder is in place whatever the reset
    // clears.
    void SetUp() override {
        AppTest::SetUp();
        Device::reset();
        app().reset();
        app().setDelegate(recorder);
    }
    static Application& app() { return Application::sharedApplication(); }
    // Runs what is queued on the main loop. Tests move time separately, with fnd::Clock::advance.
    static void settle() { fnd::RunLoop::main().runPending(); }
    // Empties the list while returning it, so each call yields only the events since the one
    // before.
    std::vector<std::string> take() { return std::exchange(recorder->events, {}); }

    // Without a fire date the optional stays empty, which suits a notification presented at once.
    // The body is repeated in userInfo so a test can check that the dictionary survives delivery.
    static LocalNotificationRef note(const std::string& body, std::optional<double> fireDate = {}) {
        auto n = std::make_shared<LocalNotification>();
        n->alertBody = body;
        n->fireDate = fireDate;
        n->soundName = kLocalNotificationDefaultSoundName;
        n->userInfo = fnd::Value::dictionary({{"text", body}});
        return n;
    }

    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(ApplicationTest, LocalNotificationFiresOnTheClock) {
    app().setApplicationState(ApplicationState::Background);
    // The caller's object is altered after scheduling, yet the scheduled one must still read "in
    // thirty": scheduling has to take its own copy.
    auto later = note("in thirty", fnd::Clock::now() + 30);
    app().scheduleLocalNotification(later);
    later->alertBody = "changed after scheduling";
    ASSERT_EQ(app().scheduledLocalNotifications().size(), 1u);
    EXPECT_EQ(app().scheduledLocalNotifications()[0]->alertBody, "in thirty");

    // 29 seconds is one short of the fire date and 1 more reaches it exactly, so a notification is
    // due at its fire date, not just after it. Advancing the clock fires it without a turn of the
    // run loop.
    fnd::Clock::advance(29);
    EXPECT_TRUE(app().firedLocalNotifications().empty());
    fnd::Clock::advance(1);
    ASSERT_EQ(app().firedLocalNotifications().size(), 1u);
    EXPECT_TRUE(app().scheduledLocalNotifications().empty());
    // In the background it waits in the notification centre; the delegate hears nothing yet.
    ASSERT_EQ(app().deliveredLocalNotifications().size(), 1u);
    EXPECT_TRUE(take().empty());

    // The user opens it: the application comes to the front and hears it while inactive.
    app().openLocalNotification(app().deliveredLocalNotifications()[0]);
    // The application is still in the background (2) when told that it will enter the foreground,
    // inactive (1) when it gets the notification, and active (0) only at the end.
    EXPECT_EQ(take(), (std::vector<std::string>{"foreground 2", "local in thirty 1", "active 0"}));
    EXPECT_TRUE(app().deliveredLocalNotifications().empty());
    EXPECT_EQ(recorder->received[0]->userInfo["text"].str(), "in thirty");
}

TEST_F(ApplicationTest, PresentedAndCancelledNotifications) {
    // Active: a notification presented now goes to the delegate on the next turn.
    app().presentLocalNotificationNow(note("now"));
    EXPECT_TRUE(take().empty());
    settle();
    // The trailing 0 is the active state, which the application has here without the test setting
    // it.
    EXPECT_EQ(take(), (std::vector<std::string>{"local now 0"}));

    // A past fire date fires at once; cancelling all stops the pending ones.
    app().setApplicationState(ApplicationState::Inactive);
    // Of these two, only the first is due already; the second is a day of 86400 seconds away and
    // must still be pending when everything is cancelled.
    app().scheduleLocalNotification(note("past", fnd::Clock::now() - 100));
    app().scheduleLocalNotification(note("tomorrow", fnd::Clock::now() + 86400));
    settle();
    ASSERT_EQ(app().deliveredLocalNotifications().size(), 1u);
    app().cancelAllLocalNotifications();
    fnd::Clock::advance(86400);
    // The two are "now" and "past". The clock has reached the date of "tomorrow", so a count of 3
    // would mean that cancelling had missed it.
    EXPECT_EQ(app().firedLocalNotifications().size(), 2u);
    EXPECT_TRUE(app().scheduledLocalNotifications().empty());

    // The badge going to 0 withdraws what the centre shows.
    app().setApplicationIconBadgeNumber(1);
    // "past" is still shown: neither cancelling the pending notifications nor a badge other than 0
    // withdraws one already delivered.
    EXPECT_EQ(app().deliveredLocalNotifications().size(), 1u);
    app().setApplicationIconBadgeNumber(0);
    EXPECT_TRUE(app().deliveredLocalNotifications().empty());
}

TEST_F(ApplicationTest, RemoteRegistrationAnswers) {
    EXPECT_FALSE(app().answerRemoteRegistration({1})) << "nothing asked yet";

    app().registerForRemoteNotifications();
    EXPECT_EQ(app().remoteRegistrationRequestCount(), 1);
    EXPECT_TRUE(take().empty()) << "no answer until the system gives one";
    EXPECT_FALSE(app().isRegisteredForRemoteNotifications());

    // The answer reaches the delegate inside this call, with no turn of the loop. The token ends
    // in a zero byte, so handling it as a C string would lose the third byte.
    ASSERT_TRUE(app().answerRemoteRegistration({0x0a, 0xff, 0x00}));
    EXPECT_EQ(take(), (std::vector<std::string>{"token 3"}));
    EXPECT_EQ(recorder->token.bytes(), (fnd::Bytes{0x0a, 0xff, 0x00}));
    EXPECT_TRUE(app().isRegisteredForRemoteNotifications());
    EXPECT_FALSE(app().answerRemoteRegistration({1})) << "one answer per registration";

    app().registerForRemoteNotifications();
    // A failure answers the new request and also ends the registered state left by the earlier
    // success.
    ASSERT_TRUE(app().failRemoteRegistration(fnd::makeError("NSCocoaErrorDomain", 3010, "no push in the simulator")));
    EXPECT_EQ(take(), (std::vector<std::string>{"tokenFailed 3010"}));
    EXPECT_FALSE(app().isRegisteredForRemoteNotifications());

    // With an automatic token nobody has to answer by hand, but the callback waits for the next
    // turn of the loop. The request count of 3 below covers the three register calls, whatever
    // their answers were.
    app().setAutoRemoteRegistrationToken(fnd::Bytes{7, 7});
    app().registerForRemoteNotifications();
    EXPECT_TRUE(take().empty());
    settle();
    EXPECT_EQ(take(), (std::vector<std::string>{"token 2"}));
    EXPECT_EQ(app().remoteRegistrationRequestCount(), 3);
}

TEST_F(ApplicationTest, NotificationSettingsAreRecordedAndAnswered) {
    auto action = [](const char* id, UserNotificationActivationMode mode, bool destructive) {
        auto a = std::make_shared<UserNotificationAction>();
        a->identifier = id;
        a->title = id;
        a->activationMode = mode;
        a->destructive = destructive;
        a->authenticationRequired = true;
        return a;
    };
    auto category = std::make_shared<UserNotificationCategory>();
    category->identifier = "YES_NO_TWOCLICK";
    category->setActions({action("NO", UserNotificationActivationMode::Background, false),
                          action("YES", UserNotificationActivationMode::Foreground, true),
                          action("MAYBE", UserNotificationActivationMode::Background, false)},
                         UserNotificationActionContext::Default);
    auto requested = UserNotificationSettings::settingsForTypes(
        kUserNotificationTypeBadge | kUserNotificationTypeSound | kUserNotificationTypeAlert, {category});

    EXPECT_EQ(app().currentUserNotificationSettings()->types, kUserNotificationTypeNone);
    app().registerUserNotificationSettings(requested);
    EXPECT_TRUE(app().isNotificationSettingsPromptPending());
    EXPECT_EQ(app().requestedUserNotificationSettings(), requested);

    // The user allows alerts and sounds only.
    ASSERT_TRUE(app().answerUserNotificationSettings(kUserNotificationTypeAlert | kUserNotificationTypeSound));
    // Alert is 4 and sound is 2, so 6 is what the user allowed; the badge was asked for and is
    // missing.
    EXPECT_EQ(take(), (std::vector<std::string>{"settings 6"}));
    auto granted = app().currentUserNotificationSettings();
    EXPECT_EQ(granted->types, 6u);
    // The answer narrows only the types; the categories of the request have to come through into
    // the granted settings.
    auto yesNo = granted->category("YES_NO_TWOCLICK");
    ASSERT_TRUE(yesNo);
    auto actions = yesNo->actionsForContext(UserNotificationActionContext::Default);
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0]->identifier, "NO");
    EXPECT_EQ(actions[1]->activationMode, UserNotificationActivationMode::Foreground);
    // Actions were set for the Default context only. Minimal falls back to them but is cut to two
    // of the three.
    EXPECT_EQ(yesNo->actionsForContext(UserNotificationActionContext::Minimal).size(), 2u);

    // A later registration is answered with the user's earlier choice, without a prompt.
    app().registerUserNotificationSettings(requested);
    EXPECT_FALSE(app().isNotificationSettingsPromptPending());
    // Unlike the answer to a prompt, the remembered one is delivered on a later turn.
    settle();
    EXPECT_EQ(take(), (std::vector<std::string>{"settings 6"}));

    // A system without notification settings ignores the call.
    app().reset();
    // The reset comes first because a remembered answer would skip the prompt too, and the last
    // check could then pass with the capability still on.
    Device::update([](DeviceFacts& f) { f.capabilities.userNotificationSettings = false; });
    app().registerUserNotificationSettings(requested);
    EXPECT_FALSE(app().isNotificationSettingsPromptPending());
}

TEST_F(ApplicationTest, AutoModeGrantsWhatIsAsked) {
    app().setAutoAnswerUserNotificationSettings(true);
    app().registerUserNotificationSettings(UserNotificationSettings::settingsForTypes(kUserNotificationTypeAlert, {}));
    EXPECT_FALSE(app().answerUserNotificationSettings(0)) << "no prompt in auto mode";
    settle();
    // 4 is alert alone, which is all that was asked; it arrives through the run loop because no
    // prompt was answered.
    EXPECT_EQ(take(), (std::vector<std::string>{"settings 4"}));
}

TEST_F(ApplicationTest, LifeCycleOrder) {
    app().launch();
    EXPECT_EQ(app().applicationState(), ApplicationState::Inactive);
    app().becomeActive();
    app().enterBackground();
    app().enterBackground();   // already there: nothing
    app().enterForeground();
    // The "will" callbacks see the old state and the "did" callbacks the new one: resign still
    // reads 0, background already reads 2. Launching adds no event, and neither does the second
    // enterBackground.
    EXPECT_EQ(take(), (std::vector<std::string>{"active 0", "resign 0", "background 2", "foreground 2", "active 0"}));
}

TEST_F(ApplicationTest, OpeningURLs) {
    Device::update([](DeviceFacts& f) { f.urlSchemes = {"openJTK"}; });
    struct Case {
        const char* url;
        bool opens;
    };
    // Schemes are compared without regard to case, so OPENJTK matches the registered openJTK. Web
    // and telephone links open with no registration, while an unregistered scheme, text without a
    // scheme and an empty string are refused.
    const Case cases[] = {
        {"https://example.com/a", true}, {"tel:5550142210", true},  {"itms-apps://x", false},
        {"no scheme here", false},       {"", false},               {"OPENJTK://?a=1&qpa_action=TAP", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app().canOpenURL(c.url), c.opens) << c.url;
        EXPECT_EQ(app().openURL(c.url), c.opens) << c.url;
    }
    // Refused URLs leave no trace here, and the accepted ones keep their order and spelling.
    EXPECT_EQ(app().openedURLs(),
              (std::vector<std::string>{"https://example.com/a", "tel:5550142210", "OPENJTK://?a=1&qpa_action=TAP"}));
    // The application's own scheme comes back to it on a later turn.
    EXPECT_TRUE(take().empty());
    settle();
    EXPECT_EQ(take(), (std::vector<std::string>{"open OPENJTK://?a=1&qpa_action=TAP from " + Device::bundleIdentifier()}));

    // The policy replaces the default rule instead of adding to it, so https, accepted above, is
    // now refused. rfind with position 0 is a prefix test.
    app().setURLPolicy([](const std::string& url) { return url.rfind("itms-apps:", 0) == 0; });
    EXPECT_TRUE(app().openURL("itms-apps://x"));
    EXPECT_FALSE(app().openURL("https://example.com"));
}

TEST_F(ApplicationTest, BackgroundTasksExpire) {
    int expired = 0;
    // Declared before the handler, which captures it by reference: the handler runs long after the
    // assignment and then sees the real identifier, where a captured copy would still hold 0.
    BackgroundTaskIdentifier id = 0;
    id = app().beginBackgroundTaskWithExpirationHandler([&] {
        ++expired;
        app().endBackgroundTask(id);
    });
    auto other = app().beginBackgroundTaskWithExpirationHandler([&] { ++expired; });
    EXPECT_NE(id, kBackgroundTaskInvalid);
    EXPECT_NE(id, other);
    // A task ended by hand must not have its handler run, hence one expiry and not two. The other
    // task ends itself in its handler, which brings the count to 0.
    app().endBackgroundTask(other);
    app().expireBackgroundTasks();
    EXPECT_EQ(expired, 1);
    EXPECT_EQ(app().backgroundTaskCount(), 0u);
}

}  // namespace
