// The full comparison: four devices compared against the loopback backend, one page per reply
// key, removal on one page leaving every page and the tray, the thresholds and the cart button.
#include "devicewall/DeviceWallCollectionViewCell.h"
#include "devicewall/DeviceWallCompareDevicesCell.h"
#include "devicewall/DeviceWallCompareMaximizedViewController.h"

#include "checkout/CartList.h"
#include "tests/devicewall/DeviceWallTest.h"
#include "tests/support/Pixels.h"

#include "platform/ui/BadgeView.h"

#include <gtest/gtest.h>

namespace {

using devicewalltest::devices;

// One device of the reply. The ratings are chosen for the gauge checks: memory 32 against a
// maximum of 64 and battery 5 against 10 both come to one half. It has no price or camera value,
// though the reply lists both keys, so those pages must do without one.
fnd::Value entry(const std::string& id) {
    return fnd::Value::dictionary({{"status", "Device Found"}, {"id", id}, {"deviceName", "Phone " + id},
                                   {"memory", fnd::Value::dictionary({{"capacity", fnd::Value::array({32})},
                                                                      {"memoryRating", 32}})},
                                   {"battery", fnd::Value::dictionary({{"usage_Time", "20"}, {"batteryRating", "5"}})},
                                   {"os", "Android 4.4"}, {"rating", "4.5"}});
}

// Writes the whole reply as JSON text. Each maximum belongs to the category at the same place:
// ("memory", "64", "10") gives memory 64 and then battery 10, while ("battery", "10", "64") gives
// the same pairs in reverse order. The keys are an array of one-pair dictionaries, which fixes the
// page order: battery is page 0, memory page 1, camera page 5.
std::string compareReply(const char* firstCategory, const char* firstMax, const char* secondMax) {
    fnd::Value data = fnd::Value::array();
    for (const char* id : {"a1", "a2", "a3", "a4"}) data.append(entry(id));
    // The comparison goes through std::string because == on two char pointers would compare
    // addresses.
    const std::string second = std::string(firstCategory) == "memory" ? "battery" : "memory";
    return fnd::json::write(fnd::Value::dictionary({{"response", fnd::Value::dictionary({
        {"cmd", "compareDevices"}, {"statuscode", "200"},
        {"keys", fnd::Value::array({fnd::Value::dictionary({{"battery", "Battery"}}),
                                    fnd::Value::dictionary({{"memory", "Memory"}}),
                                    fnd::Value::dictionary({{"os", "System"}}),
                                    fnd::Value::dictionary({{"rating", "Rating"}}),
                                    fnd::Value::dictionary({{"price", "Price"}}),
                                    fnd::Value::dictionary({{"camera", "Camera"}})})},
        {"compareDeviceData", data},
        {"ratingThreshHolds", fnd::Value::array({fnd::Value::dictionary({{"category", firstCategory}, {"max", firstMax}}),
                                                 fnd::Value::dictionary({{"category", second}, {"max", secondMax}})})},
    })}}));
}

class FullComparisonTest : public devicewalltest::DeviceWallTest {
protected:
    // A fatal assertion here also keeps the test body from running, so the tests use the wall,
    // list and tray without checking them again.
    void SetUp() override {
        DeviceWallTest::SetUp();
        wall = openWall();
        ASSERT_TRUE(wall);
        list = chooseAccount(*wall, 0, devices("a", 5), {{}});
        ASSERT_TRUE(list);
        tray = wall->deviceWallCompareViewController;
        steps(3);
    }
    // Moves the clock past the end of the n-th step; the extra hundredth of a second keeps
    // rounding from leaving it just short.
    void steps(int n) { advance(n * DeviceWallCompareViewController::kStepDuration + 0.01); }
    // Asks for a device by notification instead of a touch on its cell. Removal posts the same
    // notification with addDeviceToCompare false, so the flag must be set here.
    void add(const std::string& id) {
        auto e = std::make_shared<DeviceWallCompareDeviceObject>();
        e->productId = id;
        e->image = ui::Image::imageWithSize({70, 100});
        e->addDeviceToCompare = true;
        fnd::NotificationCenter::defaultCenter().post(DeviceWallCompareViewController::kAddedDevice, fnd::Value(e));
    }
    // Fills the tray with a1 to a4 and opens the comparison on the given reply. The result can be
    // null, so callers assert it before use.
    std::shared_ptr<DeviceWallCompareMaximizedViewController> compare(const std::string& reply) {
        for (const char* id : {"a1", "a2", "a3", "a4"}) add(id);
        // One step for each device added, so that the tray has taken all four before the button is
        // tapped.
        steps(4);
        // The reply has to be in place before the tap, which sends the request.
        backend.reply("compareDevices", reply);
        EXPECT_TRUE(driver.tap(tray->maximizeBtn.lock()));
        waitForNotification("NOTIFICATION_COMPARE_DEVICES_SUCCESS");
        steps(2);
        driver.layout();
        return tray->deviceWallCompareMaximizedViewController;
    }
    // Page `n`, configured as the page area shows it, with its rows.
    DeviceWallCompareDevicesCellRef page(DeviceWallCompareMaximizedViewController& full, long n) {
        // The controller is asked for the cell directly, so a page can be examined without
        // scrolling to it.
        auto pages = full.pageCollectionView.lock();
        auto cell = std::dynamic_pointer_cast<DeviceWallCompareDevicesCell>(
            full.collectionViewCellForItemAtIndexPath(*pages, {0, n}));
        if (cell) {
            // The tall frame gives the rows room to be laid out, since rows() can only return
            // cells that exist.
            cell->setFrame({0, 0, 320, 2000});
            cell->layoutIfNeeded();
        }
        return cell;
    }
    // Returns the row cells in item order, after a layout that brings in any change to the
    // devices.
    static std::vector<std::shared_ptr<DeviceWallCollectionViewCell>> rows(DeviceWallCompareDevicesCell& page) {
        std::vector<std::shared_ptr<DeviceWallCollectionViewCell>> out;
        auto view = page.collectionView.lock();
        view->layoutIfNeeded();
        for (long i = 0; i < view->numberOfItemsInSection(0); ++i) {
            // An item without a cell, or with one of another type, is skipped. The result can
            // therefore be shorter than the item count, and its indexes match the items only if
            // nothing was skipped.
            if (auto row = std::dynamic_pointer_cast<DeviceWallCollectionViewCell>(view->cellForItemAtIndexPath({0, i})))
                out.push_back(row);
        }
        return out;
    }
    // The ids in the order the wall holds them; the tests compare that order too.
    std::vector<std::string> compareIds() const {
        std::vector<std::string> ids;
        for (const auto& e : wall->returnArrayOfCompareDevices()) ids.push_back(e->productId.stringValue());
        return ids;
    }

    std::shared_ptr<DeviceWallSplitViewController> wall;
    std::shared_ptr<DeviceWallDevicesViewController> list;
    std::shared_ptr<DeviceWallCompareViewController> tray;
};

TEST_F(FullComparisonTest, FourDevicesOnEveryPageAndARemovalLeavesThemAll) {
    auto full = compare(compareReply("memory", "64", "10"));
    ASSERT_TRUE(full);
    // The request names the devices in the order they were added.
    EXPECT_EQ(backend.lastCommand("compareDevices")["devices"], fnd::Value::array({"a1", "a2", "a3", "a4"}));
    EXPECT_EQ(full->title(), "Compare");
    // Titles are the values of the reply's keys, not the keys: "os" shows as "System".
    EXPECT_EQ(full->pageTitlesArray, fnd::Value::array({"Battery", "Memory", "System", "Rating", "Price", "Camera"}));
    EXPECT_TRUE(full->addButton.lock()->isHidden());

    auto battery = page(*full, 0);
    ASSERT_TRUE(battery);
    EXPECT_EQ(battery->currentTabForCompareDevice, "battery");
    auto batteryRows = rows(*battery);
    ASSERT_EQ(batteryRows.size(), 4u);
    auto first = std::dynamic_pointer_cast<BatteryCollectionViewCell>(batteryRows[0]);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->batteryLabel.lock()->text(), "20 hours");
    auto gauge = first->batteryScaleView.lock();
    // Rating 5 of at most 10 fills half the gauge.
    EXPECT_DOUBLE_EQ(gauge->scalingView->frame().height(), 0.5 * gauge->bounds().height());
    auto memoryRow = std::dynamic_pointer_cast<MemoryCollectionViewCell>(rows(*page(*full, 1))[0]);
    ASSERT_TRUE(memoryRow);
    // Rating 32 of at most 64, again half.
    EXPECT_DOUBLE_EQ(memoryRow->memoryView.lock()->scalingView->frame().height(),
                     0.5 * memoryRow->memoryView.lock()->bounds().height());
    // A page of a kind no row serves still lists every device.
    EXPECT_EQ(page(*full, 5)->collectionView.lock()->numberOfItemsInSection(0), 4);

    // Remove a3 on the battery page.
    std::vector<DeviceWallCompareDeviceObjectRef> heard;
    // The observer lasts as long as its token, which is reset right after the touch so that later
    // removals do not add to the list.
    auto token = fnd::NotificationCenter::defaultCenter().addObserver(
        DeviceWallCompareViewController::kAddedDevice,
        [&](const fnd::Notification& n) { heard.push_back(n.object.objectAs<DeviceWallCompareDeviceObject>()); });
    auto third = rows(*battery)[2];
    EXPECT_EQ(third->deviceId, "a3");
    third->addToCompareDevicesBtn.lock()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    token.reset();
    // Nothing is waited for in between: the notification arrives during the touch, and once only.
    ASSERT_EQ(heard.size(), 1u);
    ASSERT_TRUE(heard[0]);
    EXPECT_FALSE(heard[0]->addDeviceToCompare);
    EXPECT_EQ(heard[0]->productId.stringValue(), "a3");
    // With room for a fourth device again, the add button shows before the tray has made its
    // steps.
    EXPECT_FALSE(full->addButton.lock()->isHidden());
    steps(4);
    EXPECT_EQ(compareIds(), (std::vector<std::string>{"a1", "a2", "a4"}));
    for (long n = 0; n < 6; ++n) {
        SCOPED_TRACE(n);
        auto p = page(*full, n);
        ASSERT_EQ(p->collectionView.lock()->numberOfItemsInSection(0), 3);
    }
    std::vector<std::string> left;
    // Page 4 is price, which no device has a value for; its rows still carry the right ids in
    // order.
    for (auto& row : rows(*page(*full, 4))) left.push_back(row->deviceId);
    EXPECT_EQ(left, (std::vector<std::string>{"a1", "a2", "a4"}));

    // Removing every device keeps every page, without rows.
    for (int i = 0; i < 3; ++i) battery->removeProductFromCompareDevice({0, 0}, "x");
    battery->removeProductFromCompareDevice({0, 0}, "none left");   // out of range: nothing
    // Pages come from the reply's keys, not from the devices, so all six stay.
    EXPECT_EQ(full->pageTitlesArray.count(), 6u);
    EXPECT_EQ(page(*full, 2)->collectionView.lock()->numberOfItemsInSection(0), 0);
}

TEST_F(FullComparisonTest, ThresholdsFollowTheirCategory) {
    // Battery comes first in the thresholds here while the page order is unchanged, so matching
    // them by position would swap 10 and 64.
    auto full = compare(compareReply("battery", "10", "64"));
    ASSERT_TRUE(full);
    auto memory = page(*full, 1);
    EXPECT_EQ(memory->ratingThreshHoldMemory["max"], fnd::Value("64"));
    EXPECT_EQ(memory->ratingThreshHoldBattery["max"], fnd::Value("10"));
}

TEST_F(FullComparisonTest, CartButtonShowsTheUnitCount) {
    auto full = compare(compareReply("memory", "64", "10"));
    ASSERT_TRUE(full);
    auto button = full->cartButton.lock();
    // The button is brought up to date only when this is called, so the test calls it again after
    // the cart changes.
    full->cartNavigationForwardButton();
    EXPECT_EQ(button->imageForState(ui::ControlStateBits::Normal), ui::Image::named("Navigation-Icon-Cart-Empty-29-Normal"));
    EXPECT_FALSE(full->cartBadge);
    // One cart line of 12 units: the badge must read 12, not 1.
    ASSERT_TRUE(CartList::addToCart(cartItem("A", 12)));
    // Called twice on purpose; the second call must not leave a second badge, which the count
    // below checks.
    full->cartNavigationForwardButton();
    full->cartNavigationForwardButton();
    EXPECT_EQ(button->imageForState(ui::ControlStateBits::Normal),
              ui::Image::named("Navigation-Icon-Cart-Full-Grey-46-Normal"));
    ASSERT_TRUE(full->cartBadge);
    EXPECT_EQ(full->cartBadge->badgeText(), "12");
    EXPECT_EQ(full->cartBadge->superview().get(), button.get());
    // The badge's right edge lies 2 points beyond the button's.
    EXPECT_DOUBLE_EQ(full->cartBadge->frame().x() + full->cartBadge->frame().width(), button->frame().width() + 2);
    std::size_t badges = 0;
    for (auto& v : button->subviews()) badges += std::dynamic_pointer_cast<ui::BadgeView>(v) != nullptr;
    EXPECT_EQ(badges, 1u);
}

TEST_F(FullComparisonTest, TheComparisonLooksAsKept) {
    auto full = compare(compareReply("memory", "64", "10"));
    ASSERT_TRUE(full);
    // The picture depends on the data built above, so changing entry() or compareReply() can
    // change it too.
    EXPECT_TRUE(testsupport::screenMatchesKeptPicture(*ui::Window::keyWindow(), "pictures/device-wall-comparison"));
}

}  // namespace
