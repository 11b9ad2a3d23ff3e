// The one entry point through which the application's life-cycle and push callbacks reach the
// data meter: each forwarded callback becomes one notification on the default centre, with the
// manager class as its object, so observers react without the application delegate knowing them.
//
// Called by the application delegate on the main thread. Posting is synchronous: every observer
// runs before the forwarding operation returns.
#pragma once

#include "platform/device/Application.h"
#include "platform/device/UserNotificationSettings.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <string>

// Whether the application is active: NO at process start, set on becoming active and cleared on
// entering the background. Main thread only.
extern bool gAppIsActive;

// Notification names.
extern const char* const NMApplicationFinishedLaunching;
extern const char* const NMApplicationDidEnterBackground;
extern const char* const NMApplicationDidBecomeActive;
extern const char* const NMApplicationWillTerminate;
extern const char* const NMDeviceTokenRegisterSuccess;
extern const char* const NMDeviceTokenRegisterFailure;
extern const char* const NMRegisteredNotificationSettings;
extern const char* const NMRecievedRemoteNotification;
extern const char* const NMRecievedRemoteNotificationWithBackgroundTask;
extern const char* const NMRecievedRemoteNotificationWithChosenAction;

// Blocks carried in the user info under "completionHandler".
using QRLFetchCompletionBlock = fnd::Block<void(dev::BackgroundFetchResult)>;
using QRLActionCompletionBlock = fnd::Block<void()>;

class QRLNotificationManager {
public:
    QRLNotificationManager() = delete;

    // The manager class, as the object of its notifications.
    static fnd::Value classObject();

    // Posts the launch with the launch options as user info; returns YES.
    static bool applicationDidFinishLaunchingWithOptions(dev::Application& application, const fnd::Value& launchOptions);
    static void applicationDidEnterBackground(dev::Application& application);
    static void applicationDidBecomeActive(dev::Application& application);
    static void applicationWillTerminate(dev::Application& application);
    // "token": the token bytes as lower-case hexadecimal, two digits per byte.
    static void applicationDidRegisterForRemoteNotificationsWithDeviceToken(dev::Application& application,
                                                                           const fnd::Value& deviceToken);
    static void applicationDidFailToRegisterForRemoteNotificationsWithError(dev::Application& application,
                                                                           const fnd::ErrorRef& error);
    static void applicationDidRegisterUserNotificationSettings(dev::Application& application,
                                                               const dev::UserNotificationSettingsRef& notificationSettings);
    static void applicationDidReceiveRemoteNotification(dev::Application& application, const fnd::Value& userInfo);
    // The observer, not the caller, calls the completion handler. "identifier" is "TAP" when the
    // application is not active and the push's "aps"."content"."type" is "ForegroundPush".
    static void applicationDidReceiveRemoteNotificationFetchCompletionHandler(
        dev::Application& application, const fnd::Value& userInfo,
        std::function<void(dev::BackgroundFetchResult)> completionHandler);
    static void applicationHandleActionWithIdentifierForRemoteNotificationCompletionHandler(
        dev::Application& application, const std::string& identifier, const fnd::Value& userInfo,
        std::function<void()> completionHandler);

    // Registers badge, sound and alert with the 53 action-button categories a push can name.
    static void registerPushNotifications();
    static std::string replaceSpaceWithUnderscore(const std::string& text);
};
