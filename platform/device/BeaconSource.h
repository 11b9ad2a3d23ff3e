// The beacons around the simulated phone, driven by a script (a test or the demo).
//
// Beacons in range decide whether the phone is inside a region: a region is inside while a beacon
// it contains is in range. Putting beacons in range or taking them out reports the entry or exit
// to every manager monitoring a region whose state changed; a ranging pass hands each ranging
// manager the beacons of its region. Everything reaches the managers on the main thread (at once
// when called there), and only under the authorisation rules of LocationManager.
#pragma once

#include "platform/device/BeaconRegion.h"
#include "platform/device/LocationManager.h"

#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace dev {

class BeaconSource {
public:
    static BeaconSource& shared();

    // A beacon with the UUID, major and minor of one already in range replaces it in place (its
    // rssi or proximity changed); a new one goes last.
    void putInRange(const Beacon& beacon);
    void putInRange(const std::vector<Beacon>& beacons);
    void takeOutOfRange(const Beacon& beacon);   // matched by UUID, major and minor
    void takeAllOutOfRange();
    // The whole set at once, in this order.
    void setBeaconsInRange(std::vector<Beacon> beacons);
    std::vector<Beacon> beaconsInRange() const;
    RegionState stateOfRegion(const BeaconRegion& region) const;

    // One ranging pass over the beacons in range, or over exactly `beacons`: every ranged region
    // gets those it contains, in order (none is a pass too).
    void deliverRangingPass();
    void deliverRangingPass(const std::vector<Beacon>& beacons);

    // The radio reports an entry to (exit from) every monitored region of this UUID, whatever is
    // in range; a region that does not notify on entry (exit) hears nothing.
    void enterRegion(std::string_view uuid);
    void exitRegion(std::string_view uuid);
    // The radio fails for the regions of this UUID.
    void failRanging(std::string_view uuid, long code = kLocationErrorRangingFailure);
    void failMonitoring(std::string_view uuid, long code = kLocationErrorRegionMonitoringFailure);
    // The user lights the screen: regions that ask for it hear their state.
    void displayTurnedOn();

    void reset();

private:
    template <class F>
    static void eachMonitored(F visit);
    static void announce(LocationManager& manager, const BeaconRegionRef& region, RegionState state);
    void reportTransitions();
    static void forceTransition(std::string_view uuid, RegionState state);

    mutable std::mutex mutex_;
    std::vector<Beacon> inRange_;
};

}  // namespace dev
