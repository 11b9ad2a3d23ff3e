/*
 * Connects the platform's application callbacks to the web client, the push notification code and
 * the in-store presence object. Launch either starts the web client's load directly or shows a
 * splash screen and leaves initialLoad true, so that a later step, such as a push-registration
 * outcome, starts the load. Whatever an outcome changes in the caches or launch parameters is done
 * before launchJTK() is called. The background and foreground callbacks work as a pair, sharing
 * timeEnteredBackground and a cover view found again by its tag. The web client pointer comes from
 * a locked accessor and may be null, so it is tested before use.
 */
#include "app/MyOrvaneHybridClientAppDelegate.h"

#include "app/AlertPopupHandler.h"
#include "app/BaseViewController.h"
#include "app/MainWebviewViewController.h"
#include "app/SplashScreenViewController.h"
#include "app/Support.h"
#include "datameter/QRLDataMeterUsageCache.h"
#include "datameter/QRLDatameterEventHandler.h"
#include "datameter/QRLNotificationManager.h"
#include "instore/BeaconManager.h"

#include "platform/device/Device.h"
#include "platform/device/Pasteboard.h"
#include "platform/net/CookieStorage.h"
#include "platform/ui/ImageView.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/UserDefaults.h"

#include <cmath>

namespace {

// The user defaults hold the token's SHA-256 fingerprint under this key, not the token itself; the
// launch parameter of the same name carries the full token text.
constexpr const char* kMotTokenKey = "mottoken";

bool platformHasNotificationSettings() { return dev::Device::capabilities().userNotificationSettings; }

}  // namespace

// Null when the application's delegate is of another type, so callers test the result.
std::shared_ptr<MyOrvaneHybridClientAppDelegate> MyOrvaneHybridClientAppDelegate::shared() {
    return std::dynamic_pointer_cast<MyOrvaneHybridClientAppDelegate>(dev::Application::sharedApplication().delegate());
}

// Returns a copied shared_ptr, so the controller stays alive for the caller even if another thread
// replaces it after the lock is released.
std::shared_ptr<MainWebviewViewController> MyOrvaneHybridClientAppDelegate::mainWebviewViewController() const {
    std::lock_guard lock(clientMutex_);
    return mainWebviewViewController_;
}

void MyOrvaneHybridClientAppDelegate::setMainWebviewViewController(
    const std::shared_ptr<MainWebviewViewController>& controller) {
    std::lock_guard lock(clientMutex_);
    mainWebviewViewController_ = controller;
}

// ---- Launch ----

bool MyOrvaneHybridClientAppDelegate::applicationDidFinishLaunchingWithOptions(dev::Application& application,
                                                                               const fnd::Value& launchOptions) {
    net::CookieStorage::shared().setCookieAcceptPolicy(net::HTTPCookieAcceptPolicy::always);

    // True for a launch URL that does not parse as well as for one with another scheme. An
    // "openjtk" URL gives true; an "oidc" URL leaves it false, and the launch goes on like an
    // ordinary one.
    appLaunchedByURLScheme_ = false;
    fnd::Value launchURL = launchOptions[dev::kLaunchOptionsURLKey];
    if (launchURL.isString()) {
        auto parsed = fnd::Url::parse(launchURL.str());
        if (!parsed || parsed->scheme() != "oidc") appLaunchedByURLScheme_ = true;
    }

    if (window) {
        baseViewController = std::dynamic_pointer_cast<BaseViewController>(window->rootViewController());
        window->makeKeyAndVisible();
        // The root controller's embed segue sets the web client, so the view is loaded here,
        // before mainWebviewViewController() is read further down.
        if (baseViewController) baseViewController->loadViewIfNeeded();
    }

    // The observer holds a weak pointer, so the registration does not keep the delegate alive; a
    // notification that arrives after its destruction is dropped.
    std::weak_ptr<MyOrvaneHybridClientAppDelegate> weakSelf = weak_from_this();
    overlayStatusObservation_ = fnd::NotificationCenter::defaultCenter().addObserver(
        kOverlayStatusNotification, fnd::Value(),
        [weakSelf](const fnd::Notification& note) {
            auto self = weakSelf.lock();
            if (!self) return;
            // Just the number 1 counts as covered; another number or a non-number object lifts the
            // alert suppression again.
            bool covered = note.object.isNumber() && note.object.integerValue() == 1;
            self->geoFencingDisplaying = covered;
            if (covered) AlertPopupHandler::sharedHandler()->supressJTKAlerts();
            else AlertPopupHandler::sharedHandler()->unSupressJTKAlerts();
        },
        fnd::DispatchQueue::mainQueue());

    // QA builds skip this set-up, yet the callbacks below still reach the same shared object
    // there.
    if (!dev::Device::isQABuild()) BeaconManager::sharedInstance()->initManager();

    if (Support::isDataMeterCapableDevice()) {
        QRLDatameterEventHandler::sharedHandler().registerHandlerHooks();
        QRLNotificationManager::applicationDidFinishLaunchingWithOptions(application, launchOptions);
    }

    // Must be set before registerPushNotifications(), because the outcome callbacks read it to
    // tell the first load from a later one.
    initialLoad = true;
    auto client = mainWebviewViewController();
    // A launch by URL neither registers for push nor loads here. initialLoad stays true, so
    // startInitialLoadIfPending() can still start the load.
    if (appLaunchedByURLScheme_) {
        if (client) client->showSplashScreen();
    } else if (platformHasNotificationSettings()) {
        if (client) client->showSplashScreen();
        QRLNotificationManager::registerPushNotifications();
    } else {
        // No registration outcome is awaited on this path, so the flag is cleared and the load
        // starts at once.
        initialLoad = false;
        if (client) client->launchJTK(true);
    }
    return true;
}

// ---- Push registration outcomes ----

void MyOrvaneHybridClientAppDelegate::startLoadFromRegistration() {
    // The flag is read and cleared before the launch, so the first outcome calls launchJTK(true)
    // and a repeated one calls launchJTK(false).
    bool initial = initialLoad;
    initialLoad = false;
    if (auto client = mainWebviewViewController()) client->launchJTK(initial);
}

// Unlike startLoadFromRegistration(), this does nothing once the first load has been started, so a
// second call cannot cause a reload.
void MyOrvaneHybridClientAppDelegate::startInitialLoadIfPending() {
    if (!initialLoad) return;
    initialLoad = false;
    if (auto client = mainWebviewViewController()) client->launchJTK(true);
}

// Either hands over to the token callbacks or starts the load itself; doing both would launch the
// web client twice. The load starts here when notifications are refused, or when they are granted
// on a device without data meter support.
void MyOrvaneHybridClientAppDelegate::applicationDidRegisterUserNotificationSettings(
    dev::Application& application, const dev::UserNotificationSettingsRef& settings) {
    QRLDataMeterUsageCache cache;
    if (settings && settings->types != dev::kUserNotificationTypeNone) {
        // An "R" left by an earlier refusal no longer holds once notifications are granted, so the
        // flags are reset.
        if (cache.jtkRegisterAck() == "R") cache.resetRegistrationFlags();
        if (Support::isDataMeterCapableDevice()) {
            // The load starts from the token or from its failure.
            application.registerForRemoteNotifications();
            return;
        }
    } else {
        // Removing the stored fingerprint makes the next device token count as new, so a later
        // grant runs through the flag reset in the token callback.
        cache.setJtkRegisterAck("R");
        cache.setDmRegisteredAck("R");
        fnd::UserDefaults::standard().removeObjectForKey(kMotTokenKey);
    }
    startLoadFromRegistration();
}

// Compares fingerprints of the token and the subscriber's number with the stored ones to decide
// what cached state is still valid, then passes the token to the web client and starts the load.
void MyOrvaneHybridClientAppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(
    dev::Application& application, const fnd::Value& deviceToken) {
    QRLNotificationManager::applicationDidRegisterForRemoteNotificationsWithDeviceToken(application, deviceToken);
    std::string tokenText = fnd::crypto::hexString(deviceToken.bytes());

    std::optional<std::string> mdn;
    (void)Support::getSSOToken(&mdn);
    auto tokenFingerprint = Support::hashStringWithSHA256(tokenText);
    auto numberFingerprint = Support::hashStringWithSHA256(mdn);

    QRLDataMeterUsageCache cache;
    // Without a number to hash there is nothing to compare, so the subscriber counts as unchanged
    // and the cached usage is kept.
    bool sameSubscriber = !numberFingerprint || numberFingerprint == cache.hashedMDN();
    if (!sameSubscriber) {
        // The cached usage belongs to the previous number and must go before the new number's hash
        // is stored, or it would be taken for the new subscriber's.
        cache.removeUsageFromCache();
        cache.setHashedMDN(numberFingerprint);
    }
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    fnd::Value stored = defaults.stringForKey(kMotTokenKey);
    // False when the token could not be hashed or nothing is stored, so both cases lead to a reset
    // below.
    bool sameToken = tokenFingerprint && stored.isString() && stored.str() == *tokenFingerprint;
    // A change of either one resets the registration flags. With the same subscriber and a new
    // token, the usage stays, the new fingerprint is stored and the flags are reset; with a new
    // subscriber and the same token, the usage has been dropped as well.
    if (!(sameSubscriber && sameToken)) {
        if (tokenFingerprint) defaults.setObject(kMotTokenKey, *tokenFingerprint);
        else defaults.removeObjectForKey(kMotTokenKey);
        cache.resetRegistrationFlags();
    }
    // Added even when the token is unchanged, and before the load starts, since these are
    // parameters for that launch.
    if (auto client = mainWebviewViewController())
        client->addModifiedSendParametersForLaunch(fnd::Value::dictionary({{"mottoken", tokenText}}));
    startLoadFromRegistration();
}

// A failed registration still leads to a load; the web application learns of the failure from the
// launch parameter, which must be added before the launch.
void MyOrvaneHybridClientAppDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(
    dev::Application& application, const fnd::ErrorRef& error) {
    QRLNotificationManager::applicationDidFailToRegisterForRemoteNotificationsWithError(application, error);
    if (auto client = mainWebviewViewController())
        client->addModifiedSendParametersForLaunch(fnd::Value::dictionary({{"jtkRegisterInd", "F"}}));
    startLoadFromRegistration();
}

// ---- Life cycle ----

void MyOrvaneHybridClientAppDelegate::applicationWillResignActive(dev::Application& application) {
    (void)application;
}

void MyOrvaneHybridClientAppDelegate::applicationDidEnterBackground(dev::Application& application) {
    // Nothing the user copied in the application stays behind for other applications.
    dev::Pasteboard::general().setItems(fnd::Value::array());
    // Taken before the view check, so the time is recorded even when there is no web client view
    // to pause.
    timeEnteredBackground = fnd::secondsSince1970();

    auto client = mainWebviewViewController();
    if (client && client->isViewLoaded()) {
        // The splash screen is held weakly; once it is gone there is no animation to stop.
        if (auto splash = client->splashScreen.lock()) splash->stopAnimatingSplashScreen();
        client->pauseTimeoutTimer();
        if (client->webview) client->webview->stringByEvaluatingJavaScriptFromString("onPause();");
        ui::ViewRef clientView = client->view();
        std::string imageName = "Default.png";
        ui::InterfaceOrientation orientation = client->interfaceOrientation();
        // On an iPad the landscape image is used whatever the orientation; elsewhere the
        // orientation chooses between the landscape image and the default one.
        if (Support::isOnIPad()) imageName = "Default-Landscape7~ipad.png";
        else if (orientation == ui::InterfaceOrientation::LandscapeLeft ||
                 orientation == ui::InterfaceOrientation::LandscapeRight)
            imageName = "splash_landscape.png";
        auto cover = std::make_shared<ui::ImageView>(clientView->frame());
        cover->setImage(ui::Image::named(imageName));
        // applicationWillEnterForeground() finds the cover by this tag, so the two must keep using
        // the same constant.
        cover->setTag(kBackgroundCoverTag);
        clientView->addSubview(cover);
    }
    QRLNotificationManager::applicationDidEnterBackground(application);
}

// Undoes the steps of applicationDidEnterBackground() that touched the client's view and tells the
// page how long it was away.
void MyOrvaneHybridClientAppDelegate::applicationWillEnterForeground(dev::Application& application) {
    (void)application;
    auto client = mainWebviewViewController();
    if (!client || !client->isViewLoaded()) return;
    // The animation stays stopped while the reload alert is showing.
    if (auto splash = client->splashScreen.lock())
        if (!AlertPopupHandler::sharedHandler()->reloadAlertShowing()) splash->animateSplashScreen();
    client->resumeTimeoutTimer();
    // The elapsed time must be computed before the stored time is set back to 0.
    double elapsed = fnd::secondsSince1970() - timeEnteredBackground;
    timeEnteredBackground = 0;
    // Fractions of a millisecond are cut off: 12.3456 seconds away becomes 12345, and the page
    // gets "onResume(12345);".
    long milliseconds = static_cast<long>(std::trunc(elapsed * 1000.0));
    if (client->webview) client->webview->stringByEvaluatingJavaScriptFromString(fnd::format("onResume(%li);", milliseconds));
    // The loop below walks a copy of the subview list, because removeFromSuperview() changes the
    // list while it is being read.
    ui::ViewRef clientView = client->view();
    // Only a direct subview is the cover; the web page's own views may use any tag.
    for (const ui::ViewRef& subview : std::vector<ui::ViewRef>(clientView->subviews()))
        if (subview->tag() == kBackgroundCoverTag) subview->removeFromSuperview();
}

// The platform calls this after launch as well as after a return from the background, so what it
// forwards to must cope with repeated calls.
void MyOrvaneHybridClientAppDelegate::applicationDidBecomeActive(dev::Application& application) {
    BeaconManager::sharedInstance()->applicationDidBecomeActive(application);
    QRLNotificationManager::applicationDidBecomeActive(application);
}

void MyOrvaneHybridClientAppDelegate::applicationWillTerminate(dev::Application& application) {
    QRLNotificationManager::applicationWillTerminate(application);
    // Runs on devices where launch did not register the hooks too, so deregistering without a
    // registration has to be acceptable.
    QRLDatameterEventHandler::sharedHandler().deregisterHandlerHooks();
    BeaconManager::sharedInstance()->applicationWillTerminate(application);
}

// ---- Forwarded callbacks ----

void MyOrvaneHybridClientAppDelegate::applicationDidReceiveLocalNotification(
    dev::Application& application, const dev::LocalNotificationRef& notification) {
    BeaconManager::sharedInstance()->applicationDidReceiveLocalNotification(application, notification);
}

void MyOrvaneHybridClientAppDelegate::applicationDidReceiveRemoteNotification(dev::Application& application,
                                                                              const fnd::Value& userInfo) {
    QRLNotificationManager::applicationDidReceiveRemoteNotification(application, userInfo);
}

// The completion handler is moved on, so the notification manager takes over the duty to call it
// and it must not be used here afterwards.
void MyOrvaneHybridClientAppDelegate::applicationDidReceiveRemoteNotificationFetchCompletionHandler(
    dev::Application& application, const fnd::Value& userInfo,
    std::function<void(dev::BackgroundFetchResult)> completionHandler) {
    QRLNotificationManager::applicationDidReceiveRemoteNotificationFetchCompletionHandler(application, userInfo,
                                                                                          std::move(completionHandler));
}

// The handler moves to the notification manager here too, together with the identifier of the
// chosen action.
void MyOrvaneHybridClientAppDelegate::applicationHandleActionWithIdentifierForRemoteNotificationCompletionHandler(
    dev::Application& application, const std::string& identifier, const fnd::Value& userInfo,
    std::function<void()> completionHandler) {
    QRLNotificationManager::applicationHandleActionWithIdentifierForRemoteNotificationCompletionHandler(
        application, identifier, userInfo, std::move(completionHandler));
}
