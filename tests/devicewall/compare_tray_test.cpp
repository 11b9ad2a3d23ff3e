// The compare tray: devices added from their tiles up to four (the fifth refused with the limit
// alert), the tiles following the tray's list, the two-half slot refresh after a removal, the
// window states, and the compareDevices request with its outcomes.
#include "devicewall/DeviceWallCompareMaximizedViewController.h"

#include "tests/devicewall/DeviceWallTest.h"
#include "tests/support/Pixels.h"

#include "platform/render/Painter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using devicewalltest::devices;
using testsupport::Reply;

class CompareTrayTest : public devicewalltest::DeviceWallTest {
protected:
    void SetUp() override {
        DeviceWallTest::SetUp();
        wall = openWall();
        ASSERT_TRUE(wall);
        // The last of the five tiles asks a next page, which has no devices.
        list = chooseAccount(*wall, 0, devices("a", 5), {page({})});
        ASSERT_TRUE(list);
        tray = wall->deviceWallCompareViewController;
        steps(3);   // the header strip is up
    }

    // The tile of the device, scrolled into view.
    DeviceWallDeviceCellRef tile(const std::string& id) {
        auto page = pageOf(*list);
        const std::vector<fnd::Value> shown = page->deviceObjectArray.elements();
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (shown[i].objectAs<DeviceWallDeviceObject>()->deviceProductId.stringValue() == id)
                page->collectionView.lock()->scrollToItemAtIndexPath({0, static_cast<long>(i)},
                                                                     ui::CollectionViewScrollPositionTop, false);
        for (auto& t : tilesOf(*list))
            if (t->productId == id) return t;
        return nullptr;
    }
    // The tile shows a picture, then its compare button is tapped.
    void tapCompare(const DeviceWallDeviceCellRef& t) {
        ASSERT_TRUE(t);
        t->image.lock()->setImage(ui::Image::imageWithSize({70, 100}));
        ASSERT_TRUE(driver.tap(t->plusButtonLarge.lock()));
    }
    // `n` animation steps of 0.2 s, with room for the clock's rounding of chained steps.
    void steps(int n) { advance(n * DeviceWallCompareViewController::kStepDuration + 0.01); }
    // Both steps of the half tray, then the slot refresh and the picture's pop-in.
    void settleHalfTray() {
        steps(2);
        steps(2);
    }
    std::vector<std::string> compareIds() const {
        std::vector<std::string> ids;
        for (const auto& e : wall->returnArrayOfCompareDevices()) ids.push_back(e->productId.stringValue());
        return ids;
    }
    bool slotShows(std::size_t k) const { return tray->compareImageViews[k].lock()->image() != nullptr; }
    bool plusIcon(const DeviceWallDeviceCellRef& t) const {
        return t->plusButton.lock()->imageForState(ui::ControlStateBits::Normal)->name() == DeviceWallPagesCell::kPlusImage;
    }
    void add(const std::string& id) {
        auto entry = std::make_shared<DeviceWallCompareDeviceObject>();
        entry->productId = id;
        entry->image = ui::Image::imageWithSize({70, 100});
        entry->addDeviceToCompare = true;
        fnd::NotificationCenter::defaultCenter().post(DeviceWallCompareViewController::kAddedDevice, fnd::Value(entry));
    }

    std::shared_ptr<DeviceWallSplitViewController> wall;
    std::shared_ptr<DeviceWallDevicesViewController> list;
    std::shared_ptr<DeviceWallCompareViewController> tray;
};

void collectOutlines(const ui::ViewRef& view, std::vector<std::shared_ptr<DashedBoarderView>>& out) {
    if (auto outline = std::dynamic_pointer_cast<DashedBoarderView>(view)) out.push_back(outline);
    for (const auto& sub : view->subviews()) collectOutlines(sub, out);
}

TEST_F(CompareTrayTest, EachSlotShowsALightGreyDashedOutline) {
    tapCompare(tile("a1"));
    settleHalfTray();   // the slots show
    ui::View::runPasses();
    std::vector<std::shared_ptr<DashedBoarderView>> outlines;
    collectOutlines(tray->view(), outlines);
    ASSERT_FALSE(outlines.empty());
    for (const auto& outline : outlines) {
        ASSERT_TRUE(outline->drawing());
        auto picture = render::drawView(*outline, 2);
        ASSERT_TRUE(picture);
        const double w = outline->bounds().width(), h = outline->bounds().height();
        // Five points drawn, five left out, from the bottom-left corner along the bottom edge and
        // up the right one, in the light grey with no antialiasing.
        const testsupport::Rgba grey{170, 170, 170, 255};
        EXPECT_TRUE(testsupport::colorNear(testsupport::pixelAt(*picture, 2.5, h - 0.5), grey, 1));
        EXPECT_EQ(testsupport::pixelAt(*picture, 7.5, h - 0.5).a, 0);
        EXPECT_TRUE(testsupport::colorNear(testsupport::pixelAt(*picture, 12.5, h - 0.5), grey, 1));
        // The dashes go on round the corner: 2.5 points up the right edge is w + 2.5 along.
        const bool drawnUpTheSide = std::fmod(w + 2.5, 10) < 5;
        EXPECT_EQ(testsupport::pixelAt(*picture, w - 0.5, h - 2.5).a, drawnUpTheSide ? 255 : 0);
        EXPECT_EQ(testsupport::pixelAt(*picture, w / 2, h / 2).a, 0) << "the outline is not filled";
    }
}

TEST_F(CompareTrayTest, FiveDevicesFromTheirTilesTheFifthIsRefused) {
    const double height = wall->view()->bounds().height();
    EXPECT_EQ(wall->bottomViewTopSpacing.lock()->constant(), height - 44);
    EXPECT_EQ(wall->topViewBottomSpacing.lock()->constant(), 44);

    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        auto t = tile("a" + std::to_string(k));
        tapCompare(t);
        EXPECT_FALSE(t->plusButtonLarge.lock()->isUserInteractionEnabled());
        EXPECT_FALSE(plusIcon(t)) << "the tray answered before the tap returned";
        settleHalfTray();
        EXPECT_TRUE(slotShows(k - 1));
        EXPECT_FALSE(tray->compareSubtractButtons[k - 1].lock()->isHidden());
        EXPECT_EQ(tray->maximizeBtn.lock()->isEnabled(), k >= 2);
        EXPECT_EQ(wall->bottomViewTopSpacing.lock()->constant(), height - tray->halfView.lock()->bounds().height());
        auto close = list->closeCompareBtn.lock();
        EXPECT_FALSE(close->isHidden());
        // A tap above the half tray brings the header strip back.
        ASSERT_TRUE(driver.tap(close));
        steps(3);
        EXPECT_TRUE(close->isHidden());
        EXPECT_TRUE(tray->halfView.lock()->isHidden());
        advance(DeviceWallDeviceCell::kReenableDelay);
        EXPECT_TRUE(t->plusButtonLarge.lock()->isUserInteractionEnabled());
    }
    EXPECT_EQ(compareIds(), (std::vector<std::string>{"a1", "a2", "a3", "a4"}));

    auto fifth = tile("a5");
    tapCompare(fifth);
    EXPECT_TRUE(driver.hasAlert());
    EXPECT_EQ(driver.alertTitle(), "Compare Limit Reached");
    EXPECT_EQ(driver.alertMessage(),
              "You can compare up to 4 devices. To compare this device, please removed another device first.");
    driver.pressAlertButton("OK");
    EXPECT_EQ(compareIds().size(), 4u);
    EXPECT_TRUE(plusIcon(fifth));
    advance(DeviceWallDeviceCell::kReenableDelay);
    EXPECT_TRUE(fifth->plusButtonLarge.lock()->isUserInteractionEnabled());
}

TEST_F(CompareTrayTest, RemovingTheMiddleSlotPopsItOutThenTheOthersMoveUp) {
    for (const char* id : {"a1", "a2", "a3"}) add(id);
    settleHalfTray();
    ASSERT_EQ(compareIds().size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_TRUE(slotShows(k));
    EXPECT_FALSE(plusIcon(tile("a2")));

    auto second = tray->compareImageViews[1].lock();
    const ui::Rect resting = second->frame();
    ASSERT_TRUE(driver.tap(tray->compareSubtractButtons[1].lock()));
    EXPECT_EQ(compareIds(), (std::vector<std::string>{"a1", "a3"}));
    EXPECT_TRUE(plusIcon(tile("a2"))) << "every tile of the product follows at once";
    EXPECT_FALSE(tray->compareSubtractButtons[0].lock()->isUserInteractionEnabled());
    // Animated changes apply at once and end on the clock: the picture swells, shrinks away,
    // and 0.6 s after the tap every slot is drawn again.
    EXPECT_GT(second->frame().width(), resting.width());
    steps(1);
    EXPECT_LT(second->frame().width(), resting.width());
    EXPECT_TRUE(second->image());
    steps(1);
    EXPECT_FALSE(second->image());
    EXPECT_TRUE(slotShows(2)) << "the other slots keep their pictures until drawn again";
    advance(DeviceWallCompareViewController::kPopOutWait - 2 * DeviceWallCompareViewController::kStepDuration);
    EXPECT_TRUE(slotShows(0));
    EXPECT_TRUE(slotShows(1));
    EXPECT_FALSE(slotShows(2));
    EXPECT_TRUE(tray->compareSubtractButtons[2].lock()->isHidden());
    EXPECT_EQ(second->frame(), resting);
    EXPECT_TRUE(tray->compareSubtractButtons[0].lock()->isUserInteractionEnabled());
}

TEST_F(CompareTrayTest, TheComparisonShowsTheReplyOverTheDevicePane) {
    for (const char* id : {"a1", "a3"}) add(id);
    settleHalfTray();
    backend.reply("compareDevices", R"({"response": {"cmd": "compareDevices", "statuscode": "200",
        "keys": [{"memory": "Memory"}, {"price": "Price"}], "compareDeviceData": [{"id": "a1"}, {"id": "a3"}]}})");
    ASSERT_TRUE(driver.tap(tray->maximizeBtn.lock()));
    EXPECT_TRUE(tray->customActivityIndicatorView);
    waitForNotification("NOTIFICATION_COMPARE_DEVICES_SUCCESS");
    EXPECT_EQ(backend.lastCommand("compareDevices")["devices"], fnd::Value::array({"a1", "a3"}));
    steps(2);

    EXPECT_FALSE(tray->customActivityIndicatorView);
    EXPECT_EQ(tray->compareView.lock()->alpha(), 1);
    EXPECT_FALSE(tray->compareView.lock()->isHidden());
    EXPECT_TRUE(tray->halfView.lock()->isHidden());
    EXPECT_EQ(wall->bottomViewTopSpacing.lock()->constant(), 0);
    auto full = tray->deviceWallCompareMaximizedViewController;
    ASSERT_TRUE(full);
    EXPECT_EQ(full->pageTitlesArray, fnd::Value::array({"Memory", "Price"}));
    EXPECT_EQ(full->compareDeviceArray, fnd::Value::array({"a1", "a3"}));
    EXPECT_EQ(wall->currentCompareWindowState, kCompareHeaderBar) << "the root records only what it set";

    // A device added while the comparison shows joins the list, not the screen.
    add("a2");
    EXPECT_EQ(compareIds().size(), 3u);
    EXPECT_EQ(tray->compareView.lock()->alpha(), 1);
}

TEST_F(CompareTrayTest, AFailedComparisonAlertsUnlessTheWallWasLeft) {
    for (const char* id : {"a1", "a2"}) add(id);
    settleHalfTray();
    struct Case {
        const char* name;
        bool leave;
        bool alert;
    } cases[] = {{"half tray", false, true}, {"left", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.enqueue("compareDevices", c.leave ? Reply::neverAnswers() : Reply::withStatus(500));
        ASSERT_TRUE(driver.tap(tray->maximizeBtn.lock()));
        if (c.leave) {
            ASSERT_TRUE(backend.waitForHeld(1));
            wall->AnimateCompareWindowState(kCompareHidden);
        }
        waitForNotification("NOTIFICATION_COMPARE_DEVICES_FAIL");
        EXPECT_FALSE(tray->customActivityIndicatorView);
        EXPECT_EQ(driver.hasAlert(), c.alert);
        if (c.alert) {
            EXPECT_EQ(driver.alertMessage(), "Unable to process your request");
            driver.pressAlertButton("Cancel");
        }
    }
    backend.releaseHeld();
}

}  // namespace
