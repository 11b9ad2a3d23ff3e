// The location manager: authorisation, beacon-region monitoring and beacon ranging.
//
// Managers live on the main thread and are held by std::shared_ptr (a manager not held that way
// hears nothing). Every delegate callback runs on the main thread: answers to the manager's own
// calls (the state of a region, a failure to start) come on a later turn, and events of the
// outside world (LocationServices, BeaconSource) reach each manager they concern at once when they
// happen on the main thread. Setting a delegate makes the manager report the current authorisation
// on the next turn, as the platform does when a manager starts.
//
// Region events and states are reported only while location services are on and the application
// is authorised always; ranging also while it is authorised when in use.
#pragma once

#include "platform/device/BeaconRegion.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dev {

enum class AuthorizationStatus {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    AuthorizedAlways = 3,
    AuthorizedWhenInUse = 4,
};

// Errors in domain kLocationErrorDomain.
extern const char* const kLocationErrorDomain;   // "kCLErrorDomain"
enum : long {
    kLocationErrorDenied = 1,
    kLocationErrorRegionMonitoringFailure = 5,
    kLocationErrorRangingUnavailable = 16,
    kLocationErrorRangingFailure = 17,
};

class LocationManager;

class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    virtual void locationManagerDidChangeAuthorizationStatus(LocationManager&, AuthorizationStatus) {}
    virtual void locationManagerDidDetermineStateForRegion(LocationManager&, RegionState, const BeaconRegionRef&) {}
    virtual void locationManagerDidEnterRegion(LocationManager&, const BeaconRegionRef&) {}
    virtual void locationManagerDidExitRegion(LocationManager&, const BeaconRegionRef&) {}
    // The beacons of the region in range, in the order the radio reports them (possibly none).
    virtual void locationManagerDidRangeBeaconsInRegion(LocationManager&, const std::vector<Beacon>&,
                                                        const BeaconRegionRef&) {}
    virtual void locationManagerRangingBeaconsDidFailForRegionWithError(LocationManager&, const BeaconRegionRef&,
                                                                        const fnd::ErrorRef&) {}
    virtual void locationManagerMonitoringDidFailForRegionWithError(LocationManager&, const BeaconRegionRef&,
                                                                    const fnd::ErrorRef&) {}
    virtual void locationManagerDidFailWithError(LocationManager&, const fnd::ErrorRef&) {}
};

class LocationManager : public fnd::Object {
public:
    LocationManager();
    ~LocationManager() override;
    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

    // The delegate is held weakly.
    void setDelegate(const std::shared_ptr<LocationManagerDelegate>& delegate);
    std::shared_ptr<LocationManagerDelegate> delegate() const { return delegate_.lock(); }

    static AuthorizationStatus authorizationStatus();
    static bool locationServicesEnabled();
    static bool isMonitoringAvailable();   // for beacon regions
    static bool isRangingAvailable();

    // Asks the user once, while the status is not determined; LocationServices answers. Does
    // nothing on a system without authorisation requests.
    void requestAlwaysAuthorization();
    void requestWhenInUseAuthorization();

    // Regions are kept as copies and identified by their identifier: starting a region with the
    // identifier of one already started replaces it.
    void startMonitoringForRegion(const BeaconRegionRef& region);
    void stopMonitoringForRegion(const BeaconRegionRef& region);
    void requestStateForRegion(const BeaconRegionRef& region);
    void startRangingBeaconsInRegion(const BeaconRegionRef& region);
    void stopRangingBeaconsInRegion(const BeaconRegionRef& region);
    std::vector<BeaconRegionRef> monitoredRegions() const;
    std::vector<BeaconRegionRef> rangedRegions() const;

private:
    friend class LocationServices;
    friend class BeaconSource;
    struct Monitored {
        BeaconRegionRef region;
        RegionState state;   // last state the radio saw, so only changes are reported
    };

    // Every live manager, held strongly for the duration of a delivery.
    static std::vector<std::shared_ptr<LocationManager>> all();
    static bool monitoringAllowed();
    static bool rangingAllowed();
    void withDelegate(const std::function<void(LocationManagerDelegate&)>& call);
    void later(std::function<void(LocationManager&)> call);
    BeaconRegionRef monitoredRegion(const std::string& identifier) const;
    bool isRanging(const std::string& identifier) const;

    std::weak_ptr<LocationManagerDelegate> delegate_;
    std::vector<Monitored> monitored_;
    std::vector<BeaconRegionRef> ranged_;
};
using LocationManagerRef = std::shared_ptr<LocationManager>;

// The system side of location: the user's authorisation answers and switches. Test set-up and
// events; an authorisation change reaches every manager's delegate.
class LocationServices {
public:
    enum class Request { Always, WhenInUse };
    // The authorisation prompt on screen, if any.
    static std::optional<Request> pendingAuthorizationRequest();
    // The user answers the prompt: the status becomes `status` (AuthorizedAlways,
    // AuthorizedWhenInUse or Denied) and every delegate hears it. False, and nothing, without one.
    static bool answerAuthorizationRequest(AuthorizationStatus status);
    // The user changes the application's location access in the settings.
    static void setAuthorizationStatus(AuthorizationStatus status);
    static void setLocationServicesEnabled(bool enabled);
    static void setMonitoringAvailable(bool available);
    static void setRangingAvailable(bool available);
    // Back to a fresh install: not determined, services on, monitoring and ranging available.
    static void reset();

private:
    // The delegates of every manager hear the status now in force.
    static void broadcastAuthorization();
};

}  // namespace dev
