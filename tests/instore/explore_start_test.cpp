// The explore start screen: the zone strip's items and the two timers that grow and scroll it,
// its bound and endless wrap, the narrow strip of one or two zones, the zone pictures (the session
// cookie only to the backend's origin) and the start control.
#include "instore/InStoreExploreViewController.h"
#include "instore/InStoreExploreZoneViewController.h"
#include "services/InStoreGlobals.h"

#include "platform/foundation/Json.h"

#include "tests/instore/InStoreScreenTest.h"
#include "tests/support/ImageHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::ImageHost;

constexpr const char* kCookie = "JSESSIONID=ab12; Path=/";
// Item width 107 plus the layout's 10 points between columns.
constexpr double kPitch = 117;

// SetUp() fills the globals and the two picture hosts before a screen exists. A test then sets
// gInStoreZones and calls open(), in that order, so the zones are there when the screen loads.
class ExploreStartTest : public instoretest::InStoreScreenTest {
protected:
    void SetUp() override {
        InStoreScreenTest::SetUp();
        kInStoreServerRoot.set(backendHost.baseUrl());
        gInStoreSessionCookie.set(kCookie);
        gInStoreRootController = root;
        // 99 is also the type of the "Between zones" entry, so no real zone is current in these
        // tests.
        gInStoreBeaconType = 99;
        backendHost.addImage("/zones/5.png", ImageHost::Format::Png, 8, 8);
        otherHost.addImage("/zones/7.png", ImageHost::Format::Png, 8, 8);
        storeConfig(fnd::json::parse(R"({"zoneextras": {"startexplore": {"displaytitle": "Explore the store",
            "displaysubtitle": "Zone by zone", "displaydescription": "Walk up to a zone to see what it holds."}}})"));
    }
    // The fixture's own reference is dropped first, so it does not keep the screen alive while the
    // base class tears down.
    void TearDown() override {
        screen.reset();
        InStoreScreenTest::TearDown();
    }

    // Zone 99, zone 5 with its picture on the backend's host and zone 7 with one on another host.
    void useThreeZones() {
        // The two pictures sit on different hosts so that the cookie rule can be checked. Entry 99
        // has none and must not turn up in the strip.
        gInStoreZones = fnd::Value::array({
            zone("99", "Between zones", ""),
            zone("5", "Phones", backendHost.url("zones/5.png")),
            zone("7", "Tablets", otherHost.url("zones/7.png")),
        });
    }
    // An empty image leaves the "imageurl" key out instead of storing an empty text. Two beacon
    // ids are given so that a test can see which one is taken.
    static fnd::Value zone(const char* type, const char* name, const std::string& image) {
        fnd::Value z = fnd::Value::dictionary({{"type", type}, {"name", name},
                                               {"beaconids", fnd::Value::array({"1", "2"})}});
        if (!image.empty()) z.set("imageurl", image);
        return z;
    }
    // A failed ASSERT_TRUE leaves only this helper, not the test that called it. The push is not
    // animated, and layout() runs at once so that the strip has its cells before a test reads it.
    void open() {
        auto board = ui::Storyboard::storyboardWithName("InStoreExplore");
        screen = std::dynamic_pointer_cast<InStoreExploreViewController>(
            board->instantiateViewControllerWithIdentifier("ExploreHome"));
        ASSERT_TRUE(screen);
        nav->pushViewController(screen, false);
        driver.layout();
    }
    // The outlet is a weak reference, so this and stripOffset() may be called only while the
    // screen is alive.
    ui::CollectionViewRef strip() const { return screen->collectionView.lock(); }
    double stripOffset() const { return strip()->contentOffset().x; }

    ImageHost backendHost, otherHost;
    std::shared_ptr<InStoreExploreViewController> screen;
};

TEST_F(ExploreStartTest, TheStripStartsWithThreeCopiesAndScrollsAPointEveryTwentiethOfASecond) {
    useThreeZones();
    open();
    const std::vector<std::string> three{"5", "7", "5", "7", "5", "7"};
    EXPECT_EQ(screen->mList, three);
    EXPECT_EQ(strip()->numberOfItemsInSection(0), 6);
    EXPECT_FALSE(strip()->isUserInteractionEnabled());
    // The pictures are keyed by zone type: one entry for each zone, however many copies the strip
    // holds, and none for zone 99.
    EXPECT_EQ(screen->imageUrlList,
              fnd::Value::dictionary({{"5", backendHost.url("zones/5.png")}, {"7", otherHost.url("zones/7.png")}}));
    EXPECT_TRUE(driver.isShowing("Explore the store"));
    EXPECT_TRUE(driver.isShowing("Zone by zone"));
    EXPECT_TRUE(driver.isShowing("Walk up to a zone to see what it holds."));

    // Both timers are dereferenced next, so a null one has to end the test here.
    ASSERT_TRUE(gExploreReloadTimer && gExploreScrollTimer);
    EXPECT_EQ(gExploreReloadTimer->timeInterval(), 5.0);
    EXPECT_EQ(gExploreScrollTimer->timeInterval(), 0.05);
    EXPECT_EQ(gExploreScrollOffset, 0);
    advance(0.05);
    EXPECT_EQ(gExploreScrollOffset, 1);
    advance(1);
    // One step came from the first 0.05 s and 1 / 0.05 = 20 from the second after it, which makes
    // 21.
    EXPECT_EQ(gExploreScrollOffset, 21);
    // Each step scrolls over 0.3 s; the strip is at most the newest step behind.
    EXPECT_NEAR(stripOffset(), gExploreScrollOffset, 1);

    advance(4);   // past five seconds: one more copy
    // The clock stands at 0.05 + 1 + 4 = 5.05 s, so the 5-second timer has fired once: four copies
    // of two zones are eight items.
    EXPECT_EQ(screen->mList.size(), 8u);
    EXPECT_EQ(strip()->numberOfItemsInSection(0), 8);
}

TEST_F(ExploreStartTest, TheStripIsBoundedAndItsOffsetWrapsByOneCopy) {
    useThreeZones();
    open();
    // A minute holds 12 reloads and 1200 scroll steps. The list must therefore reach its bound in
    // the first minute and stay there, while the offset wraps about five times, as one copy is 2 *
    // 117 = 234 points wide.
    for (int minute = 0; minute < 3; ++minute) {
        advance(60);
        EXPECT_EQ(screen->mList.size(), 2 * InStoreExploreViewController::kMaxZoneListCopies);
        EXPECT_GE(gExploreScrollOffset, 0);
        // The limit is strict: an offset of 234 would show the same as 0, so the wrap has to come
        // before it.
        EXPECT_LT(gExploreScrollOffset, 2 * kPitch);
    }
    // The strip always has content past what it shows.
    EXPECT_LE(stripOffset() + strip()->bounds().width(), strip()->collectionViewContentSize().width);
    EXPECT_NEAR(stripOffset(), gExploreScrollOffset, 1);

    // A new screen goes on from where the last one was.
    const int offset = gExploreScrollOffset;
    // The navigation controller and the fixture both hold the screen, so both let go of it. The
    // offset is a global and outlives it.
    nav->setViewControllers({std::make_shared<ui::ViewController>()});
    screen.reset();
    open();
    advance(0.05);
    // The modulo covers a last offset of 233, after which the next step is 0.
    EXPECT_EQ(gExploreScrollOffset, (offset + 1) % static_cast<int>(2 * kPitch));
}

TEST_F(ExploreStartTest, TheTimersStopWhenTheScreenGoesAway) {
    useThreeZones();
    open();
    std::weak_ptr<InStoreExploreViewController> weak = screen;
    nav->setViewControllers({std::make_shared<ui::ViewController>()});
    screen.reset();
    driver.layout();
    // An expired pointer shows that the running timers did not keep the screen alive.
    ASSERT_TRUE(weak.expired());
    // The globals still hold the timer objects, so they can be asked whether they were stopped.
    EXPECT_FALSE(gExploreReloadTimer->isValid());
    EXPECT_FALSE(gExploreScrollTimer->isValid());
    const int offset = gExploreScrollOffset;
    // Ten seconds would be 200 scroll steps if the timer still ran.
    advance(10);
    EXPECT_EQ(gExploreScrollOffset, offset);
}

struct NarrowCase {
    const char* name;
    std::vector<const char*> types;
    std::vector<std::string> items;
    double width;
};

// Joins the fixture above with gtest's parameter, so each case gets its own SetUp() and
// TearDown().
class ExploreStartNarrowTest : public ExploreStartTest, public ::testing::WithParamInterface<NarrowCase> {};

TEST_P(ExploreStartNarrowTest, FewerThanThreeZonesStandStillInANarrowStrip) {
    const NarrowCase& c = GetParam();
    gInStoreZones = fnd::Value::array();
    for (const char* type : c.types) gInStoreZones.append(zone(type, "Zone", ""));
    open();
    EXPECT_EQ(screen->mList, c.items);
    EXPECT_FALSE(gExploreReloadTimer);
    EXPECT_FALSE(gExploreScrollTimer);
    EXPECT_TRUE(screen->overlayImgLeft.lock()->isHidden());
    EXPECT_TRUE(screen->overlayImgRight.lock()->isHidden());
    const ui::Rect bounds = screen->containerCollection.lock()->bounds();
    // Whatever the full width W, W - 2 * (W / 2 - 110) is 220 and W - 2 * (W / 2 - 53) is 106. The
    // first case has one item but still 220: the width goes by the entries in gInStoreZones, with
    // 99 counted, not by the items shown.
    EXPECT_EQ(bounds.width(), c.width);
    EXPECT_EQ(bounds.height(), 568 - 20);
    advance(10);
    EXPECT_EQ(gExploreScrollOffset, 0);
    EXPECT_EQ(stripOffset(), 0);
}

// The strip narrows by (width / 2 - 110) on each side for two zones, (width / 2 - 53) for one.
INSTANTIATE_TEST_SUITE_P(Zones, ExploreStartNarrowTest,
                         ::testing::Values(NarrowCase{"TwoZonesOneOutside", {"99", "5"}, {"5"}, 220},
                                           NarrowCase{"TwoZones", {"5", "7"}, {"5", "7"}, 220},
                                           NarrowCase{"OneZone", {"5"}, {"5"}, 106},
                                           NarrowCase{"NoZones", {}, {}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExploreStartTest, ZonePicturesCarryTheSessionCookieOnlyToTheBackend) {
    useThreeZones();
    // The host has no picture under this path, so zone 8 stands for a download that fails.
    gInStoreZones.append(zone("8", "Audio", otherHost.url("zones/missing.png")));
    open();
    ASSERT_TRUE(runUntil([&] {
        return screen->imageList["5"]->image && screen->imageList["7"]->image &&
               otherHost.requests("GET", "/zones/missing.png").size() == 1;
    }));
    // The condition is never true, so this just lets a little more time pass. A second request for
    // a picture would then show in the counts below.
    runUntil([] { return false; }, 0.05);

    auto own = backendHost.requests("GET", "/zones/5.png");
    // Zone 5 is in the strip several times, yet its picture is fetched once.
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].header("Cookie"), kCookie);
    auto other = otherHost.requests("GET", "/zones/7.png");
    ASSERT_EQ(other.size(), 1u);
    EXPECT_FALSE(other[0].hasHeader("Cookie"));
    EXPECT_FALSE(screen->imageList["8"]->image);
    EXPECT_EQ(screen->imageList["5"]->name, "Phones");
    // The first of the zone's two beacon ids.
    EXPECT_EQ(screen->imageList["5"]->beaconId, "1");

    // The strip shows the pictures with the zones' names; a zone without one keeps its name.
    driver.layout();
    int withPicture = 0, audio = 0;
    for (const ui::CollectionViewCellRef& cell : strip()->visibleCells()) {
        auto item = std::dynamic_pointer_cast<CarouselItem>(cell);
        ASSERT_TRUE(item);
        const std::string name = item->bottomTitle.lock()->text();
        if (item->imageView.lock()->image()) ++withPicture;
        if (name == "Audio") {
            ++audio;
            EXPECT_FALSE(item->imageView.lock()->image());
        }
        EXPECT_EQ(item->box.lock()->layer()->borderWidth(), 1);
    }
    // Without these two counts the loop would also pass if no cell, or only one kind of cell, were
    // visible.
    EXPECT_GT(withPicture, 0);
    EXPECT_GT(audio, 0);
}

TEST_F(ExploreStartTest, StartPushesTheZoneScreenWithTheZonePictures) {
    useThreeZones();
    open();
    ASSERT_TRUE(driver.tapText("Start Exploring"));
    // Moves the clock past the push, so that the zone screen is on top.
    advance(ui::ViewController::kTransitionDuration);
    auto zoneScreen = std::dynamic_pointer_cast<InStoreExploreZoneViewController>(nav->topViewController());
    ASSERT_TRUE(zoneScreen);
    EXPECT_EQ(zoneScreen->coverPhotos, screen->imageUrlList);
}

}  // namespace
