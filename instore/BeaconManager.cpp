#include "instore/BeaconManager.h"

#include "app/MainWebviewViewController.h"
#include "app/MyOrvaneHybridClientAppDelegate.h"

#include "platform/device/SystemNotify.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

#include <mutex>

bool gScreenLockSeen = false;

namespace {

constexpr const char* kGeoUserEnabledKey = "geoUserEnabled";
constexpr const char* kGeoQrlEnabledKey = "geoQrlEnabled";
constexpr const char* kGeofencingStatusKey = "geofencingStatus";

}  // namespace

std::shared_ptr<BeaconManager> BeaconManager::sharedInstance() {
    static std::once_flag once;
    static std::shared_ptr<BeaconManager> instance;
    std::call_once(once, [] { instance = std::make_shared<BeaconManager>(); });
    return instance;
}

bool BeaconManager::deviceCanUseGeofencingTechnology() { return dev::LocationManager::isMonitoringAvailable(); }

void BeaconManager::initManager() {
    if (auto delegate = MyOrvaneHybridClientAppDelegate::shared()) m_jtkViewController = delegate->mainWebviewViewController();
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    if (!defaults.objectForKey(kGeoUserEnabledKey)) {
        defaults.setBool(kGeoUserEnabledKey, deviceCanUseGeofencingTechnology());
        defaults.setBool(kGeoQrlEnabledKey, false);
        defaults.synchronize();
    }
    initLocationServices();
    registerForDarwinNotification();
}

void BeaconManager::initLocationServices() {
    if (!m_locationManager) {
        m_locationManager = std::make_shared<dev::LocationManager>();
        m_locationManager->setDelegate(shared_from_this());
    }
    if (!geofencingEnabled()) {
        stopLocationServices();
        return;
    }
    m_lastBeacon = -1;
    if (!m_beaconRegion) {
        m_beaconRegion = std::make_shared<dev::BeaconRegion>(kStoreBeaconProximityUUID, kStoreRegionIdentifier);
        m_beaconRegion->notifyOnEntry = true;
        m_beaconRegion->notifyOnExit = true;
    }
    m_locationManager->requestAlwaysAuthorization();
    m_state = 0;
    m_locationManager->startMonitoringForRegion(m_beaconRegion);
    m_locationManager->requestStateForRegion(m_beaconRegion);
}

void BeaconManager::stopLocationServices() {
    if (!m_beaconRegion || !m_locationManager) return;
    m_locationManager->stopMonitoringForRegion(m_beaconRegion);
    m_locationManager->stopRangingBeaconsInRegion(m_beaconRegion);
}

bool BeaconManager::geofencingEnabled() const {
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    return defaults.boolForKey(kGeoUserEnabledKey) && defaults.boolForKey(kGeoQrlEnabledKey);
}

void BeaconManager::systemInitComplete(const fnd::Value& systemFlags) {
    if (!systemFlags.isDictionary() || systemFlags.count() == 0) return;
    fnd::Value flag = systemFlags["geofencingEnabled"];
    if (flag.isAbsent()) return;
    bool carrierOn = !(flag.isString() && flag.str() == "N");
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    if (defaults.boolForKey(kGeoQrlEnabledKey) != carrierOn) {
        if (!carrierOn) {
            m_state = 1;
            defaults.setBool(kGeoQrlEnabledKey, false);
            stopLocationServices();
        } else {
            defaults.setBool(kGeoQrlEnabledKey, true);
            defaults.synchronize();
            initLocationServices();
        }
    }
    m_systemInitCompleted = true;
    fnd::Value reported = defaults.stringForKey(kGeofencingStatusKey);
    if (reported.isString()) {
        bool userOn = defaults.boolForKey(kGeoUserEnabledKey);
        if (reported.str() != (userOn ? "Y" : "N")) geoUserEnable(userOn);
    }
}

void BeaconManager::geoUserEnable(bool enabled) {
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.setBool(kGeoUserEnabledKey, enabled);
    defaults.synchronize();
    std::string status = enabled ? "Y" : "N";
    fnd::Value reported = defaults.stringForKey(kGeofencingStatusKey);
    if (!m_systemInitCompleted || (reported.isString() && reported.str() == status)) return;
    std::weak_ptr<MainWebviewViewController> weakClient = m_jtkViewController;
    fnd::DispatchQueue::mainQueue()->async([weakClient, status] {
        auto client = weakClient.lock();
        if (!client || !client->webview) return;
        fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
        defaults.setObject(kGeofencingStatusKey, status);
        defaults.synchronize();
        client->webview->stringByEvaluatingJavaScriptFromString(fnd::format("U.geofencingOptin('%@');", status));
    });
}

void BeaconManager::registerForDarwinNotification() {
    screenLockObservation_ = dev::SystemNotify::observe(dev::kSystemNotifyLockComplete, [](const std::string& name) {
        gScreenLockSeen = name == dev::kSystemNotifyLockComplete;
    });
}

void BeaconManager::testMdn(const std::string& number) { (void)number; }

void BeaconManager::applicationDidBecomeActive(dev::Application& application) { (void)application; }

void BeaconManager::applicationDidReceiveLocalNotification(dev::Application& application,
                                                           const dev::LocalNotificationRef& notification) {
    (void)application;
    if (!notification || notification->userInfo.isAbsent()) return;
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.setObject("launchedFromNotification", "true");
    defaults.synchronize();
}

void BeaconManager::applicationWillTerminate(dev::Application& application) { (void)application; }

void BeaconManager::locationManagerDidChangeAuthorizationStatus(dev::LocationManager& manager,
                                                                dev::AuthorizationStatus status) {
    (void)manager;
    switch (status) {
        case dev::AuthorizationStatus::Restricted:
        case dev::AuthorizationStatus::Denied:
            m_state = 1;
            geoUserEnable(false);
            stopLocationServices();
            break;
        case dev::AuthorizationStatus::AuthorizedAlways:
            geoUserEnable(true);
            initLocationServices();
            break;
        default:
            break;
    }
}
