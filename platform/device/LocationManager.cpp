/*
 * Location state is split in two: process-wide switches, status and pending prompt in gSystem,
 * with a registry of live managers, both under gMutex; and each manager's own region lists, which
 * take no lock. A manager's answers go through later(), which posts a task that rechecks the
 * manager and its lists when it runs. The system side changes gSystem first and, when the status
 * really changed, broadcasts it to the registered managers. Delegates are called with gMutex
 * released, so a callback can call back into the manager or the services.
 */
#include "platform/device/LocationManager.h"

#include "platform/device/BeaconSource.h"
#include "platform/device/Device.h"
#include "platform/device/MainThread.h"

#include <algorithm>
#include <mutex>

namespace dev {

const char* const kLocationErrorDomain = "kCLErrorDomain";

namespace {

struct System {
    AuthorizationStatus status = AuthorizationStatus::NotDetermined;
    bool servicesEnabled = true;
    bool monitoringAvailable = true;
    bool rangingAvailable = true;
    // Holds one prompt at most: a request made while another waits is dropped, not queued.
    std::optional<LocationServices::Request> pending;
};

std::mutex gMutex;
System gSystem;
// Raw pointers, entered by the constructor and taken out by the destructor, both under gMutex. A
// manager may sit here while its last reference is already gone, so use all() to reach them.
std::vector<LocationManager*> gManagers;

// gMutex is not recursive: `f` must not call anything that locks it again, such as
// authorizationStatus() or another withSystem().
template <class F>
auto withSystem(F f) {
    std::lock_guard lock(gMutex);
    return f(gSystem);
}

template <class List>
void eraseIdentifier(List& list, const std::string& identifier) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const auto& e) {
                                  // Serves both list shapes: ranged_ holds the region pointers
                                  // themselves, monitored_ holds structs with the region inside.
                                  if constexpr (std::is_same_v<std::decay_t<decltype(e)>, BeaconRegionRef>)
                                      return e->identifier == identifier;
                                  else
                                      return e.region->identifier == identifier;
                              }),
               list.end());
}

}  // namespace

LocationManager::LocationManager() {
    std::lock_guard lock(gMutex);
    gManagers.push_back(this);
}

LocationManager::~LocationManager() {
    std::lock_guard lock(gMutex);
    gManagers.erase(std::remove(gManagers.begin(), gManagers.end(), this), gManagers.end());
}

std::vector<std::shared_ptr<LocationManager>> LocationManager::all() {
    std::lock_guard lock(gMutex);
    std::vector<std::shared_ptr<LocationManager>> out;
    // A manager not owned by a shared_ptr, or already being destroyed, gives an empty lock() and
    // is skipped. The reference stored in `out` outlasts `held`, so no manager's last reference
    // drops in this loop, where its destructor would wait for gMutex for ever.
    for (LocationManager* m : gManagers)
        if (auto held = m->weak_from_this().lock()) out.push_back(std::static_pointer_cast<LocationManager>(held));
    return out;
}

bool LocationManager::monitoringAllowed() {
    return withSystem([](const System& s) {
        return s.servicesEnabled && s.monitoringAvailable && s.status == AuthorizationStatus::AuthorizedAlways;
    });
}

// Differs from monitoringAllowed() in the status it accepts: with AuthorizedWhenInUse and all
// switches on, ranging is allowed and monitoring is not.
bool LocationManager::rangingAllowed() {
    return withSystem([](const System& s) {
        return s.servicesEnabled && s.rangingAvailable &&
               (s.status == AuthorizationStatus::AuthorizedAlways || s.status == AuthorizationStatus::AuthorizedWhenInUse);
    });
}

void LocationManager::withDelegate(const std::function<void(LocationManagerDelegate&)>& call) {
    // Held for the call, in case the callback releases its own delegate.
    if (auto d = delegate_.lock()) call(*d);
}

// The task holds the manager weakly, so a waiting answer neither keeps it alive nor runs after it
// is gone. In a constructor weak_from_this() is still empty, and the call would be lost.
void LocationManager::later(std::function<void(LocationManager&)> call) {
    std::weak_ptr<fnd::Object> weak = weak_from_this();
    detail::answerLater([weak, call = std::move(call)] {
        if (auto held = weak.lock()) call(static_cast<LocationManager&>(*held));
    });
}

BeaconRegionRef LocationManager::monitoredRegion(const std::string& identifier) const {
    for (const auto& m : monitored_)
        if (m.region->identifier == identifier) return m.region;
    return nullptr;
}

bool LocationManager::isRanging(const std::string& identifier) const {
    return std::any_of(ranged_.begin(), ranged_.end(), [&](const auto& r) { return r->identifier == identifier; });
}

void LocationManager::setDelegate(const std::shared_ptr<LocationManagerDelegate>& delegate) {
    delegate_ = delegate;
    later([](LocationManager& m) {
        // Both status and delegate are read when the task runs. If the status goes from
        // NotDetermined to Denied before that turn, the report says Denied; if the delegate is
        // replaced, the newer one gets it.
        AuthorizationStatus status = authorizationStatus();
        m.withDelegate([&](LocationManagerDelegate& d) { d.locationManagerDidChangeAuthorizationStatus(m, status); });
    });
}

AuthorizationStatus LocationManager::authorizationStatus() {
    return withSystem([](const System& s) { return s.status; });
}
bool LocationManager::locationServicesEnabled() {
    return withSystem([](const System& s) { return s.servicesEnabled; });
}
bool LocationManager::isMonitoringAvailable() {
    return withSystem([](const System& s) { return s.monitoringAvailable; });
}
bool LocationManager::isRangingAvailable() {
    return withSystem([](const System& s) { return s.rangingAvailable; });
}

void LocationManager::requestAlwaysAuthorization() {
    if (!Device::capabilities().locationAuthorizationRequests) return;
    withSystem([](System& s) {
        // The first request wins: Always followed by WhenInUse leaves Always pending. Once the
        // status is determined, a request has no effect and brings no callback.
        if (s.status == AuthorizationStatus::NotDetermined && !s.pending) s.pending = LocationServices::Request::Always;
        return 0;
    });
}

void LocationManager::requestWhenInUseAuthorization() {
    if (!Device::capabilities().locationAuthorizationRequests) return;
    withSystem([](System& s) {
        if (s.status == AuthorizationStatus::NotDetermined && !s.pending) s.pending = LocationServices::Request::WhenInUse;
        return 0;
    });
}

void LocationManager::startMonitoringForRegion(const BeaconRegionRef& region) {
    if (!region) return;
    auto copy = std::make_shared<BeaconRegion>(*region);
    // Authorisation is not checked here, so a region can be started before the user has answered
    // the prompt. A failed start returns before the erase below, leaving an earlier region with
    // the same identifier in place.
    if (!isMonitoringAvailable() || !copy->isValid()) {
        later([copy](LocationManager& m) {
            auto error = fnd::makeError(kLocationErrorDomain, kLocationErrorRegionMonitoringFailure,
                                        "Region monitoring is not available for this region.");
            m.withDelegate([&](LocationManagerDelegate& d) { d.locationManagerMonitoringDidFailForRegionWithError(m, copy, error); });
        });
        return;
    }
    eraseIdentifier(monitored_, copy->identifier);
    // Starts from the state seen now, so later changes are measured against it. A replaced region
    // moves to the end of the list and loses its old state.
    monitored_.push_back({copy, BeaconSource::shared().stateOfRegion(*copy)});
}

void LocationManager::stopMonitoringForRegion(const BeaconRegionRef& region) {
    if (region) eraseIdentifier(monitored_, region->identifier);
}

void LocationManager::requestStateForRegion(const BeaconRegionRef& region) {
    if (!region) return;
    // Only the identifier travels with the task. A region stopped before it runs gets no answer,
    // and one replaced meanwhile is answered for its replacement.
    std::string identifier = region->identifier;
    later([identifier](LocationManager& m) {
        BeaconRegionRef mine = m.monitoredRegion(identifier);
        if (!mine || !monitoringAllowed()) return;
        RegionState state = BeaconSource::shared().stateOfRegion(*mine);
        m.withDelegate([&](LocationManagerDelegate& d) { d.locationManagerDidDetermineStateForRegion(m, state, mine); });
    });
}

void LocationManager::startRangingBeaconsInRegion(const BeaconRegionRef& region) {
    if (!region) return;
    auto copy = std::make_shared<BeaconRegion>(*region);
    // As with monitoring, missing authorisation is no failure here; the region is kept in ranged_.
    if (!isRangingAvailable() || !copy->isValid()) {
        later([copy](LocationManager& m) {
            auto error = fnd::makeError(kLocationErrorDomain, kLocationErrorRangingUnavailable,
                                        "Beacon ranging is not available.");
            m.withDelegate([&](LocationManagerDelegate& d) { d.locationManagerRangingBeaconsDidFailForRegionWithError(m, copy, error); });
        });
        return;
    }
    eraseIdentifier(ranged_, copy->identifier);
    ranged_.push_back(copy);
}

void LocationManager::stopRangingBeaconsInRegion(const BeaconRegionRef& region) {
    if (region) eraseIdentifier(ranged_, region->identifier);
}

// The vector is a copy, but its entries point to the manager's own region objects.
std::vector<BeaconRegionRef> LocationManager::monitoredRegions() const {
    std::vector<BeaconRegionRef> out;
    for (const auto& m : monitored_) out.push_back(m.region);
    return out;
}

std::vector<BeaconRegionRef> LocationManager::rangedRegions() const { return ranged_; }

// --- The system side ---

void LocationServices::broadcastAuthorization() {
    detail::deliverOnMain([] {
        // Read when the task runs, which for a call from another thread is later than the change
        // that caused it.
        AuthorizationStatus status = LocationManager::authorizationStatus();
        for (const auto& m : LocationManager::all())
            m->withDelegate([&](LocationManagerDelegate& d) { d.locationManagerDidChangeAuthorizationStatus(*m, status); });
    });
}

std::optional<LocationServices::Request> LocationServices::pendingAuthorizationRequest() {
    return withSystem([](const System& s) { return s.pending; });
}

bool LocationServices::answerAuthorizationRequest(AuthorizationStatus status) {
    // The outcome is 0 for no prompt, 1 for an answer equal to the current status, 2 for a change.
    // With a prompt up and NotDetermined, answering Denied gives 2: a broadcast, and true.
    int outcome = withSystem([&](System& s) {
        if (!s.pending) return 0;
        s.pending.reset();
        bool changed = s.status != status;
        s.status = status;
        return changed ? 2 : 1;
    });
    // Must stay outside withSystem(): the broadcast reads the status and the registry, and both
    // lock gMutex.
    if (outcome == 2) broadcastAuthorization();
    return outcome != 0;
}

void LocationServices::setAuthorizationStatus(AuthorizationStatus status) {
    bool changed = withSystem([&](System& s) {
        // A determined status makes the waiting prompt pointless, so it is withdrawn; going back
        // to NotDetermined leaves it up.
        if (status != AuthorizationStatus::NotDetermined) s.pending.reset();
        bool c = s.status != status;
        s.status = status;
        return c;
    });
    if (changed) broadcastAuthorization();
}

// No delegate is told of the switch; it shows when the allowed checks next read it.
void LocationServices::setLocationServicesEnabled(bool enabled) {
    withSystem([&](System& s) { return s.servicesEnabled = enabled; });
}
void LocationServices::setMonitoringAvailable(bool available) {
    withSystem([&](System& s) { return s.monitoringAvailable = available; });
}
void LocationServices::setRangingAvailable(bool available) {
    withSystem([&](System& s) { return s.rangingAvailable = available; });
}
// Drops a pending prompt too, but broadcasts nothing and leaves the managers with their regions.
void LocationServices::reset() {
    withSystem([](System& s) {
        s = System{};
        return 0;
    });
}

}  // namespace dev
