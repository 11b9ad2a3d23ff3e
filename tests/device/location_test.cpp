/*
 * Drives LocationManager through simulated beacons and authorisation changes and checks the exact
 * callbacks its delegate receives. BeaconSource plays the radio and LocationServices plays the
 * system settings; what they cause reaches a Recorder, which turns each callback into a line of
 * text. A test acts, calls settle() where a report comes on a later run-loop turn, then compares
 * take() with the expected lines, so the order of callbacks is checked as well as their content.
 * Device, LocationServices and BeaconSource hold state shared by the whole process, which is why
 * SetUp resets them before it creates a manager.
 */
#include "tests/support/TestEnvironment.h"

#include "platform/device/BeaconSource.h"
#include "platform/device/Device.h"
#include "platform/device/LocationManager.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dev;

// The well-formed regions in these tests carry this UUID. Beacons with kOtherUuid therefore match
// no region and must stay unheard.
const char* const kStoreUuid = "5a4bcfce-174e-4bac-a814-092e77f6b7e5";
const char* const kOtherUuid = "E2C56DB5-DFFB-48D2-B060-D0F5A71096E0";

// Writes every callback as one line, so a test compares the whole conversation at once.
class Recorder : public LocationManagerDelegate {
public:
    std::vector<std::string> events;
    // Optional hook called from inside the ranging callback, so a test can change the manager
    // while a pass is still being delivered.
    std::function<void(LocationManager&, const std::vector<Beacon>&, const BeaconRegionRef&)> onRange;

    void locationManagerDidChangeAuthorizationStatus(LocationManager&, AuthorizationStatus s) override {
        // Statuses are recorded as their enum numbers: Denied reads "auth 2" and AuthorizedAlways
        // reads "auth 3".
        events.push_back("auth " + std::to_string(static_cast<int>(s)));
    }
    void locationManagerDidDetermineStateForRegion(LocationManager&, RegionState s, const BeaconRegionRef& r) override {
        events.push_back("state " + std::to_string(static_cast<int>(s)) + " " + r->identifier);
    }
    void locationManagerDidEnterRegion(LocationManager&, const BeaconRegionRef& r) override {
        events.push_back("enter " + r->identifier);
    }
    void locationManagerDidExitRegion(LocationManager&, const BeaconRegionRef& r) override {
        events.push_back("exit " + r->identifier);
    }
    void locationManagerDidRangeBeaconsInRegion(LocationManager& m, const std::vector<Beacon>& beacons,
                                                const BeaconRegionRef& r) override {
        std::string line = "range " + r->identifier + ":";
        // Beacons are written as major/minor@rssi in decimal and in delivery order, so minor
        // 0x0503 at -58 reads "12/1283@-58". An empty pass leaves just "range QRLStore:", which
        // tells it apart from no callback at all.
        for (const Beacon& b : beacons)
            line += " " + std::to_string(b.major) + "/" + std::to_string(b.minor) + "@" + std::to_string(b.rssi);
        events.push_back(line);
        // The line is recorded before the hook runs, so events the hook causes come after it.
        if (onRange) onRange(m, beacons, r);
    }
    void locationManagerRangingBeaconsDidFailForRegionWithError(LocationManager&, const BeaconRegionRef& r,
                                                                const fnd::ErrorRef& e) override {
        events.push_back("rangingFailed " + r->identifier + " " + std::to_string(e->code));
    }
    void locationManagerMonitoringDidFailForRegionWithError(LocationManager&, const BeaconRegionRef& r,
                                                            const fnd::ErrorRef& e) override {
        events.push_back("monitoringFailed " + r->identifier + " " + std::to_string(e->code));
    }
};

class LocationTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The resets come before the manager is made, because a new manager reports the status in
        // force and would otherwise pick up what the previous test left.
        Device::reset();
        LocationServices::reset();
        BeaconSource::shared().reset();
        manager = std::make_shared<LocationManager>();
        recorder = std::make_shared<Recorder>();
        manager->setDelegate(recorder);
        // Runs pending work so that the first status report is already recorded when the test body
        // starts. Tests that don't check it drop it with take().
        settle();
    }
    static void settle() { fnd::RunLoop::main().runPending(); }
    // Hands over the recorded lines and leaves the list empty, so each comparison covers only what
    // happened since the last take().
    std::vector<std::string> take() { return std::exchange(recorder->events, {}); }

    // Makes a new object on each call, with the same UUID and identifier and no major, so it
    // covers store beacons of every major.
    static BeaconRegionRef storeRegion() { return std::make_shared<BeaconRegion>(kStoreUuid, "QRLStore"); }
    static Beacon beacon(int major, int minor, long rssi, const char* uuid = kStoreUuid) {
        return Beacon{uuid, major, minor, rssi, Proximity::Near, 1.5};
    }

    std::shared_ptr<LocationManager> manager;
    std::shared_ptr<Recorder> recorder;
};

TEST_F(LocationTest, AuthorisationIsAskedOnceAndChangesReachTheDelegate) {
    // A new manager reports the status in force.
    EXPECT_EQ(take(), (std::vector<std::string>{"auth 0"}));
    EXPECT_FALSE(LocationServices::pendingAuthorizationRequest());
    // With no request pending there is nothing to answer, so the call returns false and the status
    // stays as it was.
    EXPECT_FALSE(LocationServices::answerAuthorizationRequest(AuthorizationStatus::AuthorizedAlways));

    manager->requestAlwaysAuthorization();
    ASSERT_EQ(LocationServices::pendingAuthorizationRequest(), LocationServices::Request::Always);
    LocationServices::answerAuthorizationRequest(AuthorizationStatus::AuthorizedAlways);
    EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::AuthorizedAlways);
    // There is no settle() before this check: the answer must reach the delegate before
    // answerAuthorizationRequest returns.
    EXPECT_EQ(take(), (std::vector<std::string>{"auth 3"}));

    // Once determined, asking again shows no prompt.
    manager->requestWhenInUseAuthorization();
    EXPECT_FALSE(LocationServices::pendingAuthorizationRequest());

    // The user denies access in the settings, then sets the same value again: one report.
    LocationServices::setAuthorizationStatus(AuthorizationStatus::Denied);
    LocationServices::setAuthorizationStatus(AuthorizationStatus::Denied);
    EXPECT_EQ(take(), (std::vector<std::string>{"auth 2"}));
}

TEST_F(LocationTest, SystemWithoutAuthorisationRequestsShowsNoPrompt) {
    // Changes the shared device facts; Device::reset() in the next SetUp undoes it.
    Device::update([](DeviceFacts& f) { f.capabilities.locationAuthorizationRequests = false; });
    manager->requestAlwaysAuthorization();
    EXPECT_FALSE(LocationServices::pendingAuthorizationRequest());
}

// A customer walks into the store, the phone ranges the beacons, and walks out again.
TEST_F(LocationTest, ScriptedVisitReachesTheDelegate) {
    LocationServices::setAuthorizationStatus(AuthorizationStatus::AuthorizedAlways);
    // Drops the initial "auth 0" and the "auth 3" that the line above causes.
    take();
    auto region = storeRegion();
    manager->startMonitoringForRegion(region);
    manager->requestStateForRegion(region);
    EXPECT_TRUE(take().empty()) << "the state comes on a later turn";
    settle();
    // State 2 is the answer while no store beacon is in range; the same question gives state 1
    // further down, once the phone is inside.
    EXPECT_EQ(take(), (std::vector<std::string>{"state 2 QRLStore"}));

    auto& source = BeaconSource::shared();
    source.putInRange(beacon(12, 0x0503, -60, kOtherUuid));   // another carrier's beacon
    EXPECT_TRUE(take().empty());
    // The first matching beacon crosses the region's boundary, so the enter is heard at once,
    // without settle().
    source.putInRange(beacon(12, 0x0503, -60));
    EXPECT_EQ(take(), (std::vector<std::string>{"enter QRLStore"}));
    source.putInRange(beacon(12, 0x0201, -71));
    EXPECT_TRUE(take().empty()) << "already inside";

    manager->startRangingBeaconsInRegion(region);
    source.putInRange(beacon(12, 0x0503, -58));   // the same beacon, nearer: replaced in place
    source.deliverRangingPass();
    // A pass given a list reports that list and not the beacons put in range: 12/1283 is missing
    // from the second line and 12/513 has -65 instead of -71. The beacon with the other UUID is
    // filtered out.
    source.deliverRangingPass({beacon(12, 0x0201, -65), beacon(13, 0x0100, -80), beacon(14, 1, -50, kOtherUuid)});
    EXPECT_EQ(take(), (std::vector<std::string>{"range QRLStore: 12/1283@-58 12/513@-71",
                                                "range QRLStore: 12/513@-65 13/256@-80"}));

    manager->requestStateForRegion(region);
    settle();
    EXPECT_EQ(take(), (std::vector<std::string>{"state 1 QRLStore"}));

    // Beacon 12/0x0201 still holds the region, so no exit is due until the last store beacon goes.
    source.takeOutOfRange(beacon(12, 0x0503, 0));
    EXPECT_TRUE(take().empty()) << "one store beacon is still in range";
    source.takeAllOutOfRange();
    // Ranging goes on after the exit, and a pass that finds nothing is still reported, with no
    // beacons.
    source.deliverRangingPass();
    EXPECT_EQ(take(), (std::vector<std::string>{"exit QRLStore", "range QRLStore:"}));

    manager->stopRangingBeaconsInRegion(region);
    manager->stopMonitoringForRegion(region);
    source.putInRange(beacon(12, 0x0503, -60));
    source.deliverRangingPass();
    EXPECT_TRUE(take().empty());
}

TEST_F(LocationTest, StoppingRangingDuringAPassEndsIt) {
    LocationServices::setAuthorizationStatus(AuthorizationStatus::AuthorizedAlways);
    auto store = storeRegion();
    // Same UUID but limited to major 12, so beacon 12/1 matches both regions and both would
    // normally get a line.
    auto zone = std::make_shared<BeaconRegion>(kStoreUuid, 12, "zone");
    manager->startRangingBeaconsInRegion(store);
    manager->startRangingBeaconsInRegion(zone);
    // The store region was started first and is served first; its callback stops the zone before
    // the pass gets there. The hook captures zone by reference, so it may run only while this test
    // body does.
    recorder->onRange = [&](LocationManager& m, const std::vector<Beacon>&, const BeaconRegionRef&) {
        m.stopRangingBeaconsInRegion(zone);
    };
    take();
    BeaconSource::shared().deliverRangingPass({beacon(12, 1, -60)});
    EXPECT_EQ(take(), (std::vector<std::string>{"range QRLStore: 12/1@-60"}));
}

TEST_F(LocationTest, EachManagerHearsItsOwnRegions) {
    LocationServices::setAuthorizationStatus(AuthorizationStatus::AuthorizedAlways);
    auto second = std::make_shared<LocationManager>();
    auto secondRecorder = std::make_shared<Recorder>();
    second->setDelegate(secondRecorder);
    // Lets the second manager's initial status report arrive, so that clearing both recorders
    // below leaves nothing from the setup.
    settle();
    take();
    secondRecorder->events.clear();

    manager->startMonitoringForRegion(storeRegion());
    second->startMonitoringForRegion(std::make_shared<BeaconRegion>(kStoreUuid, 40, "store40"));
    manager->startRangingBeaconsInRegion(storeRegion());
    second->startRangingBeaconsInRegion(std::make_shared<BeaconRegion>(kStoreUuid, 40, "store40"));

    BeaconSource::shared().putInRange(beacon(12, 1, -60));
    BeaconSource::shared().putInRange(beacon(40, 2, -70));
    BeaconSource::shared().deliverRangingPass();
    // Beacon 40/2 belongs to both regions. It causes no second enter for QRLStore, which beacon
    // 12/1 had already entered, but it is the first one inside store40.
    EXPECT_EQ(take(), (std::vector<std::string>{"enter QRLStore", "range QRLStore: 12/1@-60 40/2@-70"}));
    EXPECT_EQ(secondRecorder->events, (std::vector<std::string>{"enter store40", "range store40: 40/2@-70"}));

    // A manager that is gone hears nothing and costs nothing.
    second.reset();
    BeaconSource::shared().takeAllOutOfRange();
    EXPECT_EQ(take(), (std::vector<std::string>{"exit QRLStore"}));
}

TEST_F(LocationTest, EventsFollowTheAuthorisation) {
    struct Case {
        AuthorizationStatus status;
        bool servicesOn;
        std::vector<std::string> heard;
    };
    // Full authorisation gives all three reports, while when-in-use keeps ranging but loses both
    // the enter and the state answer. The last row shows that switched-off location services
    // silence even AuthorizedAlways.
    const Case cases[] = {
        {AuthorizationStatus::AuthorizedAlways, true, {"enter QRLStore", "range QRLStore: 12/1@-60", "state 1 QRLStore"}},
        {AuthorizationStatus::AuthorizedWhenInUse, true, {"range QRLStore: 12/1@-60"}},
        {AuthorizationStatus::Denied, true, {}},
        {AuthorizationStatus::NotDetermined, true, {}},
        {AuthorizationStatus::AuthorizedAlways, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        LocationServices::setAuthorizationStatus(c.status);
        LocationServices::setLocationServicesEnabled(c.servicesOn);
        auto region = storeRegion();
        manager->startMonitoringForRegion(region);
        manager->startRangingBeaconsInRegion(region);
        // Drops the status report and whatever starting caused, so that `heard` covers only the
        // beacon, the pass and the state request.
        take();
        BeaconSource::shared().putInRange(beacon(12, 1, -60));
        BeaconSource::shared().deliverRangingPass();
        manager->requestStateForRegion(region);
        settle();
        EXPECT_EQ(take(), c.heard);
        // Emptying the range makes the next case's beacon a fresh entry. The stops, the reset and
        // the final take() keep regions, settings and events of one case out of the next.
        BeaconSource::shared().takeAllOutOfRange();
        manager->stopMonitoringForRegion(region);
        manager->stopRangingBeaconsInRegion(region);
        LocationServices::reset();
        take();
    }
}

TEST_F(LocationTest, FailuresAndForcedReports) {
    LocationServices::setAuthorizationStatus(AuthorizationStatus::AuthorizedAlways);
    take();
    auto bad = std::make_shared<BeaconRegion>("not-a-uuid", "bad");
    EXPECT_FALSE(bad->isValid());
    manager->startMonitoringForRegion(bad);
    LocationServices::setRangingAvailable(false);
    manager->startRangingBeaconsInRegion(storeRegion());
    settle();
    // Neither start call returns an error; both failures come through the delegate, an invalid
    // region as code 5 and unavailable ranging as code 16.
    EXPECT_EQ(take(), (std::vector<std::string>{"monitoringFailed bad 5", "rangingFailed QRLStore 16"}));
    // A region whose start failed must not stay in the manager's sets.
    EXPECT_TRUE(manager->monitoredRegions().empty());
    EXPECT_TRUE(manager->rangedRegions().empty());

    // The radio may report an entry again while inside; a region not notifying on exit hears no exit.
    auto region = storeRegion();
    region->notifyOnExit = false;
    manager->startMonitoringForRegion(region);
    // These calls report region events directly, without beacons in range, so the repeated entry
    // is passed on twice, unlike a second beacon put in range.
    BeaconSource::shared().enterRegion(kStoreUuid);
    BeaconSource::shared().enterRegion(kStoreUuid);
    BeaconSource::shared().exitRegion(kStoreUuid);
    BeaconSource::shared().failMonitoring(kStoreUuid);
    EXPECT_EQ(take(), (std::vector<std::string>{"enter QRLStore", "enter QRLStore", "monitoringFailed QRLStore 5"}));
}

}  // namespace
