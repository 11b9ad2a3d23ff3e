/*
 * Keeps the set of beacons in range and turns changes to it, or scripted events, into delegate
 * calls on the location managers. A change to the set is made under mutex_, then reportTransitions
 * goes to the main thread, works out each monitored region's state again and announces those that
 * differ from the state recorded in the manager's entry. Forced transitions, failures and explicit
 * ranging passes skip the set and pick regions directly. Delegates may start or stop regions while
 * they are called, so the loops look a region up again before using it.
 */
#include "platform/device/BeaconSource.h"

#include "platform/device/MainThread.h"

#include <algorithm>

namespace dev {

namespace {

bool sameBeacon(const Beacon& a, const Beacon& b) {
    return canonicalUuid(a.proximityUUID) == canonicalUuid(b.proximityUUID) && a.major == b.major &&
           a.minor == b.minor;
}

// Copies the identifiers, so eachMonitored can walk them whatever a callback does to the manager's
// entries.
std::vector<std::string> identifiersOf(const std::vector<BeaconRegionRef>& regions) {
    std::vector<std::string> ids;
    for (const auto& r : regions) ids.push_back(r->identifier);
    return ids;
}

}  // namespace

BeaconSource& BeaconSource::shared() {
    static BeaconSource source;
    return source;
}

void BeaconSource::putInRange(const Beacon& beacon) { putInRange(std::vector<Beacon>{beacon}); }

void BeaconSource::putInRange(const std::vector<Beacon>& beacons) {
    {
        // The inner scope releases the lock before reportTransitions. On the main thread that call
        // runs at once and locks mutex_ again in stateOfRegion, and std::mutex is not recursive,
        // so holding it would deadlock.
        std::lock_guard lock(mutex_);
        for (const Beacon& b : beacons) {
            auto it = std::find_if(inRange_.begin(), inRange_.end(), [&](const Beacon& e) { return sameBeacon(e, b); });
            if (it != inRange_.end()) *it = b;
            else inRange_.push_back(b);
        }
    }
    reportTransitions();
}

void BeaconSource::takeOutOfRange(const Beacon& beacon) {
    {
        std::lock_guard lock(mutex_);
        // Removes every match, not just the first, because setBeaconsInRange stores its list
        // without merging duplicates.
        inRange_.erase(std::remove_if(inRange_.begin(), inRange_.end(), [&](const Beacon& e) { return sameBeacon(e, beacon); }),
                       inRange_.end());
    }
    reportTransitions();
}

void BeaconSource::takeAllOutOfRange() { setBeaconsInRange({}); }

// States are compared only after the whole swap. Replacing one beacon of a region with another of
// the same region leaves it Inside and reports nothing.
void BeaconSource::setBeaconsInRange(std::vector<Beacon> beacons) {
    {
        std::lock_guard lock(mutex_);
        inRange_ = std::move(beacons);
    }
    reportTransitions();
}

std::vector<Beacon> BeaconSource::beaconsInRange() const {
    std::lock_guard lock(mutex_);
    return inRange_;
}

RegionState BeaconSource::stateOfRegion(const BeaconRegion& region) const {
    std::lock_guard lock(mutex_);
    // One matching beacon is enough: with two of a region's beacons in range, taking one out keeps
    // it Inside. An empty set gives Outside, and Unknown is never returned.
    bool inside = std::any_of(inRange_.begin(), inRange_.end(), [&](const Beacon& b) { return region.containsBeacon(b); });
    return inside ? RegionState::Inside : RegionState::Outside;
}

// The entry passed to visit is a reference into monitored_, so visit must not rely on it after a
// callback that could change that container.
template <class F>
void BeaconSource::eachMonitored(F visit) {
    for (const auto& m : LocationManager::all()) {
        for (const std::string& id : identifiersOf(m->monitoredRegions())) {
            // An earlier callback may have stopped this region.
            auto entry = std::find_if(m->monitored_.begin(), m->monitored_.end(),
                                      [&](const auto& e) { return e.region->identifier == id; });
            if (entry != m->monitored_.end()) visit(*m, *entry);
        }
    }
}

void BeaconSource::announce(LocationManager& m, const BeaconRegionRef& region, RegionState state) {
    // Both callers have already recorded the new state, so a change dropped here is not announced
    // later when monitoring becomes allowed.
    if (!LocationManager::monitoringAllowed()) return;
    if (state == RegionState::Inside && region->notifyOnEntry)
        m.withDelegate([&](LocationManagerDelegate& d) { d.locationManagerDidEnterRegion(m, region); });
    else if (state == RegionState::Outside && region->notifyOnExit)
        m.withDelegate([&](LocationManagerDelegate& d) { d.locationManagerDidExitRegion(m, region); });
}

void BeaconSource::reportTransitions() {
    detail::deliverOnMain([this] {
        eachMonitored([this](LocationManager& m, LocationManager::Monitored& entry) {
            // The state is taken when this runs, not when the set changed. If a beacon comes and
            // goes before queued work reaches the main thread, a region recorded as Outside
            // reports nothing.
            RegionState now = stateOfRegion(*entry.region);
            if (now == entry.state) return;
            // Recorded before announcing, because the delegate may change the set and re-enter
            // this function, which must then see the new state. The copied reference below keeps
            // the region alive if the delegate stops monitoring it.
            entry.state = now;
            announce(m, BeaconRegionRef(entry.region), now);
        });
    });
}

// Announces even when the recorded state is already the same, and leaves inRange_ alone. After a
// forced entry with no matching beacon, the next change to the set finds Outside and reports an
// exit.
void BeaconSource::forceTransition(std::string_view uuid, RegionState state) {
    std::string canonical = canonicalUuid(uuid).value_or("");
    detail::deliverOnMain([canonical, state] {
        eachMonitored([&](LocationManager& m, LocationManager::Monitored& entry) {
            if (entry.region->proximityUUID != canonical) return;
            entry.state = state;
            announce(m, BeaconRegionRef(entry.region), state);
        });
    });
}

void BeaconSource::enterRegion(std::string_view uuid) { forceTransition(uuid, RegionState::Inside); }
void BeaconSource::exitRegion(std::string_view uuid) { forceTransition(uuid, RegionState::Outside); }

// Takes a copy of the set under the lock and delivers without it, so delegates may call back into
// this source.
void BeaconSource::deliverRangingPass() { deliverRangingPass(beaconsInRange()); }

void BeaconSource::deliverRangingPass(const std::vector<Beacon>& beacons) {
    // The list is captured by value because the work may run after the caller's vector is gone.
    detail::deliverOnMain([beacons] {
        for (const auto& m : LocationManager::all()) {
            for (const BeaconRegionRef& region : m->rangedRegions()) {
                // A callback of this pass may have stopped ranging a later region.
                if (!m->isRanging(region->identifier) || !LocationManager::rangingAllowed()) continue;
                std::vector<Beacon> seen;
                std::copy_if(beacons.begin(), beacons.end(), std::back_inserter(seen),
                             [&](const Beacon& b) { return region->containsBeacon(b); });
                m->withDelegate([&](LocationManagerDelegate& d) { d.locationManagerDidRangeBeaconsInRegion(*m, seen, region); });
            }
        }
    });
}

void BeaconSource::failRanging(std::string_view uuid, long code) {
    std::string canonical = canonicalUuid(uuid).value_or("");
    detail::deliverOnMain([canonical, code] {
        for (const auto& m : LocationManager::all()) {
            for (const BeaconRegionRef& region : m->rangedRegions()) {
                if (region->proximityUUID != canonical || !m->isRanging(region->identifier)) continue;
                auto error = fnd::makeError(kLocationErrorDomain, code, "Beacon ranging failed.");
                m->withDelegate([&](LocationManagerDelegate& d) { d.locationManagerRangingBeaconsDidFailForRegionWithError(*m, region, error); });
            }
        }
    });
}

void BeaconSource::failMonitoring(std::string_view uuid, long code) {
    std::string canonical = canonicalUuid(uuid).value_or("");
    // Only reports the error: the region stays monitored and its recorded state is kept, so later
    // transitions compare against it as before.
    detail::deliverOnMain([canonical, code] {
        for (const auto& m : LocationManager::all()) {
            for (const BeaconRegionRef& region : m->monitoredRegions()) {
                if (region->proximityUUID != canonical || !m->monitoredRegion(region->identifier)) continue;
                auto error = fnd::makeError(kLocationErrorDomain, code, "Region monitoring failed.");
                m->withDelegate([&](LocationManagerDelegate& d) { d.locationManagerMonitoringDidFailForRegionWithError(*m, region, error); });
            }
        }
    });
}

void BeaconSource::displayTurnedOn() {
    detail::deliverOnMain([this] {
        for (const auto& m : LocationManager::all()) {
            for (const BeaconRegionRef& region : m->monitoredRegions()) {
                if (!region->notifyEntryStateOnDisplay || !m->monitoredRegion(region->identifier) ||
                    !LocationManager::monitoringAllowed())
                    continue;
                // Worked out from the beacons in range, not from the recorded state, so an entry
                // forced by enterRegion does not show here.
                RegionState state = stateOfRegion(*region);
                m->withDelegate([&](LocationManagerDelegate& d) { d.locationManagerDidDetermineStateForRegion(*m, state, region); });
            }
        }
    });
}

// Unlike takeAllOutOfRange, this reports nothing and leaves the managers' recorded states as they
// are. A region still recorded as Inside gets its exit at the next reportTransitions.
void BeaconSource::reset() {
    std::lock_guard lock(mutex_);
    inRange_.clear();
}

}  // namespace dev
