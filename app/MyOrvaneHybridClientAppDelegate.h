// The application delegate: the launch order (push registration before the first load of the
// account web application where the platform has notification settings), the three outcomes of
// push registration, the life cycle around the background, the "oidc" sign-on callback and the
// "openjtk" deep links, and the forwarding of every application and push callback to the
// in-store presence object and the notification manager.
//
// One instance, made by the application's entry; the platform calls it on the main thread. Other
// parts reach it through shared(); the web client and the bridge tasks read it from the web
// client's background queue too, so the two values they read there are guarded.
#pragma once

#include "platform/device/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class BaseViewController;
class MainWebviewViewController;

// The overlay status the in-store mode posts: object 1 while its root covers the web client.
inline constexpr char kOverlayStatusNotification[] = "GFNotificationsViewControllerDidChangeStatusNotification";

class MyOrvaneHybridClientAppDelegate : public dev::ApplicationDelegate,
                                        public std::enable_shared_from_this<MyOrvaneHybridClientAppDelegate> {
public:
    // Tag of the image view that covers the web client while the application is in the background.
    static constexpr long kBackgroundCoverTag = 1000;

    // The application's delegate, when it is one of these.
    static std::shared_ptr<MyOrvaneHybridClientAppDelegate> shared();

    bool applicationDidFinishLaunchingWithOptions(dev::Application& application, const fnd::Value& launchOptions) override;
    bool applicationOpenURLSourceApplicationAnnotation(dev::Application& application, const std::string& url,
                                                       const std::string& sourceApplication,
                                                       const fnd::Value& annotation) override;
    void applicationWillResignActive(dev::Application& application) override;
    void applicationDidEnterBackground(dev::Application& application) override;
    void applicationWillEnterForeground(dev::Application& application) override;
    void applicationDidBecomeActive(dev::Application& application) override;
    void applicationWillTerminate(dev::Application& application) override;
    void applicationDidReceiveLocalNotification(dev::Application& application,
                                                const dev::LocalNotificationRef& notification) override;
    void applicationDidRegisterUserNotificationSettings(dev::Application& application,
                                                        const dev::UserNotificationSettingsRef& settings) override;
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(dev::Application& application,
                                                                     const fnd::Value& deviceToken) override;
    void applicationDidFailToRegisterForRemoteNotificationsWithError(dev::Application& application,
                                                                     const fnd::ErrorRef& error) override;
    void applicationDidReceiveRemoteNotification(dev::Application& application, const fnd::Value& userInfo) override;
    void applicationDidReceiveRemoteNotificationFetchCompletionHandler(
        dev::Application& application, const fnd::Value& userInfo,
        std::function<void(dev::BackgroundFetchResult)> completionHandler) override;
    void applicationHandleActionWithIdentifierForRemoteNotificationCompletionHandler(
        dev::Application& application, const std::string& identifier, const fnd::Value& userInfo,
        std::function<void()> completionHandler) override;

    // The web client; set by the root controller's embed segue. Any thread.
    std::shared_ptr<MainWebviewViewController> mainWebviewViewController() const;
    void setMainWebviewViewController(const std::shared_ptr<MainWebviewViewController>& controller);
    // The process was launched to open a URL whose scheme is not "oidc". Any thread.
    bool appLaunchedByURLScheme() const { return appLaunchedByURLScheme_.load(); }

    ui::WindowRef window;
    std::shared_ptr<BaseViewController> baseViewController;
    bool geoFencingDisplaying = false;
    bool mobileSSOLoadDisplaying = false;
    // Seconds since 1970 when the application last entered the background; 0 after it returned.
    double timeEnteredBackground = 0;
    ui::ViewRef mobileSSOLoadingScreen;
    // Alias registrations in flight.
    int requestCount = 0;
    std::optional<std::string> lastRedirectURL;
    // The first load of the web client is still to be started.
    bool initialLoad = false;

    // The callback of a sign-on query: "callback_url" as the query holds it or, when only its
    // percent-decoding is an absolute URL, that decoding. Absent when it is not a URL.
    static std::optional<fnd::Url> signOnCallbackURL(const fnd::Value& query);

private:
    // Step S of the push-registration outcomes: the first start passes YES, later ones NO.
    void startLoadFromRegistration();
    // Starts the first load when it is still pending.
    void startInitialLoadIfPending();
    void handleSignOnCallback(const fnd::Url& url);
    void handleDeepLink(const fnd::Url& url);
    void registerAlias(const std::string& alias, const std::string& callbackURL);
    void aliasRegistrationCompleted();
    void showSignOnOverlay();

    std::atomic<bool> appLaunchedByURLScheme_{false};
    mutable std::mutex clientMutex_;
    std::shared_ptr<MainWebviewViewController> mainWebviewViewController_;
    fnd::ObserverTokenRef overlayStatusObservation_;
};
