// The fixture of the device-wall tests: the in-store screen fixture with the loopback backend, a
// store whose device wall has the tabs "All" and "Phones" (required) and "Tablets" (optional, shown
// for its zone), device-list replies built from a few devices, and the steps that open the wall
// as the shop-devices card and the face card do.
#pragma once

#include "devicewall/DeviceWallChooseAccountViewController.h"
#include "devicewall/DeviceWallCompareViewController.h"
#include "devicewall/DeviceWallDeviceCell.h"
#include "devicewall/DeviceWallDevicesViewController.h"
#include "devicewall/DeviceWallFilterViewController.h"
#include "devicewall/DeviceWallPagesCell.h"
#include "devicewall/DeviceWallSplitViewController.h"
#include "services/InStoreGlobals.h"
#include "services/WebServiceManager.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/Storyboard.h"

#include "platform/foundation/Json.h"

#include "tests/instore/InStoreScreenTest.h"
#include "tests/support/InStoreBackend.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace devicewalltest {

using testsupport::Reply;

// A device of a device-list reply.
inline fnd::Value device(const std::string& id, const std::string& model = "", fnd::Value contracts = {},
                         fnd::Value filters = {}) {
    // Without a model the name comes from the id, so id "a1" gives "Phone a1". Absent contracts or
    // filters leave their keys out altogether instead of writing an empty value.
    fnd::Value d = fnd::Value::dictionary({{"model", model.empty() ? "Phone " + id : model}, {"productid", id},
                                           {"rating", "4.5"}});
    if (!contracts.isAbsent()) d.set("contracts", contracts);
    if (!filters.isAbsent()) d.set("filters", filters);
    return d;
}

inline std::string devicesReply(const std::vector<fnd::Value>& devices) {
    return fnd::json::write(fnd::Value::dictionary(
        {{"response", fnd::Value::dictionary(
                          {{"cmd", "getDWItems"}, {"statuscode", "200"}, {"devices", fnd::Value::array(devices)}})}}));
}

// Devices "<prefix>1" to "<prefix><count>".
inline std::vector<fnd::Value> devices(const std::string& prefix, int count) {
    // Numbering starts at 1 and a count of 0 gives an empty page: devices("p", 2) has the ids "p1"
    // and "p2".
    std::vector<fnd::Value> out;
    for (int i = 1; i <= count; ++i) out.push_back(device(prefix + std::to_string(i)));
    return out;
}

// Tests script the backend's replies first, then open the wall and act on it, and wait with
// settle() before they look at the tiles. The helpers need that order, since a tap sends its
// request straight into whatever replies are queued.
class DeviceWallTest : public instoretest::InStoreScreenTest {
protected:
    void SetUp() override {
        InStoreScreenTest::SetUp();
        // Points the services at this test's own loopback backend; it has to happen before any
        // request is made.
        kInStoreServerRoot.set(backend.baseUrl());
        gInStoreRootController = root;
        // The filters are a global, so a choice made in one test would otherwise carry over into
        // the next.
        gDeviceWallFilters = fnd::Value();
        storeConfig(config(2));
        // Registers an image of 90 by 15 under this name, so a lookup by name finds one during the
        // test.
        ui::Image::registerNamed("5starsgray", ui::Size{90, 15});
    }

    void TearDown() override {
        // Takes the wall down without animation while the base fixture still stands. The condition
        // on the next line holds at once, so that call waits for no particular event.
        root->dismissViewControllerAnimated(false);
        runUntil([] { return true; }, 0.05);
        InStoreScreenTest::TearDown();
    }

    // Tabs "All" (type "0") and "Phones" (3); "Tablets" (5) for the zone of that name; zones of
    // types 1, 3, 5 and 25.
    static fnd::Value config(int nrpp) {
        auto tab = [](const char* title, const char* type) {
            return fnd::Value::dictionary({{"tabtitle", title}, {"searchTerm", std::string(title) + " term"}, {"type", type}});
        };
        // The type is a Value because the zones below mix numbers with the string "3", so code
        // reading them has to accept both forms. A zone without beacons gets an empty beaconids
        // array, not a missing key.
        auto zone = [](fnd::Value type, const char* name, bool beacons) {
            return fnd::Value::dictionary({{"type", type}, {"name", name},
                                           {"beaconids", beacons ? fnd::Value::array({"b1"}) : fnd::Value::array()}});
        };
        // "Watches" is the counterexample to "Tablets": it is also an optional tab with a zone of
        // its name, but that zone has no beacon ids, and the types differ (7 and 25).
        return fnd::Value::dictionary(
            {{"devicewalltabs",
              fnd::Value::dictionary({{"nrpp", nrpp},
                                      {"required", fnd::Value::array({tab("All", "0"), tab("Phones", "3")})},
                                      {"optional", fnd::Value::array({tab("Tablets", "5"), tab("Watches", "7")})}})},
             {"zones", fnd::Value::array({zone(1, "Front", true), zone("3", "Phones area", true), zone(5, "Tablets", true),
                                          zone(25, "Watches", false)})}});
    }

    static fnd::Value accounts() {
        auto account = [](const char* name, const char* mdn, fnd::Value eligible) {
            fnd::Value a = fnd::Value::dictionary({{"firstname", name}, {"mdn", mdn}, {"imageurl", ""}});
            // The three accounts cover the three forms of the flag: true for Ana, false for Ben,
            // and no key at all for Cy.
            if (!eligible.isAbsent()) a.set("isupgradeeligible", eligible);
            return a;
        };
        return fnd::Value::array(
            {account("Ana", "5550001111", true), account("Ben", "5550002222", false), account("Cy", "5550003333", {})});
    }

    // Opens the wall in account mode from a getMtnList reply, as the shop-devices card does.
    std::shared_ptr<DeviceWallSplitViewController> openWall() {
        // The reply must be in place before getMtnList() sends the request. The wall then gets the
        // object of the success notification, so the accounts pass through the real service code
        // instead of being handed over directly.
        backend.reply("getMtnList", fnd::json::write(fnd::Value::dictionary(
                                        {{"response", fnd::Value::dictionary({{"cmd", "getMtnList"},
                                                                              {"statuscode", "200"},
                                                                              {"accounts", accounts()}})}})));
        (void)WebServiceManager::sharedWebServiceManager().getMtnList();
        fnd::Notification reply = waitForNotification("NOTIFICATION_GETMTNLIST_SUCCESS");
        auto wall = instantiateRoot();
        if (!wall) return nullptr;
        wall->setAccountsJsonDictionary(reply.object);
        present(wall);
        return wall;
    }

    // Opens the wall in explore mode with the face card's first page for zone type `zone`.
    std::shared_ptr<DeviceWallSplitViewController> openExploreWall(int zone, const std::vector<fnd::Value>& page) {
        // The zone type is given twice, here as a number and in beaconTypes as a string, and the
        // two must agree. It is set before the wall is created, so the controllers can read it
        // from the start.
        gInStoreBeaconType = zone;
        auto wall = instantiateRoot();
        if (!wall) return nullptr;
        // The first page travels inside this dictionary as the parsed "response" part of an
        // ordinary device-list reply, so opening the wall needs no queued reply for it. Note that
        // exploreMode is the string "true", not a boolean.
        fnd::Value info = fnd::Value::dictionary(
            {{"responseDictionary", fnd::json::parse(devicesReply(page))["response"]},
             {"apiCall", "appServer"},
             {"beaconTypes", fnd::Value::array({std::to_string(zone)})},
             {"exploreMode", "true"}});
        wall->setExploreInfoPass(info);
        present(wall);
        // The start delay has to pass before the transition to the list can run, hence two steps
        // in this order.
        advance(DeviceWallChooseAccountViewController::kExploreStartDelay);
        advance(ui::ViewController::kTransitionDuration);
        driver.layout();
        return wall;
    }

    // Taps the account and lets its first page arrive; the device list is then on top. `later`
    // answers the requests that follow.
    std::shared_ptr<DeviceWallDevicesViewController> chooseAccount(DeviceWallSplitViewController& wall, long index,
                                                                   const std::vector<fnd::Value>& firstPage,
                                                                   const std::vector<Reply>& later = {}) {
        // Replies are queued before the tap and in the order the requests will come: the first
        // page, then those in `later`.
        queue(firstPage);
        for (const Reply& reply : later) backend.enqueue("getDWItems", reply);
        // settle() takes a running total, not an increment. With 2 requests already sent, the tap
        // must bring the total to 3.
        const std::size_t before = sent();
        auto grid = wall.deviceWallChooseAccountViewController->collectionView.lock();
        driver.layout();
        grid->simulateTapOnItem({0, index});
        settle(before + 1);
        advance(ui::ViewController::kTransitionDuration);
        driver.layout();
        return list(wall);
    }

    static std::shared_ptr<DeviceWallDevicesViewController> list(DeviceWallSplitViewController& wall) {
        // Gives null when there is no navigation controller or when another screen is on top, so a
        // test can also use it to check that the list is not showing.
        auto nav = wall.deviceWallChooseAccountViewController->navigationController();
        return nav ? std::dynamic_pointer_cast<DeviceWallDevicesViewController>(nav->topViewController()) : nullptr;
    }

    // The tab page on screen and its tiles, laid out.
    DeviceWallPagesCellRef pageOf(DeviceWallDevicesViewController& devices) {
        // Layout runs first so that the cell for the current page exists when it is asked for.
        // Pages are items of section 0, indexed by currentPage; a missing cell or one of another
        // type gives null.
        driver.layout();
        auto pages = devices.pageCollectionView.lock();
        auto cell = pages->cellForItemAtIndexPath({0, devices.currentPage});
        return std::dynamic_pointer_cast<DeviceWallPagesCell>(cell);
    }
    std::vector<DeviceWallDeviceCellRef> tilesOf(DeviceWallDevicesViewController& devices) {
        std::vector<DeviceWallDeviceCellRef> tiles;
        auto page = pageOf(devices);
        // No page on screen means no tiles, which a caller sees as an empty list. Visible cells of
        // other types are skipped below.
        if (!page) return tiles;
        for (auto& cell : page->collectionView.lock()->visibleCells())
            if (auto tile = std::dynamic_pointer_cast<DeviceWallDeviceCell>(cell)) tiles.push_back(tile);
        return tiles;
    }

    // The reply to the next device-list request not yet answered.
    void queue(const std::vector<fnd::Value>& devices) { backend.enqueue("getDWItems", page(devices)); }
    static Reply page(const std::vector<fnd::Value>& devices) { return Reply::json(devicesReply(devices)); }
    std::size_t sent() const { return backend.requests("getDWItems").size(); }
    // Waits until `n` device-list requests went out and were answered (every request posts one
    // notification), then lays the screens out.
    void settle(std::size_t n) {
        // Counting requests alone would return while a reply is still on its way, so answers are
        // counted too. Successes and failures both count: for n = 3, two successes and one failure
        // are enough. On a timeout the test is marked failed but goes on.
        EXPECT_TRUE(runUntil([&] {
            return sent() >= n && postedNotifications(DeviceWallDevicesViewController::kSuccess).size() +
                                          postedNotifications(DeviceWallDevicesViewController::kFailure).size() >=
                                      n;
        }));
        driver.layout();
    }
    fnd::Value dwRequest(std::size_t n) const {
        // Gives the "request" part of the n-th body sent, counting from 1, so dwRequest(1) is the
        // first. If fewer went out the result is an absent value, and comparisons on it fail
        // without a crash.
        auto sent = backend.requests("getDWItems");
        if (sent.size() < n) return {};
        return fnd::json::parse(sent[n - 1].body)["request"];
    }

    static std::vector<std::string> cachedIds(const std::string& tab) {
        std::vector<std::string> ids;
        // Reads the wall's global cache for the tab, from its kOriginal list, and keeps the cached
        // order. Every entry there has to be a DeviceWallDeviceObject, since the pointer is used
        // unchecked.
        for (const fnd::Value& v : gDeviceWallArraysByTab[tab][DeviceWallFilterViewController::kOriginal].elements())
            ids.push_back(v.objectAs<DeviceWallDeviceObject>()->deviceProductId.stringValue());
        return ids;
    }

    testsupport::InStoreBackend backend;

private:
    static std::shared_ptr<DeviceWallSplitViewController> instantiateRoot() {
        auto board = ui::Storyboard::storyboardWithName("InStoreDeviceWall");
        auto wall = board ? std::dynamic_pointer_cast<DeviceWallSplitViewController>(
                                board->instantiateViewControllerWithIdentifier("root"))
                          : nullptr;
        // Records the failure here and still returns null, so the open functions can leave early
        // instead of using a missing wall.
        EXPECT_TRUE(wall);
        return wall;
    }
    void present(const std::shared_ptr<DeviceWallSplitViewController>& wall) {
        root->presentViewController(wall, true);
        // The presentation is animated, so its duration has to pass before layout shows the wall
        // in its final place.
        advance(ui::ViewController::kTransitionDuration);
        driver.layout();
    }
};

}  // namespace devicewalltest
