// The application object: state, badge, URL opening, notification settings, remote and local
// notifications, background tasks and the status bar; and its delegate.
//
// The application lives on the main thread (its state can be read from any thread). It keeps its
// delegate for the life of the process, as the platform does. Answers to the application's own
// calls (settings granted in auto mode, a URL of its own scheme, a notification presented now)
// reach the delegate on a later turn; events of the outside world (the system side below: the
// life cycle, the user's answers, pushes) reach it at once when triggered on the main thread.
#pragma once

#include "platform/device/LocalNotification.h"
#include "platform/device/Screen.h"
#include "platform/device/UserNotificationSettings.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace dev {

enum class ApplicationState { Active = 0, Inactive = 1, Background = 2 };
enum class BackgroundFetchResult { NewData = 0, NoData = 1, Failed = 2 };
enum class StatusBarStyle { Default = 0, LightContent = 1, BlackOpaque = 2 };
enum class StatusBarAnimation { None = 0, Fade = 1, Slide = 2 };
enum class InterfaceOrientation { Unknown = 0, Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };

using BackgroundTaskIdentifier = unsigned long;
inline constexpr BackgroundTaskIdentifier kBackgroundTaskInvalid = 0;

// Keys of the launch options.
inline constexpr char kLaunchOptionsURLKey[] = "UIApplicationLaunchOptionsURLKey";
inline constexpr char kLaunchOptionsSourceApplicationKey[] = "UIApplicationLaunchOptionsSourceApplicationKey";
inline constexpr char kLaunchOptionsRemoteNotificationKey[] = "UIApplicationLaunchOptionsRemoteNotificationKey";
inline constexpr char kLaunchOptionsLocalNotificationKey[] = "UIApplicationLaunchOptionsLocalNotificationKey";

// Posted on the default centre, with no object, right after the delegate hears the same event.
inline constexpr char kApplicationDidFinishLaunchingNotification[] = "UIApplicationDidFinishLaunchingNotification";
inline constexpr char kApplicationDidBecomeActiveNotification[] = "UIApplicationDidBecomeActiveNotification";
inline constexpr char kApplicationWillResignActiveNotification[] = "UIApplicationWillResignActiveNotification";
inline constexpr char kApplicationDidEnterBackgroundNotification[] = "UIApplicationDidEnterBackgroundNotification";
inline constexpr char kApplicationWillEnterForegroundNotification[] = "UIApplicationWillEnterForegroundNotification";
inline constexpr char kApplicationWillTerminateNotification[] = "UIApplicationWillTerminateNotification";
// Posted when the status bar's orientation changes (the interface turned), with the new orientation
// as an integer number under kApplicationStatusBarOrientationUserInfoKey.
inline constexpr char kApplicationDidChangeStatusBarOrientationNotification[] =
    "UIApplicationDidChangeStatusBarOrientationNotification";
inline constexpr char kApplicationStatusBarOrientationUserInfoKey[] = "UIApplicationStatusBarOrientationUserInfoKey";

// The URL of the application's own page in the platform's settings.
inline constexpr char kApplicationOpenSettingsURLString[] = "app-settings:";

class Application;

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool applicationDidFinishLaunchingWithOptions(Application&, const fnd::Value& /*launchOptions*/) { return true; }
    virtual bool applicationOpenURLSourceApplicationAnnotation(Application&, const std::string& /*url*/,
                                                               const std::string& /*sourceApplication*/,
                                                               const fnd::Value& /*annotation*/) { return false; }
    virtual void applicationWillResignActive(Application&) {}
    virtual void applicationDidEnterBackground(Application&) {}
    virtual void applicationWillEnterForeground(Application&) {}
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationWillTerminate(Application&) {}
    virtual void applicationDidReceiveLocalNotification(Application&, const LocalNotificationRef&) {}
    virtual void applicationDidRegisterUserNotificationSettings(Application&, const UserNotificationSettingsRef&) {}
    // The token is a data value.
    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application&, const fnd::Value& /*deviceToken*/) {}
    virtual void applicationDidFailToRegisterForRemoteNotificationsWithError(Application&, const fnd::ErrorRef&) {}
    virtual void applicationDidReceiveRemoteNotification(Application&, const fnd::Value& /*userInfo*/) {}
    virtual void applicationDidReceiveRemoteNotificationFetchCompletionHandler(
        Application&, const fnd::Value& /*userInfo*/, std::function<void(BackgroundFetchResult)> /*completionHandler*/) {}
    virtual void applicationHandleActionWithIdentifierForRemoteNotificationCompletionHandler(
        Application&, const std::string& /*identifier*/, const fnd::Value& /*userInfo*/,
        std::function<void()> /*completionHandler*/) {}
};

class Application {
public:
    static Application& sharedApplication();

    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate);
    std::shared_ptr<ApplicationDelegate> delegate() const;

    // Active until a launch, as a phone with the application open in front.
    ApplicationState applicationState() const { return state_.load(); }

    long applicationIconBadgeNumber() const;
    // Setting 0 also withdraws every notification delivered to the notification centre.
    void setApplicationIconBadgeNumber(long number);

    // URLs of the bundle's own schemes always open (they come back through the delegate on a later
    // turn); others as the URL policy of the system side says.
    bool canOpenURL(const std::string& url) const;
    bool openURL(const std::string& url);

    // Only on systems with notification settings (Device capabilities). The first registration
    // asks the user (the system side answers); later ones are answered on a later turn with the
    // user's earlier choice. Each registration replaces the previous settings.
    void registerUserNotificationSettings(const UserNotificationSettingsRef& settings);
    // The settings granted last; none types and no categories before any answer.
    UserNotificationSettingsRef currentUserNotificationSettings() const;
    void registerForRemoteNotifications();
    bool isRegisteredForRemoteNotifications() const;

    // Notifications are copied when presented or scheduled. One that fires while the application
    // is active goes to the delegate; otherwise it waits in the notification centre.
    void presentLocalNotificationNow(const LocalNotificationRef& notification);
    void scheduleLocalNotification(const LocalNotificationRef& notification);   // fires on the clock
    void cancelAllLocalNotifications();
    std::vector<LocalNotificationRef> scheduledLocalNotifications() const;

    // The expiration handler runs if the system ends the background time first.
    BackgroundTaskIdentifier beginBackgroundTaskWithExpirationHandler(std::function<void()> handler);
    void endBackgroundTask(BackgroundTaskIdentifier identifier);

    StatusBarStyle statusBarStyle() const;
    void setStatusBarStyle(StatusBarStyle style, bool animated = false);
    bool isStatusBarHidden() const;
    void setStatusBarHidden(bool hidden, StatusBarAnimation animation = StatusBarAnimation::None);
    InterfaceOrientation statusBarOrientation() const;
    void setStatusBarOrientation(InterfaceOrientation orientation, bool animated = false);
    // 20 points high across the top of the screen in the current orientation; empty when hidden.
    Rect statusBarFrame() const;
    bool isNetworkActivityIndicatorVisible() const;
    void setNetworkActivityIndicatorVisible(bool visible);

    // ---- The system side: tests and the runner drive these. ----

    // Life cycle. launch() makes the application inactive and asks the delegate to finish
    // launching; the rest move between the states with the delegate calls the platform makes.
    bool launch(const fnd::Value& launchOptions = {});
    void becomeActive();
    void resignActive();
    void enterBackground();    // resigns active first when active
    void enterForeground();    // from the background: inactive, then active
    void terminate();
    void setApplicationState(ApplicationState state);   // no delegate call

    // Another application opens a URL in this one.
    bool openURLFromApplication(const std::string& url, const std::string& sourceApplication,
                                const fnd::Value& annotation = {});
    void receiveRemoteNotification(const fnd::Value& userInfo);
    void receiveRemoteNotificationWithFetch(const fnd::Value& userInfo,
                                            std::function<void(BackgroundFetchResult)> completionHandler);
    void chooseRemoteNotificationAction(const std::string& identifier, const fnd::Value& userInfo,
                                        std::function<void()> completionHandler);

    // The settings prompt. The user allows `allowedTypes` of the types asked for; the delegate
    // hears the granted settings. False when no prompt is pending.
    bool isNotificationSettingsPromptPending() const;
    UserNotificationSettingsRef requestedUserNotificationSettings() const;   // last registered
    bool answerUserNotificationSettings(unsigned long allowedTypes);
    // Auto mode: the first prompt is answered on a later turn, allowing every type asked for.
    void setAutoAnswerUserNotificationSettings(bool enabled);

    // Remote registration. An answer goes to the delegate; false when no registration is pending.
    int remoteRegistrationRequestCount() const;
    bool answerRemoteRegistration(const fnd::Bytes& deviceToken);
    bool failRemoteRegistration(const fnd::ErrorRef& error);
    // Auto mode: every registration is answered with this token on a later turn (absent: off).
    void setAutoRemoteRegistrationToken(std::optional<fnd::Bytes> deviceToken);

    // Which other URLs open (default: http, https, tel, mailto and sms), and those opened so far.
    void setURLPolicy(std::function<bool(const std::string& url)> canOpen);
    std::vector<std::string> openedURLs() const;

    // Notifications waiting in the notification centre, and every one fired or presented so far.
    std::vector<LocalNotificationRef> deliveredLocalNotifications() const;
    std::vector<LocalNotificationRef> firedLocalNotifications() const;
    // The user opens a delivered notification: it leaves the centre, the application comes to the
    // front (if it was in the background) and the delegate hears it while inactive.
    void openLocalNotification(const LocalNotificationRef& notification);

    std::size_t backgroundTaskCount() const;
    // The system runs out of background time: every running task's expiration handler runs.
    void expireBackgroundTasks();

    // Back to a fresh process (the delegate is kept).
    void reset();

private:
    Application();
    void withDelegate(const std::function<void(ApplicationDelegate&)>& call) const;
    void fire(const LocalNotificationRef& notification);
    void grantSettings(unsigned long allowedTypes);
    bool isOwnScheme(const std::string& url) const;

    struct Scheduled {
        LocalNotificationRef notification;
        fnd::CancelableRef handle;
    };

    mutable std::mutex mutex_;
    std::shared_ptr<ApplicationDelegate> delegate_;
    std::atomic<ApplicationState> state_{ApplicationState::Active};
    long badge_ = 0;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    bool statusBarHidden_ = false;
    InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
    bool networkActivity_ = false;

    UserNotificationSettingsRef requestedSettings_;
    UserNotificationSettingsRef currentSettings_;
    std::optional<unsigned long> userAllowedTypes_;
    bool settingsPromptPending_ = false;
    bool autoAnswerSettings_ = false;

    int remoteRequests_ = 0;
    bool remotePending_ = false;
    bool remoteRegistered_ = false;
    std::optional<fnd::Bytes> autoToken_;

    std::function<bool(const std::string&)> urlPolicy_;
    std::vector<std::string> openedURLs_;

    std::vector<Scheduled> scheduled_;
    std::vector<LocalNotificationRef> delivered_;
    std::vector<LocalNotificationRef> fired_;

    BackgroundTaskIdentifier nextTask_ = 1;
    std::map<BackgroundTaskIdentifier, std::function<void()>> tasks_;
};

}  // namespace dev
