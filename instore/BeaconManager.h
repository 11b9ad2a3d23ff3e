// The store-presence object: the geofencing switches and the opt-in report, beacon-region
// monitoring and ranging, the choice of store and zone, the store-entry request and its reply,
// the in-store root over the web client, the store exit, and the store's local notifications.
//
// One instance per process (sharedInstance). Everything runs on the main thread: the application
// delegate's forwards, the location manager's callbacks, the backend's notifications, the
// 5-second ranging pause and the screen-lock watch. The opt-in script and the attaching of the
// in-store root are dispatched to the main queue.
#pragma once

#include "services/Utils.h"

#include "platform/device/Application.h"
#include "platform/device/BeaconRegion.h"
#include "platform/device/LocalNotification.h"
#include "platform/device/LocationManager.h"
#include "platform/ui/AlertView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class BaseViewController;
class InStoreViewController;
class MainWebviewViewController;

// The proximity UUID every store beacon carries (a build setting).
inline constexpr char kStoreBeaconProximityUUID[] = "5C8A0B3E-2F41-4D7A-9E16-7B3F0C9D2A54";
// The identifier of the one store region.
inline constexpr char kStoreRegionIdentifier[] = "QRLStore";
// Posted when ranging accepts a new beacon of a zone type other than 0; the object is
// {"beaconType": zone type}.
inline constexpr char kInStoreFoundNewBeacon[] = "inStoreFoundNewBeacon";

// Set when the system announces that the screen lock has completed; never cleared while the
// process lives. Main thread only.
extern bool gScreenLockSeen;

class BeaconManager : public dev::LocationManagerDelegate,
                      public ui::AlertViewDelegate,
                      public std::enable_shared_from_this<BeaconManager> {
public:
    // Presence states (m_state).
    enum : int {
        kStateMonitoring = 0,   // monitoring, the region's state not yet known
        kStateOutside = 1,      // outside, or switched off
        kStateInside = 2,       // inside the region, ranging, no store chosen
        kStateEntering = 3,     // entry requested, waiting for the reply
        kStateInStore = 4,      // reply received or the in-store root shown
    };
    // A held visit of the same store is resumed within this many seconds.
    static constexpr double kVisitResumeSeconds = 10800;
    // Ranging pauses this long after announcing a new zone.
    static constexpr double kRangingPauseSeconds = 5.0;

    using PostCompletion = std::function<void(const fnd::Value& reply)>;

    static std::shared_ptr<BeaconManager> sharedInstance();
    // The platform can monitor beacon regions.
    static bool deviceCanUseGeofencingTechnology();

    BeaconManager() = default;
    ~BeaconManager() override;
    BeaconManager(const BeaconManager&) = delete;
    BeaconManager& operator=(const BeaconManager&) = delete;

    // ---- Presence ----

    // Starts in-store presence; called once at launch (in a QA build after the QA screen).
    void initManager();
    void initLocationServices();
    void stopLocationServices();
    // The user's switch ("geoUserEnabled") and the carrier's ("geoQrlEnabled") are both on.
    bool geofencingEnabled() const;
    void reenableRanging();
    void logBeacon(const dev::Beacon& beacon);
    // Asks for the store entry, or resumes the visit held for the same store.
    void storeEnter(const std::string& storeId, const std::string& beaconType);
    // Seconds since the date under "entryTime"; 0 when there is none.
    double storeVisitDuration() const;
    // The QA screen's test number; nothing uses it here.
    void testMdn(const std::string& number);

    void locationManagerDidChangeAuthorizationStatus(dev::LocationManager& manager,
                                                     dev::AuthorizationStatus status) override;
    void locationManagerDidDetermineStateForRegion(dev::LocationManager& manager, dev::RegionState state,
                                                   const dev::BeaconRegionRef& region) override;
    void locationManagerDidEnterRegion(dev::LocationManager& manager, const dev::BeaconRegionRef& region) override;
    void locationManagerDidExitRegion(dev::LocationManager& manager, const dev::BeaconRegionRef& region) override;
    void locationManagerDidRangeBeaconsInRegion(dev::LocationManager& manager, const std::vector<dev::Beacon>& beacons,
                                                const dev::BeaconRegionRef& region) override;
    void locationManagerDidFailWithError(dev::LocationManager& manager, const fnd::ErrorRef& error) override;

    // ---- The visit ----

    // Observer of "NOTIFICATION_ON_ENTRY_SUCCESS": keeps the reply and writes the visit state.
    void onEntryStore(const fnd::Notification& notification);
    // Posts the overlay status 1 and lays the in-store root over the web client when the held
    // reply's configuration asks for it; a notification given replaces the held reply.
    void inStoreViewControllerShow(const fnd::Notification* notification);
    void inStoreViewControllerRemove();
    // Reports the exit, ends the visit, says goodbye (unless a store change) and removes the root.
    void storeExit();
    // A form POST of "query={"request": <JSON> }" to an https URL (http only to loopback hosts);
    // the block gets the reply dictionary when its "statuscode" is "200", else absent.
    void postDictCompletionHandler(const std::string& url, const fnd::Value& dict, PostCompletion completionHandler);
    void postDataCompletionHandler(const std::string& url, const std::string& data, PostCompletion completionHandler);
    // The object's JSON text, pretty-printed when `format` is set, with "\/" written as "/".
    static std::string jsonString(const fnd::Value& object, bool format);

    // ---- Opt-in and notifications ----

    // The account web application's system flags (task 10020): applies its geofencing switch.
    void systemInitComplete(const fnd::Value& systemFlags);
    // Records the user's switch and reports it to the web application once the system flags
    // have arrived and the status differs from the one last reported.
    void geoUserEnable(bool enabled);
    // A batch of store notifications may be posted now (at most one batch per calendar day).
    bool notificationAllowed() const;
    // Withdraws the store notifications delivered or scheduled earlier.
    void notificationClear();
    void registerForDarwinNotification();

    // Forwarded by the application delegate.
    void applicationDidBecomeActive(dev::Application& application);
    void applicationDidReceiveLocalNotification(dev::Application& application,
                                                const dev::LocalNotificationRef& notification);
    void applicationWillTerminate(dev::Application& application);

    void alertViewDidDismissWithButtonIndex(ui::AlertView& alertView, long buttonIndex) override;

    // ---- State ----

    int m_state = kStateMonitoring;
    dev::LocationManagerRef m_locationManager;
    dev::BeaconRegionRef m_beaconRegion;
    // Beacon id of the last announced beacon; -1 for none.
    int m_lastBeacon = -1;
    // Mirrors "lastStoreId" in user defaults.
    long lastStoreId = 0;
    // An entry request is on its way.
    bool makingServerRequest = false;
    bool enteredNewRegion = false;
    // The next store exit shows no goodbye alert (a store change).
    bool hideGoodbyeAlert = false;
    bool showingGoodbyeAlert = false;
    ui::AlertViewRef goodbyeAlertView;
    ServerCalls serverRequests;
    std::shared_ptr<InStoreViewController> m_isvc;
    std::weak_ptr<BaseViewController> parentController;
    std::weak_ptr<MainWebviewViewController> m_jtkViewController;
    // The store-entry reply held for the current visit; absent outside a visit.
    fnd::Value m_storeEntryResponse;
    bool m_systemInitCompleted = false;
    dev::BackgroundTaskIdentifier m_backgroundTaskIdentifier = dev::kBackgroundTaskInvalid;

private:
    void enterRegion();
    // Region-exit handling: ranging stops, the visit ends, the state becomes outside.
    void exitRegion();
    // Sends the entry request, keeps its operation and marks it in flight.
    void sendEntryRequest(const std::string& storeId, const std::string& beaconType);
    void onEntryFailed();
    void pauseRanging();
    // Turns the reply's notifications into local notifications (or the root, when greeted in
    // the foreground).
    void postStoreNotifications(const fnd::Value& notifications);
    void attachRoot();
    std::shared_ptr<MainWebviewViewController> webClient() const;

    fnd::ObserverTokenRef entrySuccessObservation_, entryFailureObservation_, screenLockObservation_;
    // Real region exits so far; a ranging pause resumes only if none came in between.
    unsigned regionExits_ = 0;
    unsigned regionExitsAtRequest_ = 0;
    // After a failed entry request only a region entry or a newly chosen beacon asks again.
    bool entryRetryHeld_ = false;
    // The root's attaching is dispatched once per showing that finds it detached.
    bool attachPending_ = false;
};
