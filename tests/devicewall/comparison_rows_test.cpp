// The comparison's rows and fill gauges, loaded from their nibs and filled from device entries the
// way the compare reply sends them.
#include "devicewall/DeviceWallCollectionViewCell.h"
#include "devicewall/InStoreRatingGauges.h"
#include "tests/support/Pixels.h"
#include "tests/support/TestEnvironment.h"

#include "platform/render/Painter.h"

#include "platform/ui/Color.h"
#include "platform/ui/Nib.h"

#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using fnd::Value;

// Rows come from their nibs and are configured with parsed JSON entries, while gauges are built
// directly with a frame. The checks read labels, hidden flags, frames and drawn pixels. Several
// tests configure one cell again and again, so each configure call must also undo what the
// previous entry left behind.
class ComparisonRowsTest : public testsupport::AppTest {
protected:
    template <class Cell>
    std::shared_ptr<Cell> row(const std::string& nib) {
        // Index 0 is the only object read, so the row has to be the first top-level object of its
        // nib and be of the requested class.
        auto cell = ui::Nib::loadNamed(nib, nullptr)[0].objectAs<Cell>();
        EXPECT_TRUE(cell) << nib;
        return cell;
    }
    static Value device(const std::string& json) { return fnd::json::parse(json); }
};

// The gauge is 100 points high, so fillHeight is also the filled percentage: 48 of 64 gives 75.
struct GaugeCase {
    float rating, max;
    double fillHeight;   // of a 100-point-high gauge
};

// The fill is rating / max held between 0 and 1: 80 of 64 stops at 100 and -3 of 10 at 0. A max of
// zero or below, or a NaN on either side, gives an empty gauge instead of an infinite or NaN
// frame.
TEST_F(ComparisonRowsTest, GaugeFillsTheLowerFractionAndNeverTurnsInvalid) {
    const GaugeCase cases[] = {
        {48, 64, 75}, {0, 64, 0}, {64, 64, 100}, {80, 64, 100},
        {5, 0, 0}, {0, 0, 0}, {-3, 10, 0}, {NAN, 10, 0}, {5, NAN, 0}, {5, -1, 0},
    };
    for (const GaugeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rating << " of " << c.max);
        // Both gauge kinds go through the same checks by way of their common base, although their
        // update methods have different names.
        for (int kind = 0; kind < 2; ++kind) {
            std::shared_ptr<InStoreFillGauge> gauge;
            if (kind == 0) {
                auto memory = std::make_shared<InStoreMemoryCardRatingView>(ui::Rect{0, 0, 80, 100});
                memory->updateRating(30, 60);   // a later update only moves the parts it made
                memory->updateRating(c.rating, c.max);
                gauge = memory;
            } else {
                auto battery = std::make_shared<InStoreBatteryRatingView>(ui::Rect{0, 0, 80, 100});
                battery->updateBatteryRating(c.rating, c.max);
                gauge = battery;
            }
            ASSERT_TRUE(gauge->scalingView);
            const ui::Rect fill = gauge->scalingView->frame();
            EXPECT_DOUBLE_EQ(fill.height(), c.fillHeight);
            // The fill hangs from the bottom edge, so its top moves as its height changes: a
            // height of 75 starts at y 25, an empty fill at y 100.
            EXPECT_DOUBLE_EQ(fill.y(), 100 - c.fillHeight);
            EXPECT_DOUBLE_EQ(fill.width(), 80);
            // The mask stays over the gauge whatever the fill height.
            const ui::Rect mask = gauge->maskLayer->frame();
            // The mask belongs to the fill view's layer, so its frame is in the fill's coordinates
            // and must cancel the fill's offset. With the fill at y 25 the mask sits at -25;
            // without that shift the shape would slide down as the rating falls.
            EXPECT_DOUBLE_EQ(mask.y() + fill.y(), 0);
            EXPECT_DOUBLE_EQ(mask.height(), 100);
            EXPECT_EQ(gauge->scalingView->layer()->mask(), gauge->maskLayer);
            // The memory gauge has been updated twice by now and the battery gauge once. One
            // subview in both cases shows that a second update reuses the fill view rather than
            // stacking another.
            EXPECT_EQ(gauge->subviews().size(), 1u);
        }
    }
}

// A gauge's shape at twice the point size: opaque but for a clear band down its left 10 points,
// which the fill must not show through.
ui::ImageRef gaugeShape(ui::Size size) {
    // The image has scale 2, so 82 by 70 points become 164 by 140 pixels.
    const int w = static_cast<int>(size.width * 2), h = static_cast<int>(size.height * 2);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 0);
    // Starting x at pixel 20 leaves the left 10 points clear. Only the fourth byte of each pixel,
    // its alpha, is set; the colour bytes stay zero, since it is the alpha that masks.
    for (int y = 0; y < h; ++y)
        for (int x = 20; x < w; ++x) rgba[(static_cast<std::size_t>(y) * w + x) * 4 + 3] = 255;
    return std::make_shared<ui::Image>(w, h, 2, std::move(rgba));
}

TEST_F(ComparisonRowsTest, GaugePicturesShowTheFillInTheLowerFractionOfTheShape) {
    // Each shape has the same size as the gauge built below, so a point in the gauge is the same
    // point in the shape and the clear band lies at a known x.
    ui::Image::registerNamed("memoryCardMask", gaugeShape({82, 70}));
    ui::Image::registerNamed("batteryFillMask", gaugeShape({70, 120}));
    // The share is counted from the top, so it is one minus the clamped fraction: 16 of 64 leaves
    // 0.75 empty, and 80 of 64 leaves nothing empty.
    struct Case {
        float rating, max;
        double filledFrom;   // the share of the height above the fill
    } cases[] = {{48, 64, 0.25}, {80, 64, 0}, {0, 64, 1}, {16, 64, 0.75}};
    const testsupport::Rgba red{255, 0, 0, 255};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rating << " of " << c.max);
        auto memory = std::make_shared<InStoreMemoryCardRatingView>(ui::Rect{0, 0, 82, 70});
        memory->updateRating(c.rating, c.max);
        auto battery = std::make_shared<InStoreBatteryRatingView>(ui::Rect{0, 0, 70, 120});
        battery->updateBatteryRating(c.rating, c.max);
        for (const std::shared_ptr<InStoreFillGauge>& gauge : {std::shared_ptr<InStoreFillGauge>(memory),
                                                               std::shared_ptr<InStoreFillGauge>(battery)}) {
            auto picture = render::drawView(*gauge, 2);
            ASSERT_TRUE(picture);
            const ui::Size size = gauge->bounds().size;
            // For 48 of 64 the edge is at 17.5 points in the 70-point memory gauge and at 30 in
            // the 120-point battery gauge. Sampling one point to either side keeps clear of the
            // boundary itself.
            const double edge = c.filledFrom * size.height;
            // A full gauge has no row above the fill and an empty one has none below the edge, so
            // these guards keep the samples inside the picture.
            if (c.filledFrom > 0)
                EXPECT_EQ(testsupport::pixelAt(*picture, size.width / 2, edge - 1).a, 0) << "above the fill";
            if (c.filledFrom < 1) {
                EXPECT_TRUE(testsupport::colorNear(testsupport::pixelAt(*picture, size.width / 2, edge + 1), red));
                EXPECT_TRUE(testsupport::colorNear(testsupport::pixelAt(*picture, size.width / 2, size.height - 1), red));
            }
            // The fill view spans the full width, so at x 5 only the mask's clear band can keep
            // the red from showing.
            EXPECT_EQ(testsupport::pixelAt(*picture, 5, size.height - 1).a, 0) << "outside the shape";
        }
    }
}

TEST_F(ComparisonRowsTest, MemoryRowShowsCapacitiesAndGauge) {
    // The first capacity goes to the main label as "16 GB"; each later one is appended as a space,
    // the number and "GB" without a gap. Capacities may be numbers or strings, and an empty list
    // hides the main label and its caption.
    struct Case {
        const char* capacity;
        const char* main;
        bool mainShown;
        const char* others;
        bool othersStaticShown;
    } cases[] = {
        {"[16, 32, 64]", "16 GB", true, " 32GB 64GB", true},
        {"[\"16\"]", "16 GB", true, "", false},
        {"[]", "", false, "", false},
    };
    auto cell = row<MemoryCollectionViewCell>("DeviceWallMemoryRow");
    // The maximum arrives as a string here and as a number in the battery threshold of the next
    // test; the rows must read both.
    const Value threshold = device(R"({"category": "memory", "max": "64"})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        // The main label is blanked by hand so that the empty list does not read the "16 GB" of
        // the case before. That case therefore proves the label is hidden, not that configure
        // clears its text. The label of other capacities is not blanked, so configure has to clear
        // that one itself.
        cell->memoryCardLabelLabel.lock()->setText("");
        cell->configure(device(std::string(R"({"status": "Device Found", "deviceName": "Phone", "memory": {"capacity": )") +
                               c.capacity + R"(, "memoryRating": 48}})"),
                        0, threshold);
        EXPECT_EQ(cell->productName.lock()->text(), "Phone");
        EXPECT_EQ(cell->memoryCardLabelLabel.lock()->text(), c.main);
        EXPECT_EQ(cell->memoryCardLabelLabel.lock()->isHidden(), !c.mainShown);
        EXPECT_EQ(cell->memoryCardLabelStaticLabel.lock()->isHidden(), !c.mainShown);
        EXPECT_EQ(cell->otherMemoryCardLabel.lock()->text(), c.others);
        EXPECT_EQ(cell->otherMemoryCardStaticLabel.lock()->isHidden(), !c.othersStaticShown);
        auto gauge = cell->memoryView.lock();
        EXPECT_FALSE(gauge->isHidden());
        // The gauge is shown even when the capacity list is empty, because it depends on the
        // rating: 48 of 64 fills 0.75 of its height.
        EXPECT_DOUBLE_EQ(gauge->scalingView->frame().height(), 0.75 * gauge->bounds().height());
    }
}

TEST_F(ComparisonRowsTest, MissingDeviceHidesItsValuesAndAReusedRowShowsThemAgain) {
    auto memory = row<MemoryCollectionViewCell>("DeviceWallMemoryRow");
    auto battery = row<BatteryCollectionViewCell>("DeviceWallBatteryRow");
    const Value missing = device(R"({"status": "Device not found", "deviceName": "Ghost", "id": "9"})");
    const Value found = device(R"({"status": "Device Found", "deviceName": "Phone", "memory": {"capacity": [16, 32]},
                                   "battery": {"usage_Time": "20", "batteryRating": 5}})");
    const Value threshold = device(R"({"category": "battery", "max": 10})");
    memory->configure(missing, 1, threshold);
    battery->configure(missing, 1, threshold);
    // For a device that was not found the row shows the status text in place of the name, so
    // "Ghost" must not appear.
    EXPECT_EQ(memory->productName.lock()->text(), "Device not found");
    // The views have different classes, so they are converted to weak pointers to the common view
    // class to share one loop.
    for (const auto& view : {std::weak_ptr<ui::View>(memory->memoryView), std::weak_ptr<ui::View>(memory->memoryImageView),
                             memory->memoryRating, std::weak_ptr<ui::View>(memory->memoryCardLabelLabel),
                             std::weak_ptr<ui::View>(memory->otherMemoryCardStaticLabel)}) {
        EXPECT_TRUE(view.lock()->isHidden());
    }
    EXPECT_TRUE(battery->batteryView.lock()->isHidden());
    EXPECT_TRUE(battery->batteryStaticLabel.lock()->isHidden());
    EXPECT_EQ(battery->batteryLabel.lock()->text(), "");

    // The same two cells now receive a found device. Whatever the missing entry hid must be shown
    // again explicitly, or a recycled row would stay blank.
    memory->configure(found, 2, threshold);
    battery->configure(found, 2, threshold);
    for (const auto& view : {std::weak_ptr<ui::View>(memory->memoryView), std::weak_ptr<ui::View>(memory->memoryImageView),
                             memory->memoryRating, std::weak_ptr<ui::View>(memory->memoryCardLabelLabel),
                             std::weak_ptr<ui::View>(memory->otherMemoryCardStaticLabel)}) {
        EXPECT_FALSE(view.lock()->isHidden());
    }
    EXPECT_FALSE(battery->batteryView.lock()->isHidden());
    EXPECT_FALSE(battery->batteryRating.lock()->isHidden());
    EXPECT_EQ(battery->batteryLabel.lock()->text(), "20 hours");
    // A rating of 5 against the threshold's 10 fills half the gauge.
    EXPECT_DOUBLE_EQ(battery->batteryScaleView.lock()->scalingView->frame().height(),
                     0.5 * battery->batteryScaleView.lock()->bounds().height());
}

TEST_F(ComparisonRowsTest, RowsAlternateGreyAndWhiteFromGrey) {
    auto cell = row<OperatingSystemCollectionViewCell>("DeviceWallOSRow");
    const Value entry = device(R"({"status": "Device Found", "os": "iOS 8"})");
    // The second argument is the row's index, and its parity picks the background: 0 is grey, 1 is
    // white.
    cell->configure(entry, 0, {});
    EXPECT_TRUE(cell->backgroundColorView.lock()->backgroundColor()->isEqual(*ui::Color::groupTableViewBackgroundColor()));
    cell->configure(entry, 1, {});
    EXPECT_TRUE(cell->backgroundColorView.lock()->backgroundColor()->isEqual(*ui::Color::whiteColor()));
}

TEST_F(ComparisonRowsTest, OperatingSystemIconAndDecodedName) {
    struct Case {
        const char* os;
        const char* icon;
        const char* shown;
    } cases[] = {
        {"Android 4.4", "Icon-OS-Android", "Android 4.4"},
        {"Windows Phone 8.1", "Icon-OS-Windows", "Windows Phone 8.1"},
        {"BlackBerry 10", "Icon-OS-Blackberry", "BlackBerry 10"},
        {"iOS 8", "Icon-OS-Apple", "iOS 8"},
        {"webOS", "", "webOS"},
        {"Tools &amp; Toys", "", "Tools & Toys"},
    };
    auto cell = row<OperatingSystemCollectionViewCell>("DeviceWallOSRow");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.os);
        // The name is shown with its HTML entities decoded, so "&amp;" becomes "&".
        cell->configure(Value::dictionary({{"status", Value("Device Found")}, {"os", Value(c.os)}}), 0, {});
        EXPECT_EQ(cell->operatingSystemLabel.lock()->text(), c.shown);
        EXPECT_EQ(OperatingSystemCollectionViewCell::iconNameForOS(c.os), c.icon);
        // The cell is reused, so "webOS", which has no icon, must also remove the Apple picture
        // left by the case before it.
        EXPECT_EQ(cell->productImage.lock()->image() != nullptr, *c.icon != '\0');
    }
}

TEST_F(ComparisonRowsTest, PriceTexts) {
    auto cell = row<PriceCollectionViewCell>("DeviceWallPriceRow");
    // A numeric price gets a dollar sign, and the monthly one also gets " /mo". The two-year price
    // "N/A" is not a number and is shown as it came.
    cell->configure(device(R"({"status": "Device Found", "image": "http", "plans": {
        "fullRetailPrice": {"price": "199.99", "label": "Full retail"},
        "twoYearPrice": {"price": "N/A", "label": "2-year"},
        "taboRemainingMonth": {"price": "8.33", "label": "Monthly"}}})"),
                    0, {});
    EXPECT_EQ(cell->fullPriceLabel.lock()->text(), "$199.99");
    EXPECT_EQ(cell->fullPriceStaticLabel.lock()->text(), "Full retail");
    EXPECT_EQ(cell->contractPriceLabel.lock()->text(), "N/A");
    EXPECT_EQ(cell->orvaneTABOPriceLabel.lock()->text(), "$8.33 /mo");
    EXPECT_EQ(cell->orvaneTABOPriceStaticLabel.lock()->text(), "Monthly");
    // Without a numeric monthly price both monthly labels go blank, even when the entry has a
    // caption. The cell still holds "$8.33 /mo" from the call above, so this also checks that old
    // text is cleared.
    for (const char* monthly : {R"({})", R"({"price": null, "label": "Monthly"})", R"({"price": "failed", "label": "M"})"}) {
        SCOPED_TRACE(monthly);
        cell->configure(device(std::string(R"({"status": "Device Found", "plans": {"taboRemainingMonth": )") + monthly + "}}"),
                        0, {});
        EXPECT_EQ(cell->orvaneTABOPriceLabel.lock()->text(), "");
        EXPECT_EQ(cell->orvaneTABOPriceStaticLabel.lock()->text(), "");
    }
    // A status other than "Device Found" empties the row, including the image address.
    cell->configure(device(R"({"status": "gone"})"), 0, {});
    EXPECT_EQ(cell->fullPriceLabel.lock()->text(), "");
    EXPECT_EQ(cell->productImage.lock()->currentImageUrl(), "");
}

TEST_F(ComparisonRowsTest, RatingShowsNumberAndStars) {
    auto cell = row<RatingCollectionViewCell>("DeviceWallRatingRow");
    cell->configure(device(R"({"status": "Device Found", "rating": "4.5"})"), 0, {});
    auto stars = cell->ratingView.lock();
    EXPECT_EQ(cell->ratingNumberLabel.lock()->text(), "4.5");
    EXPECT_FALSE(stars->isHidden());
    // The stars are clipped by width on a scale of five: 4.5 / 5 is 0.9 of the view.
    EXPECT_DOUBLE_EQ(stars->scalingView->frame().width(), 0.9 * stars->bounds().width());
    cell->configure(device(R"({"status": "Device Found", "rating": "N/A"})"), 1, {});
    EXPECT_EQ(cell->ratingNumberLabel.lock()->text(), "N/A");
    EXPECT_TRUE(stars->isHidden());
    // An entry with no status counts as not found, so its rating of 3 is ignored.
    cell->configure(device(R"({"rating": "3"})"), 1, {});
    EXPECT_EQ(cell->ratingNumberLabel.lock()->text(), "");
    EXPECT_TRUE(stars->isHidden());
}

TEST_F(ComparisonRowsTest, RemoveButtonHandsThePageItsRow) {
    auto cell = row<BatteryCollectionViewCell>("DeviceWallBatteryRow");
    // A tap before a completion handler is set must pass without effect.
    cell->addToCompareDevicesBtn.lock()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);   // no handler
    ui::IndexPath got;
    std::string gotId;
    cell->setIndexPath(ui::IndexPath::indexPathForItem(2, 0));
    cell->setDeviceId("p-7");
    cell->setCompletionHandler([&](const ui::IndexPath& path, const std::string& id) {
        got = path;
        gotId = id;
    });
    // The cell hands back the index path and id it was given, so the page must set both again
    // whenever it reuses the cell for another device.
    cell->addToCompareDevicesBtn.lock()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(got.item(), 2);
    EXPECT_EQ(gotId, "p-7");
}

}  // namespace
