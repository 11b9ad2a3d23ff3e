// Shared by the in-store tests: the loopback in-store backend, the store beacons of a scripted
// radio, a store-entry reply builder, and the beacon manager started with both geofencing
// switches on and location allowed at all times.
#pragma once

#include "instore/BeaconManager.h"
#include "services/InStoreGlobals.h"

#include "tests/support/InStoreBackend.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ValuePrinter.h"

#include "platform/device/Application.h"
#include "platform/device/BeaconSource.h"
#include "platform/device/LocationManager.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace instoretest {

// Table cases print as their names.
template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

inline dev::Beacon storeBeacon(int store, int zoneType, int beaconId, long rssi) {
    return dev::Beacon{kStoreBeaconProximityUUID, store, (zoneType << 8) | beaconId, rssi, dev::Proximity::Near, 1.0};
}

// A store-entry reply: zones 5 (beacons 1 and 2) and 7 (beacon 3) unless given; `extra` is
// spliced into "response" (e.g. R"("notifications": [...],)").
inline std::string entryReply(const std::string& storeId, const std::string& app = R"({"launchapp": "false"})",
                              const std::string& extra = "",
                              const std::string& zones = R"([{"type": "5", "name": "Phones", "beaconids": ["1", "2"]},
                                                              {"type": "7", "name": "Tablets", "beaconids": ["3"]}])") {
    return R"({"response": {"cmd": "onEntry", "statuscode": "200", "sessionid": "S-)" + storeId +
           R"(", "mdn": "5550001111", )" + extra +
           R"( "store": {"storeid": ")" + storeId + R"(", "storename": "Main Street", "city": null},
           "customerinfo": {"firstname": "Ann", "lastname": "Lee", "emailid": "ann@example.com"},
           "config": {"app": )" + app + R"(, "zones": )" + zones + R"(}}})";
}

class PresenceTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        dev::LocationServices::reset();
        dev::BeaconSource::shared().reset();
        kInStoreServerRoot.set(backend.baseUrl());
        backend.reply("onEntry", entryReply("1712"));
        manager = BeaconManager::sharedInstance();
        manager->initManager();
        manager->systemInitComplete(fnd::Value::dictionary({{"geofencingEnabled", "Y"}}));
        settle();
        dev::LocationServices::answerAuthorizationRequest(dev::AuthorizationStatus::AuthorizedAlways);
        settle();
    }
    void TearDown() override {
        Utils::clearServerCalls(manager->serverRequests);
        dev::BeaconSource::shared().reset();
        backend.stop();
        AppTest::TearDown();
    }

    static void settle() { fnd::RunLoop::main().runPending(); }
    static fnd::UserDefaults& defaults() { return fnd::UserDefaults::standard(); }

    // The beacons come into range (the region is entered) and the radio reports one pass.
    void enter(const std::vector<dev::Beacon>& beacons) {
        dev::BeaconSource::shared().setBeaconsInRange(beacons);
        settle();
        pass(beacons);
    }
    void pass(const std::vector<dev::Beacon>& beacons) {
        dev::BeaconSource::shared().deliverRangingPass(beacons);
        settle();
    }
    bool ranging() const { return !manager->m_locationManager->rangedRegions().empty(); }
    std::size_t entryRequests() const { return backend.requests("onEntry").size(); }
    // Waits for the store-entry reply the manager asked for.
    void awaitEntry() { waitForNotification("NOTIFICATION_ON_ENTRY_SUCCESS"); }
    // The zone types announced so far.
    std::vector<long> announced() const {
        std::vector<long> types;
        for (const auto& n : postedNotifications(kInStoreFoundNewBeacon)) types.push_back(n.object["beaconType"].integerValue());
        return types;
    }

    testsupport::InStoreBackend backend;
    std::shared_ptr<BeaconManager> manager;
};

}  // namespace instoretest
