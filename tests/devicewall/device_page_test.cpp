// The tab page and its tiles: prices, names and ratings on the tiles, the page bar keeping its
// title strip in step with the pages, the filter button and filtered pages, and a tile's product
// page (lookup 333).
#include "catalogue/InStoreProductDetailViewControllerWall.h"

#include "tests/devicewall/DeviceWallTest.h"

#include <gtest/gtest.h>

namespace {

using devicewalltest::device;
using testsupport::Reply;

// Opens a device wall, picks an account and checks what the resulting tab page shows and does. The
// open() helper keeps the wall in the fixture and returns its device list, or null when no wall
// came up, so each test asserts the list before using it. Replies are set up before the tap or
// drag that needs them, and time is advanced before a presented screen is looked for. The filter
// test writes the global filter set directly and reloads, so page and tiles are fetched again
// after each reload.
class DevicePageTest : public devicewalltest::DeviceWallTest {
protected:
    std::shared_ptr<DeviceWallDevicesViewController> open(const std::vector<fnd::Value>& firstPage) {
        wall = openWall();
        return wall ? chooseAccount(*wall, 0, firstPage, {page({})}) : nullptr;
    }
    // The price is a Value, not a number, so one table can mix a number, numeric text and text
    // that is no number at all. Row order is kept, and the tiles are expected to show the rows in
    // that order.
    static fnd::Value prices(std::vector<std::pair<fnd::Value, const char*>> rows) {
        fnd::Value out = fnd::Value::array();
        for (auto& [price, label] : rows) out.append(fnd::Value::dictionary({{"price", price}, {"label", label}}));
        return out;
    }
    // Labels that are gone or hidden are skipped, so a tile with unused price rows yields a
    // shorter list instead of blank strings. A device without prices therefore compares equal to
    // an empty list.
    static std::vector<std::string> shownTexts(const std::vector<std::weak_ptr<ui::Label>>& labels) {
        std::vector<std::string> out;
        for (const auto& weak : labels)
            if (auto label = weak.lock(); label && !label->isHidden()) out.push_back(label->text());
        return out;
    }

    // Null until open() runs. The tests look for presented screens on this controller, not on the
    // list.
    std::shared_ptr<DeviceWallSplitViewController> wall;
};

// The first device has three prices but the tile shows two, so the third row must vanish along
// with its label. Its name also checks that tags are dropped and the entity decoded. Numeric text
// is formatted like a number, "12.5" giving "$12.50", while "call us" gives "$0.00" and keeps its
// label.
TEST_F(DevicePageTest, TilesShowPricesNamesAndRatings) {
    struct Case {
        fnd::Value device;
        std::string name;
        std::vector<std::string> prices, labels;
    } cases[] = {
        {device("d1", "Nova &amp; <b>X</b>", prices({{499, "Full price"}, {"12.5", "Monthly"}, {1, "Beyond the rows"}})),
         "Nova & X", {"$499.00", "$12.50"}, {"Full price", "Monthly"}},
        {device("d2", "Zeta", prices({{"call us", "Trade-in"}})), "Zeta", {"$0.00"}, {"Trade-in"}},
        {device("d3", "Bare"), "Bare", {}, {}},
    };
    std::vector<fnd::Value> page;
    // Pushed in table order, because the loop below pairs tile i with case i.
    for (const Case& c : cases) page.push_back(c.device);
    auto list = open(page);
    ASSERT_TRUE(list);
    auto tiles = tilesOf(*list);
    // Must stop the test on a mismatch, since the loop indexes three tiles without another check.
    ASSERT_EQ(tiles.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(tiles[i]->deviceName.lock()->text(), cases[i].name);
        EXPECT_EQ(shownTexts(tiles[i]->priceLabels), cases[i].prices);
        EXPECT_EQ(shownTexts(tiles[i]->contractLabels), cases[i].labels);
        // No case sets a rating of its own, so every tile expects the same width: 4.5 of 5 stars
        // over 90 points is 81 points.
        EXPECT_FLOAT_EQ(tiles[i]->starRating.lock()->scalingView->frame().width(), 4.5 / 5 * 90);
        EXPECT_EQ(tiles[i]->frame().size, (ui::Size{290, 120}));
        EXPECT_FALSE(tiles[i]->deviceHasBeenAddedToCompare);
    }
}

TEST_F(DevicePageTest, TheTitleStripFollowsThePages) {
    auto list = open({device("a1")});
    ASSERT_TRUE(list);
    auto pages = list->pageCollectionView.lock();
    // The offsets sit on either side of the switch points, which are 320 apart. The index changes
    // halfway between pages: 159 still counts as page 0 and 160 as page 1, then 479 as page 1 and
    // 480 as page 2.
    struct Case {
        double offset;
        long page;
    } cases[] = {{0, 0}, {159, 0}, {160, 1}, {479, 1}, {480, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        pages->setContentOffset({c.offset, 0});
        EXPECT_EQ(InStorePageBarViewController::pageIndexOf(*pages), c.page);
    }

    // Each title's cell is as wide as its text in the title font plus 50 points; the current
    // one is red with its bar shown.
    queue({});
    // Both empty replies are queued before the drag, so that a device request started by the page
    // change finds an answer.
    queue({});
    // The loop above left the offset at 480, so the drag needs a fresh start from page 0.
    pages->setContentOffset({0, 0});
    pages->simulateDrag({-200, 0}, {-300, 0});
    // The loop checked the index worked out from an offset; this checks that a drag also moves the
    // list's own currentPage, which the strip has to match.
    EXPECT_EQ(list->currentPage, 1);
    driver.layout();
    auto strip = list->pageTitleCollectionView.lock();
    const auto font = ui::Font::fontWithName("OrvaneSorel-Bold", 14);
    const char* titles[] = {"All", "Phones", "Tablets"};
    for (long i = 0; i < 3; ++i) {
        SCOPED_TRACE(titles[i]);
        auto cell = std::dynamic_pointer_cast<DeviceWallPageTitleCell>(strip->cellForItemAtIndexPath({0, i}));
        ASSERT_TRUE(cell);
        EXPECT_DOUBLE_EQ(cell->frame().width(), ui::lineWidth(titles[i], *font) + 50);
        EXPECT_EQ(cell->label.lock()->text(), titles[i]);
        // Index 1 is "Phones", the page the drag ended on, so its bar is the one expected to be
        // visible.
        EXPECT_EQ(cell->selectionBar.lock()->isHidden(), i != 1);
        EXPECT_TRUE(ui::sameColor(cell->label.lock()->textColor(),
                                  i == 1 ? ui::Color::colorWithRed(0.929, 0.11, 0.141, 1)
                                         : ui::Color::colorWithRed(0.651, 0.651, 0.651, 1)));
    }
}

TEST_F(DevicePageTest, ActiveFiltersNarrowThePageAndTheButtonOffersToClearThem) {
    // Both devices carry a brand entry on purpose: a device without filter entries passes whatever
    // is ticked, and would stay on the page in both cases below.
    auto nova = device("nova", "", {}, fnd::Value::array({fnd::Value::dictionary(
                                           {{"filterby", "brand"}, {"subitems", fnd::Value::array({"Nova"})}})}));
    auto zeta = device("zeta", "", {}, fnd::Value::array({fnd::Value::dictionary(
                                           {{"filterby", "brand"}, {"subitems", fnd::Value::array({"Zeta"})}})}));
    auto list = open({nova, zeta});
    ASSERT_TRUE(list);
    auto page = pageOf(*list);
    EXPECT_EQ(page->filterBtn.lock()->titleForState(ui::ControlStateBits::Normal), "Filter");
    EXPECT_EQ(page->filterBtnWidth.lock()->constant(), 75);

    struct Case {
        const char* name;
        const char* brand;
        std::vector<std::string> shown;
    } cases[] = {{"one brand", "Zeta", {"zeta"}}, {"no device", "Orbit", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ticked option is built by hand and put into the global set, bypassing the filter
        // screen. The key "brand" has to equal the devices' "filterby" text for the two to meet.
        auto option = std::make_shared<ChildItem>();
        option->value = fnd::Value::array({c.brand});
        option->isChecked = true;
        gDeviceWallFilters = fnd::Value::dictionary({{"brand", fnd::Value::array({fnd::Value(option)})}});
        list->pageCollectionView.lock()->reloadData();
        // Fetched again after the reload, so the button and the empty notice are read from the
        // page now on show.
        page = pageOf(*list);
        std::vector<std::string> shown;
        for (auto& t : tilesOf(*list)) shown.push_back(t->productId);
        EXPECT_EQ(shown, c.shown);
        auto button = page->filterBtn.lock();
        EXPECT_EQ(button->titleForState(ui::ControlStateBits::Normal), "Clear Filters");
        EXPECT_EQ(page->filterBtnWidth.lock()->constant(), 95);
        // The notice is hidden while a device is left: hidden for "Zeta" with one tile, visible
        // for "Orbit" with none.
        EXPECT_EQ(page->noDevicesFoundView.lock()->isHidden(), !c.shown.empty());
    }

    // The "Orbit" filter is still active here, so this tap is on the button reading "Clear
    // Filters", and it opens the filter screen all the same.
    ASSERT_TRUE(driver.tap(page->filterBtn.lock()));
    advance(ui::ViewController::kTransitionDuration);
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(wall->presentedViewController());
    ASSERT_TRUE(nav);
    auto filters = std::dynamic_pointer_cast<DeviceWallFilterViewController>(nav->topViewController());
    ASSERT_TRUE(filters);
    EXPECT_EQ(filters->deviceWallDevicesViewController.lock(), list);
    EXPECT_EQ(WebServiceManager::sharedWebServiceManager().getCounterDictionary()["DWFilters"].intValue(), 1);
}

TEST_F(DevicePageTest, ATileOpensItsDeviceWallProductPage) {
    auto list = open({device("prod4711"), device("prod0815")});
    ASSERT_TRUE(list);
    backend.reply("getOptProductDetailsPageInfo",
                  R"({"response": {"cmd": "getOptProductDetailsPageInfo", "statuscode": "200", "cards": []}})");
    pageOf(*list)->collectionView.lock()->simulateTapOnItem({0, 1});
    // Looked for between the tap and the notification, while the lookup is still pending; after
    // the product page is up it must be gone.
    EXPECT_TRUE(driver.find<CustomActivityIndicatorView>());
    waitForNotification("NOTIFICATION_GET_SCANNED_PRODUCT_DETAIL_SUCCESS");
    // Item 1 is the second tile, so the request has to carry that tile's product id and not the
    // first one's.
    EXPECT_EQ(backend.lastCommand("getOptProductDetailsPageInfo")["accid"], fnd::Value("prod0815"));
    advance(ui::ViewController::kTransitionDuration);
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(wall->presentedViewController());
    ASSERT_TRUE(nav);
    EXPECT_TRUE(std::dynamic_pointer_cast<InStoreProductDetailViewControllerWall>(nav->topViewController()));
    EXPECT_FALSE(driver.find<CustomActivityIndicatorView>());

    // A failed lookup leaves the list as it was, with the failure alert.
    wall->dismissViewControllerAnimated(false);
    // Takes the place of the good reply before the next tap, so the same lookup now fails.
    backend.reply("getOptProductDetailsPageInfo", Reply::withStatus(500));
    pageOf(*list)->collectionView.lock()->simulateTapOnItem({0, 0});
    waitForNotification("NOTIFICATION_GET_SCANNED_PRODUCT_DETAIL_FAIL");
    EXPECT_EQ(driver.alertMessage(), "Unable to process your request");
    EXPECT_EQ(driver.alertButtonTitles(), std::vector<std::string>{"Cancel"});
    // The earlier product page was dismissed without animation, so a controller found here could
    // only come from the failed lookup.
    EXPECT_FALSE(wall->presentedViewController());
}

}  // namespace
