// The device wall opened from the shop-devices card's getMtnList reply: the root and its account
// chooser, the first page for the chosen line, the tabs with their per-tab paging against the
// loopback backend, and the list's back action.
#include "tests/devicewall/DeviceWallTest.h"

#include "platform/ui/Label.h"

#include <gtest/gtest.h>

namespace {

using devicewalltest::device;
using devicewalltest::devices;
using devicewalltest::devicesReply;
using testsupport::Reply;

// The tests share one flow: queue replies, open the wall, tap an account, then compare the
// requests sent with the tiles and cache. Requests are numbered from 1 in the order they were
// sent, and the first page asked by the chooser counts as one of them.
class DeviceListTest : public devicewalltest::DeviceWallTest {};

TEST_F(DeviceListTest, TheWallOpensOnTheAccountChooserWithTheTrayBelowTheScreen) {
    auto wall = openWall();
    ASSERT_TRUE(wall);
    auto chooser = wall->deviceWallChooseAccountViewController;
    ASSERT_TRUE(chooser && wall->deviceWallCompareViewController);
    EXPECT_EQ(chooser->deviceWallSplitViewController.lock(), wall);
    EXPECT_EQ(chooser->title(), "Devices");
    const double height = wall->view()->bounds().height();
    // A top spacing equal to the wall's height puts the tray's top edge on the bottom edge of the
    // screen. The tray is as tall as the wall, so at spacing 0 it covers it completely.
    EXPECT_EQ(wall->bottomViewTopSpacing.lock()->constant(), height);
    EXPECT_EQ(wall->bottomViewHeight.lock()->constant(), height);
    EXPECT_EQ(wall->topViewBottomSpacing.lock()->constant(), 0);
    EXPECT_FALSE(wall->shouldAutorotate());

    // One cell per line; the upgrade button only for a line that may upgrade.
    struct Case {
        const char* name;
        bool upgrade;
    } cases[] = {{"Ana", true}, {"Ben", false}, {"Cy", false}};
    auto grid = chooser->collectionView.lock();
    ASSERT_EQ(grid->numberOfItemsInSection(0), 3);
    for (long i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].name);
        auto cell = std::dynamic_pointer_cast<DeviceWallAccountCell>(grid->cellForItemAtIndexPath({0, i}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->nameLabel.lock()->text(), cases[i].name);
        EXPECT_EQ(cell->upgradeButton.lock()->isHidden(), !cases[i].upgrade);
        EXPECT_EQ(cell->frame().size, (ui::Size{280, 100}));
    }
}

TEST_F(DeviceListTest, AnAccountItemScalesWithTheScreen) {
    // The size is set before the wall opens. Items grow by the ratio of screen widths, 375 / 320 =
    // 1.171875, which turns 280 by 100 into 328.125 by 117.1875.
    dev::Screen::mainScreen().setSize(375, 667);
    auto wall = openWall();
    ASSERT_TRUE(wall);
    auto grid = wall->deviceWallChooseAccountViewController->collectionView.lock();
    driver.layout();
    EXPECT_EQ(grid->cellForItemAtIndexPath({0, 0})->frame().size, (ui::Size{328.125, 117.1875}));
}

// A required tab of type "0" stands for every zone numbered below 20 and is sent as a list of
// those zones; a tab with its own type sends just that one. The reply is cached under the tab's
// title.
TEST_F(DeviceListTest, AccountTapAsksTheFirstRequiredTabForThatLine) {
    struct Case {
        const char* name;
        fnd::Value required;
        std::vector<std::string> types;
        std::string cachedUnder;
    } cases[] = {
        // Zones 1, 3 and 5 are below 20; zone 25 is not.
        {"all zones", fnd::Value::array({fnd::Value::dictionary({{"tabtitle", "All"}, {"type", "0"}})}), {"1", "3", "5"}, "All"},
        {"one type", fnd::Value::array({fnd::Value::dictionary({{"tabtitle", "Phones"}, {"type", "3"}})}), {"3"}, "Phones"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fnd::Value store = config(2);
        store["devicewalltabs"].set("required", c.required);
        storeConfig(store);
        // The cases share one backend, so the request of this case is found by counting on from
        // those already sent.
        const std::size_t before = this->sent();
        auto wall = openWall();
        ASSERT_TRUE(wall);
        // A page that fills the screen: its last tile is not in view, so no next page is asked.
        auto devices = chooseAccount(*wall, 1, devicewalltest::devices("d", 5));
        ASSERT_TRUE(devices);
        const fnd::Value sent = dwRequest(before + 1);
        std::vector<std::string> types;
        for (const fnd::Value& t : sent["type"].elements()) types.push_back(t.str());
        EXPECT_EQ(types, c.types);
        EXPECT_EQ(sent["mdn"], fnd::Value("5550002222"));
        EXPECT_EQ(sent["no"], fnd::Value("0"));
        EXPECT_EQ(devices->selectedMdn, std::optional<std::string>("5550002222"));
        EXPECT_FALSE(devices->exploreModeEnabled);
        EXPECT_EQ(cachedIds(c.cachedUnder), (std::vector<std::string>{"d1", "d2", "d3", "d4", "d5"}));
        // The wall is dismissed so that the next case can open a new one with its own stored tabs.
        root->dismissViewControllerAnimated(false);
    }
}

TEST_F(DeviceListTest, TheChooserShowsWhyTheFirstPageFailed) {
    struct Case {
        const char* name;
        // The script runs after the wall has opened and before the account is tapped, so the "no
        // first tab" case also shows that the tabs are read at the tap.
        std::function<void()> script;
        std::string message;
    } cases[] = {
        {"backend status", [&] {
             backend.enqueue("getDWItems", Reply::json(R"({"response": {"cmd": "getDWItems", "statuscode": "500",
                                                           "statusmessage": "Devices are resting"}})"));
         }, "Devices are resting"},
        {"no answer", [&] { backend.enqueue("getDWItems", Reply::withStatus(503)); }, ""},
        {"backend status without a message", [&] {
             backend.enqueue("getDWItems", Reply::json(R"({"response": {"cmd": "getDWItems", "statuscode": "500"}})"));
         }, ""},
        {"no first tab", [&] { storeConfig(fnd::Value::dictionary({{"devicewalltabs", fnd::Value::dictionary()}})); },
         "Unable to process your request"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case overwrites the stored configuration, so every case starts by storing a
        // full one.
        storeConfig(config(2));
        auto wall = openWall();
        ASSERT_TRUE(wall);
        c.script();
        driver.layout();
        wall->deviceWallChooseAccountViewController->collectionView.lock()->simulateTapOnItem({0, 0});
        ASSERT_TRUE(runUntil([&] { return driver.hasAlert(); }));
        // The backend's own message is shown as it came. A failed reply without one still raises
        // an alert, with empty text; the built-in sentence appears when there is no tab to ask
        // for.
        EXPECT_EQ(driver.alertMessage(), c.message);
        driver.pressAlertButton("OK");
        EXPECT_FALSE(list(*wall)) << "the chooser stays";
        // The spinner has to go as well, or the chooser would still look busy after the alert is
        // closed.
        EXPECT_FALSE(wall->deviceWallChooseAccountViewController->activityIndicator);
        root->dismissViewControllerAnimated(false);
    }
}

TEST_F(DeviceListTest, TabsComeFromTheRequiredTabsThenTheOptionalOnesOfZonesWithBeacons) {
    auto wall = openWall();
    auto devices = chooseAccount(*wall, 0, {device("a1")});
    ASSERT_TRUE(devices);
    std::vector<std::string> titles;
    for (const fnd::Value& t : devices->pageTitlesArray.elements()) titles.push_back(t.str());
    // "Watches" names a zone without beacons.
    EXPECT_EQ(titles, (std::vector<std::string>{"All", "Phones", "Tablets"}));
    EXPECT_EQ(devices->title(), "Devices");
    EXPECT_EQ(devices->currentPage, 0);
    // Showing the list raises the tray from hidden to its header strip and gives the wall the
    // list's own close button, which stays hidden until the tray opens further.
    EXPECT_EQ(wall->currentCompareWindowState, kCompareHeaderBar);
    EXPECT_EQ(wall->closeCompareBtn.lock(), devices->closeCompareBtn.lock());
    EXPECT_TRUE(devices->closeCompareBtn.lock()->isHidden());
    // The page area ends 44 points early, the height of the header strip, so the strip does not
    // cover the last tiles.
    EXPECT_EQ(devices->pageCollectionViewBottom.lock()->constant(), 44);
}

TEST_F(DeviceListTest, PagesThroughTwoTabsUntilAnEmptyPage) {
    auto wall = openWall();
    // Two tiles fill less than the page, so the last one asks the next page at once, and so on
    // until a page comes back empty.
    auto devices = chooseAccount(*wall, 0, {device("a1"), device("a2")}, {page({device("a3")}), page({})});
    ASSERT_TRUE(devices);
    // The count includes the first page: one request from the chooser and two from the list.
    settle(3);
    EXPECT_EQ(tilesOf(*devices).size(), 3u);
    const fnd::Value second = dwRequest(2), third = dwRequest(3);
    // The "no" field is the page index times "nrpp", not the number of devices received. Page 1
    // asks from 2 and page 2 from 4, although only three devices had arrived by then.
    EXPECT_EQ(second["no"], fnd::Value("2"));
    EXPECT_EQ(second["nrpp"], fnd::Value("2"));
    EXPECT_EQ(second["type"], fnd::Value::array({"1", "3", "5"}));
    EXPECT_EQ(third["no"], fnd::Value("4"));
    // The per-tab records are keyed by tab title and hold the strings "true" and "false", not
    // booleans.
    EXPECT_EQ(devices->pageHasAllResults["All"], fnd::Value("true"));
    EXPECT_EQ(devices->paginationIsHappeningForPage["All"], fnd::Value("false"));
    EXPECT_EQ(cachedIds("All"), (std::vector<std::string>{"a1", "a2", "a3"}));

    // The second tab asks its own first page when it shows.
    queue({device("p1")});
    queue({});
    auto strip = devices->pageTitleCollectionView.lock();
    strip->simulateTapOnItem({0, 1});
    advance(ui::ScrollView::kScrollAnimationDuration);
    EXPECT_EQ(devices->currentPage, 1);
    settle(5);
    const fnd::Value phones = dwRequest(4);
    EXPECT_EQ(phones["type"], fnd::Value::array({"3"}));
    EXPECT_EQ(phones["no"], fnd::Value("0"));
    // Paging starts again from 0 for each tab, and the one-device page still moves the offset on
    // by a full 2.
    EXPECT_EQ(dwRequest(5)["no"], fnd::Value("2"));
    auto tiles = tilesOf(*devices);
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0]->productId, "p1");
    EXPECT_EQ(devices->pageHasAllResults["Phones"], fnd::Value("true"));
    EXPECT_EQ(cachedIds("Phones"), (std::vector<std::string>{"p1"}));

    // Both tabs are complete: showing them again starts no request.
    strip->simulateTapOnItem({0, 0});
    advance(ui::ScrollView::kScrollAnimationDuration);
    driver.layout();
    EXPECT_EQ(devices->currentPage, 0);
    // A complete tab must not be asked again, and no reply is queued for such a request.
    EXPECT_EQ(devices->pagesDownloading.count(), 0u);
}

TEST_F(DeviceListTest, AFailedPageIsAskedAgainTheNextTimeItsLastTileShows) {
    auto wall = openWall();
    // The next page is answered 500; the tab is then idle again at its earlier page number.
    auto devices = chooseAccount(*wall, 0, {device("a1"), device("a2")}, {Reply::withStatus(500)});
    ASSERT_TRUE(devices);
    settle(2);
    EXPECT_EQ(devices->pagesDownloading.count(), 0u);
    // The index names the next page to ask, so it stays at 1 after the failure; moving it on would
    // skip the devices of the failed page.
    EXPECT_EQ(devices->pageIndexOfPagesCollectionView["All"], fnd::Value(1));
    EXPECT_EQ(devices->paginationIsHappeningForPage["All"], fnd::Value("false"));
    EXPECT_EQ(pageOf(*devices)->loadingViewBottomConstraint.lock()->constant(), -40) << "the loading bar is out";
    // Only the chooser reports a failed first page. A failed later page just puts the loading bar
    // away and leaves the tiles as they are.
    EXPECT_FALSE(driver.hasAlert());

    queue({});
    // Reloading shows the last tile again, which is what triggers the next page. The request
    // repeats offset 2, the one that failed.
    devices->pageCollectionView.lock()->reloadData();
    settle(3);
    EXPECT_EQ(dwRequest(3)["no"], fnd::Value("2"));
    EXPECT_EQ(devices->pageHasAllResults["All"], fnd::Value("true"));
}

TEST_F(DeviceListTest, ExploreModeOpensOnTheZonesTabAndFollowsTheZones) {
    // The face card's page for zone 3 is the "Phones" tab's first page.
    auto wall = openExploreWall(3, {device("p1"), device("p2"), device("p3"), device("p4"), device("p5")});
    ASSERT_TRUE(wall);
    auto chooser = wall->deviceWallChooseAccountViewController;
    // Explore mode has no line to choose, so the chooser has no items and no back button, and the
    // number comes from the shared utilities instead.
    EXPECT_EQ(chooser->collectionView.lock()->numberOfItemsInSection(0), 0);
    EXPECT_TRUE(chooser->backBtn.lock()->isHidden());
    for (const auto& v : chooser->hideForExplore) EXPECT_TRUE(v.lock()->isHidden());
    auto devices = list(*wall);
    ASSERT_TRUE(devices);
    EXPECT_TRUE(devices->exploreModeEnabled);
    EXPECT_EQ(devices->selectedMdn, std::optional<std::string>(Utils::sharedUtilsManager().mdn()));
    // Zone 3 matches the type of "Phones", the second tab, so the list opens at page 1, one screen
    // width of 320 to the right.
    EXPECT_EQ(devices->currentPage, 1);
    EXPECT_EQ(devices->pageCollectionView.lock()->contentOffset().x, 320) << "at once, without animation";
    EXPECT_EQ(cachedIds("Phones").size(), 5u);
    EXPECT_EQ(tilesOf(*devices).front()->productId, "p1");
    // The first page was handed over by the card and its five tiles fill the screen, so nothing
    // needs to be requested.
    EXPECT_EQ(sent(), 0u);

    // Zone 5 moves to the third tab, zones 9 and 1 match no tab and leave it there, and zone 3
    // moves back to the second.
    struct Step {
        int zone;
        long page;
    } steps[] = {{5, 2}, {9, 2}, {1, 2}, {3, 1}};   // zone 1 has no tab of its own type
    for (const Step& step : steps) {
        SCOPED_TRACE(step.zone);
        // An empty page is kept ready because a tab shown for the first time asks for its first
        // page.
        queue({});
        fnd::NotificationCenter::defaultCenter().post("inStoreFoundNewBeacon",
                                                      fnd::Value::dictionary({{"beaconType", step.zone}}));
        // The current page changes during the post itself, while the scroll offset gets there only
        // when the animation has run.
        EXPECT_EQ(devices->currentPage, step.page);
        advance(ui::ScrollView::kScrollAnimationDuration);
        EXPECT_EQ(devices->pageCollectionView.lock()->contentOffset().x, 320.0 * step.page);
    }

    // Back closes the whole device wall.
    std::weak_ptr<DeviceWallSplitViewController> weakWall = wall;
    wall.reset();
    devices->pop();
    advance(ui::ViewController::kTransitionDuration);
    EXPECT_FALSE(root->presentedViewController());
    devices.reset();
    chooser.reset();
    runUntil([&] { return weakWall.expired(); }, 2);
    EXPECT_TRUE(weakWall.expired()) << "a closed device wall is freed";
}

TEST_F(DeviceListTest, BackInAccountModeEmptiesTheTrayClearsTheFiltersAndReturnsToTheChooser) {
    auto wall = openWall();
    auto devices = chooseAccount(*wall, 0, devicewalltest::devices("a", 5));
    ASSERT_TRUE(devices);
    auto entry = std::make_shared<DeviceWallCompareDeviceObject>();
    entry->productId = "a1";
    entry->addDeviceToCompare = true;
    fnd::NotificationCenter::defaultCenter().post(DeviceWallCompareViewController::kAddedDevice, fnd::Value(entry));
    // The filters are global and would carry over to the next account, so going back must make
    // them absent, not merely empty.
    gDeviceWallFilters = fnd::Value::dictionary({{"brand", fnd::Value::array()}});
    ASSERT_EQ(wall->returnArrayOfCompareDevices().size(), 1u);

    // In account mode going back pops to the chooser and keeps the wall open, whereas in explore
    // mode the same call closes the wall.
    devices->pop();
    advance(ui::ViewController::kTransitionDuration);
    EXPECT_TRUE(wall->returnArrayOfCompareDevices().empty());
    EXPECT_TRUE(gDeviceWallFilters.isAbsent());
    EXPECT_EQ(wall->currentCompareWindowState, kCompareHidden);
    EXPECT_EQ(wall->topViewBottomSpacing.lock()->constant(), 0);
    EXPECT_EQ(wall->deviceWallChooseAccountViewController->navigationController()->topViewController(),
              wall->deviceWallChooseAccountViewController);
    // The tray slides down in timed steps of its own, so its resting position is read only after
    // three more of them.
    advance(3 * DeviceWallCompareViewController::kStepDuration);
    EXPECT_EQ(wall->bottomViewTopSpacing.lock()->constant(), wall->view()->bounds().height()) << "the tray is below";
}

}  // namespace
