// Store presence: location set-up and authorisation, the region's entry and exit, and the ranging
// pass that picks the store and the zone.
#include "instore/BeaconManager.h"

#include "instore/InStoreViewController.h"
#include "services/InStoreGlobals.h"
#include "services/WebServiceManager.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

#include <cstdlib>
#include <memory>

namespace {

// These two names are also defined in BeaconManager+OptIn.cpp and must stay identical, or the
// switches written there would not be the ones read here.
constexpr const char* kGeoUserEnabledKey = "geoUserEnabled";
constexpr const char* kGeoQrlEnabledKey = "geoQrlEnabled";
// 0 stands for no store; storeExit writes it when a visit ends.
constexpr const char* kLastStoreIdKey = "lastStoreId";
constexpr const char* kBeaconLogKey = "beaconLog";
constexpr const char* kEntryTimeKey = "entryTime";

// A beacon's minor value packs the zone type in its high byte and the beacon id in its low byte:
// 773 gives type 773 >> 8 = 3 and id 773 & 0xFF = 5.
int zoneTypeOf(const dev::Beacon& beacon) { return beacon.minor >> 8; }
int beaconIdOf(const dev::Beacon& beacon) { return beacon.minor & 0xFF; }

// Whether the held reply's zones place the beacon; every beacon passes while no zones are held.
bool passesZoneTest(const fnd::Value& reply, int zoneType, int beaconId) {
    fnd::Value zones = reply["config"]["zones"];
    if (!zones.isArray()) return true;
    // Types and ids are compared as text, so the reply's "beaconids" has to list strings such as
    // "5".
    std::string type = fnd::format("%i", zoneType);
    for (const fnd::Value& zone : zones.elements()) {
        if (zone["type"].stringValue() != type) continue;
        // The first zone of the beacon's type decides; a later zone of the same type is not looked
        // at.
        return zone["beaconids"].containsObject(fnd::Value(fnd::format("%i", beaconId)));
    }
    // A type that no zone lists fails, so an empty zone list, unlike a missing one, turns every
    // beacon away.
    return false;
}

}  // namespace

std::shared_ptr<BeaconManager> BeaconManager::sharedInstance() {
    // Never destroyed: its requests must not be cancelled while the process tears down.
    static auto* instance = new std::shared_ptr<BeaconManager>(std::make_shared<BeaconManager>());
    return *instance;
}

bool BeaconManager::deviceCanUseGeofencingTechnology() { return dev::LocationManager::isMonitoringAvailable(); }

BeaconManager::~BeaconManager() { Utils::clearServerCalls(serverRequests); }

// The manager must already be owned by a shared_ptr, because the delegate and the observers are
// made from shared_from_this and weak_from_this.
void BeaconManager::initManager() {
    serverRequests.clear();
    m_jtkViewController = webClient();
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    // First run only; a stored choice is kept. The user switch starts on where the device can
    // monitor regions, the other one off, so monitoring waits until systemInitComplete brings the
    // flag.
    if (!defaults.objectForKey(kGeoUserEnabledKey)) {
        defaults.setBool(kGeoUserEnabledKey, deviceCanUseGeofencingTechnology());
        defaults.setBool(kGeoQrlEnabledKey, false);
        defaults.synchronize();
    }
    initLocationServices();

    // Weak references, so the notification center does not keep the manager alive.
    std::weak_ptr<BeaconManager> weakSelf = weak_from_this();
    auto& center = fnd::NotificationCenter::defaultCenter();
    entrySuccessObservation_ = center.addObserver("NOTIFICATION_ON_ENTRY_SUCCESS", [weakSelf](const fnd::Notification& n) {
        if (auto self = weakSelf.lock()) self->onEntryStore(n);
    });
    entryFailureObservation_ = center.addObserver("NOTIFICATION_ON_ENTRY_FAIL", [weakSelf](const fnd::Notification&) {
        if (auto self = weakSelf.lock()) self->onEntryFailed();
    });
    registerForDarwinNotification();
}

// Can be called again at any time: the location manager and the region are made once and reused,
// and a switch that is off turns the call into a stop.
void BeaconManager::initLocationServices() {
    if (!m_locationManager) {
        m_locationManager = std::make_shared<dev::LocationManager>();
        m_locationManager->setDelegate(shared_from_this());
    }
    if (!geofencingEnabled()) {
        stopLocationServices();
        return;
    }
    // Beacon ids run from 0 to 255, so -1 matches none and the next beacon can count as new.
    m_lastBeacon = -1;
    if (!m_beaconRegion) {
        m_beaconRegion = std::make_shared<dev::BeaconRegion>(kStoreBeaconProximityUUID, kStoreRegionIdentifier);
        m_beaconRegion->notifyOnEntry = true;
        m_beaconRegion->notifyOnExit = true;
    }
    m_locationManager->requestAlwaysAuthorization();
    // Set before the region's state is requested, because
    // locationManagerDidDetermineStateForRegion acts on the answer only in this state.
    m_state = kStateMonitoring;
    m_locationManager->startMonitoringForRegion(m_beaconRegion);
    // Covers a device that is already inside the region and so crosses no boundary to report.
    m_locationManager->requestStateForRegion(m_beaconRegion);
}

// The region object is kept for a later start, and m_state is left to the callers.
void BeaconManager::stopLocationServices() {
    if (!m_beaconRegion || !m_locationManager) return;
    m_locationManager->stopMonitoringForRegion(m_beaconRegion);
    m_locationManager->stopRangingBeaconsInRegion(m_beaconRegion);
}

bool BeaconManager::geofencingEnabled() const {
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    return defaults.boolForKey(kGeoUserEnabledKey) && defaults.boolForKey(kGeoQrlEnabledKey);
}

// Resumes ranging within the same stay: unlike enterRegion, it leaves m_state and enteredNewRegion
// alone.
void BeaconManager::reenableRanging() {
    if (m_locationManager && m_beaconRegion) m_locationManager->startRangingBeaconsInRegion(m_beaconRegion);
}

void BeaconManager::logBeacon(const dev::Beacon& beacon) {
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    fnd::Value log = defaults.arrayForKey(kBeaconLogKey);
    // The log is read, copied, extended and written back whole; the first entry starts a new
    // array.
    log = log.isArray() ? log.mutableCopy() : fnd::Value::array();
    log.append(fnd::Value::dictionary({
        {"ts", fnd::Value(fnd::millisecondsSince1970())},
        {"beaconid", beaconIdOf(beacon)},
        {"beacontype", zoneTypeOf(beacon)},
        {"level", beacon.rssi},
    }));
    defaults.setObject(kBeaconLogKey, log);
    defaults.synchronize();
}

double BeaconManager::storeVisitDuration() const {
    fnd::Value entered = fnd::UserDefaults::standard().dateForKey(kEntryTimeKey);
    if (!entered.isDate()) return 0;
    return fnd::secondsSince1970() - entered.dateValue();
}

void BeaconManager::testMdn(const std::string& /*number*/) {}

// ---- Entry requests ----

void BeaconManager::sendEntryRequest(const std::string& storeId, const std::string& beaconType) {
    // Drops finished operations, so the list does not grow with each request.
    std::erase_if(serverRequests, [](const fnd::OperationRef& op) { return !op || op->isFinished(); });
    if (auto operation = WebServiceManager::sharedWebServiceManager().onEntry(storeId, beaconType))
        serverRequests.push_back(operation);
    makingServerRequest = true;
    entryRetryHeld_ = false;
    // Lets onEntryFailed tell whether the region was left while the request was under way.
    regionExitsAtRequest_ = regionExits_;
}

void BeaconManager::onEntryFailed() {
    // Only a request of ours counts (the QA entry screen sends its own).
    if (!makingServerRequest) return;
    makingServerRequest = false;
    // Keeps the ranging pass from repeating the request for the same beacon on each pass. A new
    // beacon, a new region entry or the next request lifts the hold.
    entryRetryHeld_ = true;
    // Still inside the region: back to choosing a store, so a newly chosen beacon asks again.
    if (regionExits_ == regionExitsAtRequest_) m_state = kStateInside;
}

void BeaconManager::storeEnter(const std::string& storeId, const std::string& beaconType) {
    if (!m_storeEntryResponse) {
        sendEntryRequest(storeId, beaconType);
    } else if (m_storeEntryResponse["store"]["storeid"].stringValue() == storeId &&
               storeVisitDuration() < kVisitResumeSeconds) {
        // Same store within the resume time: the held visit goes on without a new request. In the
        // background nothing is shown and the state stays inside, so a later pass comes here
        // again.
        if (dev::Application::sharedApplication().applicationState() == dev::ApplicationState::Active)
            inStoreViewControllerShow(nullptr);
        return;
    }
    // The ranging pass asks only in the inside state, so this keeps it from asking again until a
    // reply or a failure changes the state.
    m_state = kStateEntering;
}

// ---- Location-manager callbacks ----

void BeaconManager::locationManagerDidChangeAuthorizationStatus(dev::LocationManager&, dev::AuthorizationStatus status) {
    switch (status) {
        case dev::AuthorizationStatus::Restricted:
        case dev::AuthorizationStatus::Denied:
            m_state = kStateOutside;
            geoUserEnable(false);
            stopLocationServices();
            break;
        case dev::AuthorizationStatus::AuthorizedAlways:
            // The switch has to be on before initLocationServices reads it.
            geoUserEnable(true);
            initLocationServices();
            break;
        // Other statuses, when-in-use among them, leave the switches and the state as they are.
        default:
            break;
    }
}

void BeaconManager::locationManagerDidDetermineStateForRegion(dev::LocationManager&, dev::RegionState state,
                                                              const dev::BeaconRegionRef&) {
    // An answer that comes after an exit or a denial finds another state and is ignored;
    // enterRegion alone would accept it and start ranging.
    if (state == dev::RegionState::Inside && m_state == kStateMonitoring) enterRegion();
}

void BeaconManager::locationManagerDidEnterRegion(dev::LocationManager&, const dev::BeaconRegionRef&) { enterRegion(); }

void BeaconManager::locationManagerDidExitRegion(dev::LocationManager&, const dev::BeaconRegionRef&) {
    // Counted here and not in exitRegion, which the ranging pass also calls to change stores
    // without leaving the region.
    ++regionExits_;
    exitRegion();
}

void BeaconManager::locationManagerDidFailWithError(dev::LocationManager&, const fnd::ErrorRef&) {}

void BeaconManager::enterRegion() {
    // One arrival can be reported twice, as an entry and as the answer to the state request; the
    // second report must not restart the visit.
    if (m_state == kStateInside || m_state == kStateEntering || m_state == kStateInStore) return;
    dev::Application& application = dev::Application::sharedApplication();
    if (application.applicationState() != dev::ApplicationState::Active) {
        // Each handler ends its own task: a later entry's task may be the current one by then.
        std::weak_ptr<BeaconManager> weakSelf = weak_from_this();
        // Held through a pointer because the handler is built before the identifier exists and
        // reads it only when it runs.
        auto task = std::make_shared<dev::BackgroundTaskIdentifier>(dev::kBackgroundTaskInvalid);
        *task = application.beginBackgroundTaskWithExpirationHandler([weakSelf, task] {
            dev::Application::sharedApplication().endBackgroundTask(*task);
            if (auto self = weakSelf.lock(); self && self->m_backgroundTaskIdentifier == *task)
                self->m_backgroundTaskIdentifier = dev::kBackgroundTaskInvalid;
        });
        m_backgroundTaskIdentifier = *task;
    }
    m_state = kStateInside;
    if (m_locationManager && m_beaconRegion) m_locationManager->startRangingBeaconsInRegion(m_beaconRegion);
    // Tells the next ranging pass to take the first beacon's store as the current one, whatever id
    // is stored.
    enteredNewRegion = true;
    entryRetryHeld_ = false;
    if (showingGoodbyeAlert && goodbyeAlertView) goodbyeAlertView->dismissWithClickedButtonIndex(0, true);
}

// Ends the visit through storeExit, which clears the held reply, the last beacon and the stored
// store id. The ranging pass relies on this when it moves to another store.
void BeaconManager::exitRegion() {
    if (m_locationManager && m_beaconRegion) m_locationManager->stopRangingBeaconsInRegion(m_beaconRegion);
    storeExit();
    m_state = kStateOutside;
}

void BeaconManager::pauseRanging() {
    if (m_locationManager && m_beaconRegion) m_locationManager->stopRangingBeaconsInRegion(m_beaconRegion);
    std::weak_ptr<BeaconManager> weakSelf = weak_from_this();
    // If the count is 4 here and 5 when the timer fires, this stay is over and the timer does
    // nothing; a later entry has started ranging by itself.
    unsigned exitsAtPause = regionExits_;
    fnd::RunLoop::main().postAfter(kRangingPauseSeconds, [weakSelf, exitsAtPause] {
        auto self = weakSelf.lock();
        if (!self || self->regionExits_ != exitsAtPause || !self->geofencingEnabled()) return;
        dev::AuthorizationStatus status = dev::LocationManager::authorizationStatus();
        if (status != dev::AuthorizationStatus::AuthorizedAlways && status != dev::AuthorizationStatus::AuthorizedWhenInUse)
            return;
        self->reenableRanging();
    });
}

void BeaconManager::locationManagerDidRangeBeaconsInRegion(dev::LocationManager&, const std::vector<dev::Beacon>& beacons,
                                                           const dev::BeaconRegionRef&) {
    if (beacons.empty()) return;
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();

    const dev::Beacon* chosen = nullptr;
    for (const dev::Beacon& beacon : beacons) {
        const long major = beacon.major;
        const int zoneType = zoneTypeOf(beacon);
        // Read again for each beacon, because a store change further down resets the stored id.
        // With 120 stored, major 120 continues the visit, while 135 ends it and asks to enter
        // store 135.
        lastStoreId = defaults.integerForKey(kLastStoreIdKey);
        if (lastStoreId == 0) lastStoreId = major;
        if (enteredNewRegion) {
            enteredNewRegion = false;
            lastStoreId = major;
        }
        if (major != lastStoreId) {
            // Another store's beacon: end this visit and enter that store.
            inStoreViewControllerRemove();
            if (showingGoodbyeAlert && goodbyeAlertView) goodbyeAlertView->dismissWithClickedButtonIndex(0, true);
            if (!makingServerRequest) {
                // Has to be set before exitRegion: storeExit reads it to suppress the goodbye and
                // then clears it.
                hideGoodbyeAlert = true;
                exitRegion();
                // Still inside the region: the new visit's zones are followed too.
                reenableRanging();
                // Asked directly, not through storeEnter. exitRegion has left the state outside,
                // so the check at the end of this pass does not send a second request.
                sendEntryRequest(fnd::format("%ld", major), fnd::format("%i", zoneType));
            }
        }
        // Comes after the store change, since storeExit has just written 0 to this same key.
        lastStoreId = major;
        defaults.setObject(kLastStoreIdKey, fnd::Value(lastStoreId));
        defaults.synchronize();

        if (m_storeEntryResponse && !passesZoneTest(m_storeEntryResponse, zoneType, beaconIdOf(beacon))) return;
        // Signal strengths are negative; 0 means there was no reading, so the loop moves on to the
        // next beacon.
        if (beacon.rssi < 0) {
            chosen = &beacon;
            break;
        }
    }
    if (!chosen) return;

    const int zoneType = zoneTypeOf(*chosen);
    const int beaconId = beaconIdOf(*chosen);
    // Told on each pass that chooses a beacon, not just for a new one.
    if (m_isvc) m_isvc->beaconTypeDetected(zoneType);

    // Among several beacons, a new one must differ from the second in the list by at least 4, so
    // near-equal signals do not make the zone flicker: -60 against -63 is not enough, -60 against
    // -65 is.
    const bool isNew = beaconId != m_lastBeacon &&
                       (beacons.size() < 2 || std::labs(chosen->rssi - beacons[1].rssi) >= 4);
    if (isNew) {
        m_lastBeacon = beaconId;
        // Zone type 0 is remembered as the last beacon but is neither announced nor logged, and
        // ranging goes on without a pause.
        if (zoneType != 0) {
            // Set before the notification is posted, so observers that read it find the new zone.
            gInStoreBeaconType = zoneType;
            fnd::NotificationCenter::defaultCenter().post(kInStoreFoundNewBeacon,
                                                          fnd::Value::dictionary({{"beaconType", zoneType}}));
            pauseRanging();
            fnd::Value last = defaults.arrayForKey(kBeaconLogKey).lastObject();
            // The same beacon is not logged twice in a row, even when m_lastBeacon was reset in
            // between.
            if (!last || last["beaconid"].integerValue() != beaconId) logBeacon(*chosen);
        }
    }
    // After a failed entry, passes that keep seeing beacon 5 stay quiet, while a newly chosen
    // beacon 6 asks again.
    if (m_state == kStateInside && !makingServerRequest && (!entryRetryHeld_ || isNew))
        storeEnter(fnd::format("%i", chosen->major), fnd::format("%i", zoneType));
}
