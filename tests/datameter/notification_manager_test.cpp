// The notification manager: each forwarded callback as one notification with its user info, the
// "TAP" rule and the registered action categories.
#include "datameter/QRLNotificationManager.h"
#include "tests/support/TestEnvironment.h"

#include "platform/device/Application.h"
#include "platform/device/UserNotificationSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace {

using M = QRLNotificationManager;

// Calls the manager's static callbacks directly with the shared application and reads back what
// they post, so no real push or launch is involved. A callback has posted by the time it returns,
// which is why only() can look at once without running a loop. The active flag is a global that
// the callbacks change and that the push handler reads, so a test of the tap rule has to set it
// before delivering the push.
class NotificationManagerTest : public testsupport::AppTest {
protected:
    dev::Application& app = dev::Application::sharedApplication();

    // The one notification of that name; fails unless exactly one was posted, by the manager.
    fnd::Notification only(const std::string& name) {
        // A wrong count is recorded without stopping the test, so the empty return keeps posted[0]
        // from reading past the end when nothing was posted. With several posts the first is
        // returned and the count still fails.
        auto posted = postedNotifications(name);
        EXPECT_EQ(posted.size(), 1u) << name;
        if (posted.empty()) return {};
        EXPECT_TRUE(posted[0].object.sameAs(M::classObject())) << name;
        return posted[0];
    }
    // Nests the content at aps.content, where the tap rule looks for its type. The content may be
    // any value, which lets a case put a plain text where a dictionary is expected.
    static fnd::Value push(const fnd::Value& content) {
        return fnd::Value::dictionary({{"aps", fnd::Value::dictionary({{"content", content}})}});
    }
};

// Each row pairs a call with a check of the user info it must produce. Posts accumulate during a
// test and only() demands exactly one, so a notification name can appear in just one row.
TEST_F(NotificationManagerTest, EveryForwardedCallbackPostsItsNotification) {
    const fnd::Value options = fnd::Value::dictionary({{dev::kLaunchOptionsRemoteNotificationKey, "p"}});
    const fnd::Value pushDict = push(fnd::Value::dictionary({{"type", "Usage"}}));
    const auto error = fnd::makeError("NSCocoaErrorDomain", 3010, "no push here");
    const auto settings = dev::UserNotificationSettings::settingsForTypes(7, {});
    // The completion lambdas count into these by reference, so a row can show both that a handler
    // has not run yet and that it later ran once.
    int fetched = 0, acted = 0;

    struct Case {
        const char* name;
        std::function<void()> call;
        std::function<void(const fnd::Value&)> checkUserInfo;
    } cases[] = {
        {NMApplicationFinishedLaunching, [&] { EXPECT_TRUE(M::applicationDidFinishLaunchingWithOptions(app, options)); },
         [&](const fnd::Value& info) { EXPECT_TRUE(info.sameAs(options)); }},
        {NMApplicationDidEnterBackground, [&] { M::applicationDidEnterBackground(app); },
         [](const fnd::Value& info) { EXPECT_TRUE(info.isAbsent()); }},
        {NMApplicationDidBecomeActive, [&] { M::applicationDidBecomeActive(app); },
         [](const fnd::Value& info) { EXPECT_TRUE(info.isAbsent()); }},
        {NMApplicationWillTerminate, [&] { M::applicationWillTerminate(app); },
         [](const fnd::Value& info) { EXPECT_TRUE(info.isAbsent()); }},
        {NMDeviceTokenRegisterSuccess,
         [&] { M::applicationDidRegisterForRemoteNotificationsWithDeviceToken(app, fnd::Value::data(fnd::Bytes{0x0a, 0xff, 0x00, 0x10, 0x01})); },
         [](const fnd::Value& info) { EXPECT_EQ(info["token"].str(), "0aff001001"); }},
        {NMDeviceTokenRegisterFailure, [&] { M::applicationDidFailToRegisterForRemoteNotificationsWithError(app, error); },
         [&](const fnd::Value& info) { EXPECT_EQ(info["error"].object(), error); }},
        {NMRegisteredNotificationSettings, [&] { M::applicationDidRegisterUserNotificationSettings(app, settings); },
         [&](const fnd::Value& info) { EXPECT_EQ(info["settings"].object(), settings); }},
        {NMRecievedRemoteNotification, [&] { M::applicationDidReceiveRemoteNotification(app, pushDict); },
         [&](const fnd::Value& info) { EXPECT_TRUE(info.sameAs(pushDict)); }},
        {NMRecievedRemoteNotificationWithBackgroundTask,
         [&] {
             // Adding the comparison result counts a call only when it carries NewData, so a
             // handler run with another result would leave the count at 0.
             M::applicationDidReceiveRemoteNotificationFetchCompletionHandler(
                 app, pushDict, [&](dev::BackgroundFetchResult r) { fetched += r == dev::BackgroundFetchResult::NewData; });
         },
         [&](const fnd::Value& info) {
             EXPECT_TRUE(info["userInfo"].sameAs(pushDict));
             // The push has type "Usage", so it is not a tap and the key must be missing
             // altogether.
             EXPECT_FALSE(info.contains("identifier"));
             // The observer, not the manager, completes the fetch.
             EXPECT_EQ(fetched, 0);
             // The handler travels inside the user info wrapped in an object. Calling its fn must
             // reach the lambda passed in above and hand the result on unchanged, which takes the
             // count from 0 to 1.
             info["completionHandler"].objectAs<QRLFetchCompletionBlock>()->fn(dev::BackgroundFetchResult::NewData);
             EXPECT_EQ(fetched, 1);
         }},
        {NMRecievedRemoteNotificationWithChosenAction,
         [&] { M::applicationHandleActionWithIdentifierForRemoteNotificationCompletionHandler(app, "PAY_NOW", pushDict, [&] { ++acted; }); },
         [&](const fnd::Value& info) {
             EXPECT_EQ(info["identifier"].str(), "PAY_NOW");
             EXPECT_TRUE(info["userInfo"].sameAs(pushDict));
             info["completionHandler"].objectAs<QRLActionCompletionBlock>()->fn();
             EXPECT_EQ(acted, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The call has to come first, because only() reads notifications that are already posted.
        // The name in the trace tells which row failed.
        c.call();
        c.checkUserInfo(only(c.name).userInfo);
    }
}

// Becoming active raises the flag and entering the background lowers it. Termination leaves it
// alone, so it is still true after that call although the notification for it is posted.
TEST_F(NotificationManagerTest, TheActiveFlagFollowsBecomingActiveAndEnteringTheBackground) {
    EXPECT_FALSE(gAppIsActive);
    M::applicationDidBecomeActive(app);
    EXPECT_TRUE(gAppIsActive);
    M::applicationWillTerminate(app);
    EXPECT_TRUE(gAppIsActive);
    M::applicationDidEnterBackground(app);
    EXPECT_FALSE(gAppIsActive);
}

// A push gets the identifier "TAP" only if the application is not active and aps.content.type is
// exactly "ForegroundPush". The first row meets both conditions; the others each break one,
// including a type placed outside aps and a content that is not a dictionary.
TEST_F(NotificationManagerTest, ABackgroundPushIsATapOnlyWhenNotActiveAndAForegroundPush) {
    struct Case {
        const char* name;
        bool active;
        fnd::Value push;
        bool tap;
    } cases[] = {
        {"launching from the push", false, push(fnd::Value::dictionary({{"type", "ForegroundPush"}})), true},
        {"active", true, push(fnd::Value::dictionary({{"type", "ForegroundPush"}})), false},
        {"letter case", false, push(fnd::Value::dictionary({{"type", "foregroundPush"}})), false},
        {"other type", false, push(fnd::Value::dictionary({{"type", "Usage"}})), false},
        {"content not a dictionary", false, push("ForegroundPush"), false},
        {"no aps", false, fnd::Value::dictionary({{"type", "ForegroundPush"}}), false},
        {"no push", false, fnd::Value(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set directly, so that a row does not depend on the lifecycle callbacks or on the row
        // before it.
        gAppIsActive = c.active;
        M::applicationDidReceiveRemoteNotificationFetchCompletionHandler(app, c.push, [](dev::BackgroundFetchResult) {});
        fnd::Value info = waitForNotification(NMRecievedRemoteNotificationWithBackgroundTask).userInfo;
        EXPECT_EQ(info["identifier"].str(), c.tap ? "TAP" : "");
        // A missing key also reads as empty text, so the comparison above cannot tell it from a
        // stored empty identifier. This check can.
        EXPECT_EQ(info.contains("identifier"), c.tap);
    }
}

TEST_F(NotificationManagerTest, RegistersFiftyThreeCategoriesWithBadgeSoundAndAlert) {
    M::registerPushNotifications();
    auto settings = app.requestedUserNotificationSettings();
    ASSERT_TRUE(settings);
    // The mask combines badge, sound and alert: 1 + 2 + 4 = 7.
    EXPECT_EQ(settings->types, 7u);
    ASSERT_EQ(settings->categories.size(), 53u);

    std::set<std::string> identifiers;
    // Collects addresses, not identifiers, since different categories may well offer an action
    // with the same identifier. If two categories shared one action object, the count would rise
    // by 2 and the set by 1, and the sizes would differ.
    std::set<const dev::UserNotificationAction*> actions;
    std::size_t actionCount = 0;
    for (const auto& category : settings->categories) {
        identifiers.insert(category->identifier);
        for (const auto& a : category->actionsForContext(dev::UserNotificationActionContext::Default)) {
            actions.insert(a.get());
            ++actionCount;
        }
    }
    // Duplicates collapse in a set, so 53 entries from 53 categories means that no identifier is
    // repeated.
    EXPECT_EQ(identifiers.size(), 53u);
    EXPECT_EQ(actions.size(), actionCount) << "an action is shared between categories";

    auto yesNo = settings->category("YES_NO_TWOCLICK");
    ASSERT_TRUE(yesNo);
    // The order of the actions is part of the expectation: "NO" comes first and works in the
    // background, "YES" second and brings the application to the foreground.
    auto pair = yesNo->actionsForContext(dev::UserNotificationActionContext::Default);
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(pair[0]->identifier, "NO");
    EXPECT_EQ(pair[0]->activationMode, dev::UserNotificationActivationMode::Background);
    EXPECT_FALSE(pair[0]->destructive);
    EXPECT_TRUE(pair[0]->authenticationRequired);
    EXPECT_EQ(pair[1]->identifier, "YES");
    EXPECT_EQ(pair[1]->title, "Yes");
    EXPECT_EQ(pair[1]->activationMode, dev::UserNotificationActivationMode::Foreground);
    EXPECT_TRUE(pair[1]->destructive);

    for (const char* id : {"OK_TWOCLICK", "PAY_NOW_TWOCLICK", "DECLINE_TWOCLICK", "IGNORE_TWOCLICK",
                           "PAY_NOW_CANCEL_TWOCLICK", "OK_DECLINE_TWOCLICK"})
        EXPECT_TRUE(settings->category(id)) << id;
    auto payNow = settings->category("PAY_NOW_TWOCLICK")->actionsForContext(dev::UserNotificationActionContext::Default);
    ASSERT_EQ(payNow.size(), 1u);
    EXPECT_EQ(payNow[0]->identifier, "PAY_NOW");
    EXPECT_EQ(payNow[0]->title, "Pay Now");
    auto cancel = settings->category("PAY_NOW_CANCEL_TWOCLICK")->actionsForContext(dev::UserNotificationActionContext::Default);
    ASSERT_EQ(cancel.size(), 2u);
    // The cancelling action precedes the paying one, as "NO" precedes "YES" above.
    EXPECT_EQ(cancel[0]->identifier, "CANCEL");
    EXPECT_EQ(cancel[1]->identifier, "PAY_NOW");
}

}  // namespace
