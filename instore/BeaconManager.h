// The store-presence object: the geofencing switches, beacon-region monitoring and the user's
// opt-in report to the account web application.
//
// One instance per process (sharedInstance). Everything runs on the main thread: the application
// delegate's forwards, the location manager's callbacks and the screen-lock watch; the opt-in
// script goes to the web client on the main queue.
#pragma once

#include "platform/device/Application.h"
#include "platform/device/BeaconRegion.h"
#include "platform/device/LocalNotification.h"
#include "platform/device/LocationManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>

class MainWebviewViewController;

// The proximity UUID every store beacon carries (a build setting).
inline constexpr char kStoreBeaconProximityUUID[] = "5C8A0B3E-2F41-4D7A-9E16-7B3F0C9D2A54";
// The identifier of the one store region.
inline constexpr char kStoreRegionIdentifier[] = "QRLStore";

// Set when the system announces that the screen lock has completed; never cleared while the
// process lives. Main thread only.
extern bool gScreenLockSeen;

class BeaconManager : public dev::LocationManagerDelegate, public std::enable_shared_from_this<BeaconManager> {
public:
    static std::shared_ptr<BeaconManager> sharedInstance();
    // The platform can monitor beacon regions.
    static bool deviceCanUseGeofencingTechnology();

    // Starts in-store presence; called once at launch (in a QA build after the QA screen).
    void initManager();
    void initLocationServices();
    void stopLocationServices();
    // The user's switch ("geoUserEnabled") and the carrier's ("geoQrlEnabled") are both on.
    bool geofencingEnabled() const;

    // The account web application's system flags (task 10020): applies its geofencing switch.
    void systemInitComplete(const fnd::Value& systemFlags);
    // Records the user's switch and reports it to the web application once the system flags
    // have arrived and the status differs from the one last reported.
    void geoUserEnable(bool enabled);
    void registerForDarwinNotification();
    // The QA screen's test number; nothing uses it here.
    void testMdn(const std::string& number);

    // Forwarded by the application delegate.
    void applicationDidBecomeActive(dev::Application& application);
    void applicationDidReceiveLocalNotification(dev::Application& application,
                                                const dev::LocalNotificationRef& notification);
    void applicationWillTerminate(dev::Application& application);

    void locationManagerDidChangeAuthorizationStatus(dev::LocationManager& manager,
                                                     dev::AuthorizationStatus status) override;

    // Presence state: 0 monitoring, state not yet known; 1 outside or switched off; 2 inside,
    // ranging; 3 entry requested; 4 in store.
    int m_state = 0;
    dev::LocationManagerRef m_locationManager;
    dev::BeaconRegionRef m_beaconRegion;
    // Beacon id of the last announced beacon; -1 for none.
    int m_lastBeacon = -1;
    std::weak_ptr<MainWebviewViewController> m_jtkViewController;
    bool m_systemInitCompleted = false;

    BeaconManager() = default;

private:
    fnd::ObserverTokenRef screenLockObservation_;
};
