// The geofencing switches and the opt-in report to the account web application, the store's local
// notifications (one batch per calendar day), the screen-lock watch and the application's life
// cycle.
#include "instore/BeaconManager.h"

#include "app/MainWebviewViewController.h"

#include "platform/device/SystemNotify.h"
#include "platform/ui/WebView.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

// Set by the screen-lock observer and read by postStoreNotifications: once it is true, an entry
// without delay is presented as a notification even while the application is active.
bool gScreenLockSeen = false;

namespace {

// Geofencing runs only while this switch and the next are both on. This one follows the location
// authorisation, the next the "geofencingEnabled" system flag.
constexpr const char* kGeoUserEnabledKey = "geoUserEnabled";
constexpr const char* kGeoQrlEnabledKey = "geoQrlEnabled";
// The last "Y" or "N" handed to the web page; absent until a first report has gone out.
constexpr const char* kGeofencingStatusKey = "geofencingStatus";
constexpr const char* kNotificationSentKey = "notificationSent";

}  // namespace

// Flags that are empty or lack "geofencingEnabled" change nothing, and m_systemInitCompleted stays
// as it was; until it is set, geoUserEnable stores the switch without reporting it.
void BeaconManager::systemInitComplete(const fnd::Value& systemFlags) {
    if (!systemFlags.isDictionary() || systemFlags.count() == 0) return;
    fnd::Value flag = systemFlags["geofencingEnabled"];
    if (flag.isAbsent()) return;
    // Only the string "N" switches off: "Y", a number or any other value counts as on.
    bool carrierOn = !(flag.isString() && flag.str() == "N");
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    // Acting on a change alone keeps a repeated flag from restarting monitoring or taking the
    // in-store root down again.
    if (defaults.boolForKey(kGeoQrlEnabledKey) != carrierOn) {
        if (!carrierOn) {
            m_state = kStateOutside;
            defaults.setBool(kGeoQrlEnabledKey, false);
            defaults.synchronize();
            stopLocationServices();
            inStoreViewControllerRemove();
        } else {
            // Stored before initLocationServices runs, because that reads both switches back and
            // stops the services when either is off.
            defaults.setBool(kGeoQrlEnabledKey, true);
            defaults.synchronize();
            initLocationServices();
        }
    }
    // Must precede the geoUserEnable call below, which reports nothing while this is false.
    m_systemInitCompleted = true;
    fnd::Value reported = defaults.stringForKey(kGeofencingStatusKey);
    // Corrects an earlier report that no longer fits: with "Y" stored and the switch now off, "Y"
    // differs from "N" and a new report goes out. With nothing stored, none is made here.
    if (reported.isString()) {
        bool userOn = defaults.boolForKey(kGeoUserEnabledKey);
        if (reported.str() != (userOn ? "Y" : "N")) geoUserEnable(userOn);
    }
}

// Stores the switch at once and reports it in a later turn of the main queue. Location services
// are neither started nor stopped here; callers do that themselves.
void BeaconManager::geoUserEnable(bool enabled) {
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.setBool(kGeoUserEnabledKey, enabled);
    defaults.synchronize();
    std::string status = enabled ? "Y" : "N";
    fnd::Value reported = defaults.stringForKey(kGeofencingStatusKey);
    if (!m_systemInitCompleted || (reported.isString() && reported.str() == status)) return;
    std::weak_ptr<MainWebviewViewController> weakClient = webClient();
    fnd::DispatchQueue::mainQueue()->async([weakClient, status] {
        // Without a web view nothing is stored, so the next occasion reports again.
        auto client = weakClient.lock();
        if (!client || !client->webview) return;
        fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
        defaults.setObject(kGeofencingStatusKey, status);
        defaults.synchronize();
        // The status is either "Y" or "N", so it can stand in the quoted script argument without
        // escaping.
        client->webview->stringByEvaluatingJavaScriptFromString(fnd::format("U.geofencingOptin('%@');", status));
    });
}

// ---- Store notifications ----

bool BeaconManager::notificationAllowed() const {
    // Reads the held reply, so onEntryStore has to store the new reply before it asks.
    if (!m_storeEntryResponse["config"]["app"]["shownotification"].boolValue()) return false;
    fnd::Value sent = fnd::UserDefaults::standard().dateForKey(kNotificationSentKey);
    if (!sent.isDate()) return true;
    fnd::Calendar calendar;
    // The calendar day counts, not 24 hours: a batch sent at 23:50 allows another at 00:10, while
    // one sent at 00:10 still blocks at 23:50.
    return !calendar.isDateInSameDayAsDate(sent.dateValue(), fnd::secondsSince1970());
}

void BeaconManager::notificationClear() {
    dev::Application& application = dev::Application::sharedApplication();
    // Going to 0 withdraws what was delivered; from 0 it would not change, so pass through 1.
    application.setApplicationIconBadgeNumber(1);
    application.setApplicationIconBadgeNumber(0);
    application.cancelAllLocalNotifications();
}

void BeaconManager::postStoreNotifications(const fnd::Value& notifications) {
    // Comes first, since it cancels scheduled notifications too and would otherwise take the new
    // batch with it.
    notificationClear();
    dev::Application& application = dev::Application::sharedApplication();
    const bool active = application.applicationState() == dev::ApplicationState::Active;
    for (const fnd::Value& entry : notifications.elements()) {
        long delay = entry["delay"].integerValue();
        // Only entries without delay are replaced by the root; a delayed one is scheduled even in
        // the foreground. Several such entries may ask for the root, which is still attached once.
        if (active && !gScreenLockSeen && delay == 0) {
            // Greeted in the foreground: the in-store root itself is the greeting.
            inStoreViewControllerShow(nullptr);
            continue;
        }
        auto notification = std::make_shared<dev::LocalNotification>();
        notification->alertBody = entry["text"].stringValue();
        notification->soundName = dev::kLocalNotificationDefaultSoundName;
        // The whole entry travels along, so applicationDidReceiveLocalNotification finds user info
        // and sets its launch mark.
        notification->userInfo = entry;
        if (delay != 0) {
            // The delay is in seconds: 600 fires ten minutes from now.
            notification->fireDate = fnd::secondsSince1970() + static_cast<double>(delay);
            application.scheduleLocalNotification(notification);
        } else {
            application.presentLocalNotificationNow(notification);
        }
    }
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    // Written even when each entry was greeted on screen, so that also uses up the day's batch.
    defaults.setObject(kNotificationSentKey, fnd::Value::date(fnd::secondsSince1970()));
    defaults.synchronize();
}

void BeaconManager::registerForDarwinNotification() {
    // The handler touches only the process-wide flag, not the manager, so it needs no weak
    // reference.
    screenLockObservation_ = dev::SystemNotify::observe(dev::kSystemNotifyLockComplete, [](const std::string& name) {
        gScreenLockSeen = name == dev::kSystemNotifyLockComplete;
    });
}

// ---- Application life cycle ----

void BeaconManager::applicationDidBecomeActive(dev::Application& /*application*/) {
    // The root follows the visit state on each activation: any state other than in-store, a
    // pending entry included, takes it down.
    if (m_state == kStateInStore) inStoreViewControllerShow(nullptr);
    else inStoreViewControllerRemove();
}

void BeaconManager::applicationDidReceiveLocalNotification(dev::Application& /*application*/,
                                                           const dev::LocalNotificationRef& notification) {
    if (notification && !notification->userInfo.isAbsent()) {
        fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
        defaults.setObject("launchedFromNotification", "true");
        defaults.synchronize();
    } else {
        inStoreViewControllerShow(nullptr);
    }
}

void BeaconManager::applicationWillTerminate(dev::Application& /*application*/) {}
