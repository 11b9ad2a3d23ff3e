// The compatible-devices card and the list it opens: the card's title and icon, the count header,
// the device cells with their pictures and the product's own SKU marked, and the list's cart
// buttons.
#include "catalogue/InStoreProductCompatibleDeviceDetailController.h"
#include "catalogue/InStoreProductCompatibleDevicesCardView.h"

#include "tests/catalogue/CardPageTest.h"
#include "tests/support/ImageHost.h"

#include "platform/device/Screen.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using cataloguetest::sku;

// Builds one entry of the device list. The SKU passed here is what the list compares with the
// shown product's SKU to decide whether the cell is marked.
fnd::Value device(const std::string& name, const std::string& skuId, const std::string& imageurl) {
    return fnd::Value::dictionary({{"name", name}, {"sku", skuId}, {"imageurl", imageurl}});
}

// An absent value leaves the compatibledevices key out of the content altogether, while an empty
// array puts the key in with no entries. Those are two different inputs to the card, and both have
// to end as a list of zero devices.
fnd::Value devicesCard(const fnd::Value& devices, const std::string& iconUrl = "") {
    fnd::Value content = fnd::Value::dictionary();
    if (!devices.isAbsent()) content.set("compatibledevices", devices);
    return fnd::Value::dictionary({{"templateid", "productPageFeatureTab"},
                                   {"cardname", "compatibleDevices"},
                                   {"displaytitle", "Works with"},
                                   {"imageurl", iconUrl},
                                   {"content", fnd::Value::array({content})}});
}

class CompatibleDevicesTest : public cataloguetest::CardPageTest {
protected:
    // Maps the card, taps its button and returns the controller that this pushes. A product page
    // must already be open. The result is null when the card does not map or the tap fails, so
    // callers assert it before use.
    std::shared_ptr<InStoreProductCompatibleDeviceDetailController> openList(const fnd::Value& card) {
        auto view = mapped<InStoreProductCompatibleDevicesCardView>(card);
        if (!view || !driver.tap(view->cardButton)) return nullptr;
        return pushed<InStoreProductCompatibleDeviceDetailController>();
    }
    // Only visible cells are collected, so the count equals the number of devices only while they
    // all fit on the screen. A cell of another class becomes a null entry instead of being
    // dropped, which is why the caller asserts each one.
    static std::vector<InStoreProductCompatibleDeviceCellRef> cellsOf(
        const std::shared_ptr<InStoreProductCompatibleDeviceDetailController>& list) {
        std::vector<InStoreProductCompatibleDeviceCellRef> cells;
        for (const auto& cell : list->compatibleDevicesCollectionView.lock()->visibleCells())
            cells.push_back(std::dynamic_pointer_cast<InStoreProductCompatibleDeviceCell>(cell));
        return cells;
    }
};

TEST_F(CompatibleDevicesTest, TheCardShowsItsTitleAndIconAndIsSizedFromItsDesign) {
    testsupport::ImageHost host;
    host.addImage("/icon.png", testsupport::ImageHost::Format::Png, 32, 32);
    // The screen size has to be set before the page opens, because the card's expected size comes
    // from it: 375 × 0.1875 = 70.3125, the same proportion as a height of 60 on a width of 320.
    dev::Screen::mainScreen().setSize(375, 667);
    openProduct();
    auto card = mapped<InStoreProductCompatibleDevicesCardView>(devicesCard(fnd::Value(), host.url("/icon.png")));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->superview()->frame().size, (ui::Size{375, 70.3125}));
    EXPECT_EQ(card->titleLabel.lock()->text(), "Works with");
    // The icon is fetched over HTTP from the test host, so the picture arrives some time after the
    // card is mapped and has to be waited for.
    ASSERT_TRUE(runUntil([&] { return card->imageIcon->image() != nullptr; }));
    EXPECT_EQ(card->imageIcon->currentImageUrl(), host.url("/icon.png"));
    EXPECT_EQ(card->compatibleDevicesCollectionView.lock()->numberOfItemsInSection(0), 0);
}

TEST_F(CompatibleDevicesTest, TheListCountsTheDevicesAndMarksTheProductsOwnSku) {
    testsupport::ImageHost host;
    // Each entry tries a different input: an HTML entity in the name together with a raw space in
    // the URL, a URL that is already percent-encoded, and a device that must stay unmarked.
    const fnd::Value devices = fnd::Value::array({
        device("Orvane One &amp; Case", "BLK", host.url("/one pic.jpg?$ScaleJPG90$")),
        device("Orvane Watch", "WCH", host.url("/watch%20pic.jpg")),
        device("Orvane Buds", "", host.url("/buds.jpg")),
    });
    openProduct(sku("BLK", "Orvane One"));
    auto list = openList(devicesCard(devices));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->numberOfCompatibleProduct->text(), "This product is compatible with 3 devices");
    EXPECT_EQ(list->title(), "Orvane One");

    const auto cells = cellsOf(list);
    ASSERT_EQ(cells.size(), 3u);
    // Captions start with two spaces and have their entity decoded. In the URLs a raw space
    // becomes %20, an existing %20 stays as it is instead of turning into %2520, and the 90 in the
    // scale parameter comes out as 0.
    struct Expected {
        std::string caption, url;
        bool marked;
    } expected[] = {
        {"  Orvane One & Case", host.url("/one%20pic.jpg?$ScaleJPG0$"), true},
        {"  Orvane Watch", host.url("/watch%20pic.jpg"), false},
        {"  Orvane Buds", host.url("/buds.jpg"), false},
    };
    for (std::size_t i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(cells[i]);
        // A button holds its plain and attributed titles separately, so both are checked for the
        // same caption.
        EXPECT_EQ(cells[i]->titleButton->titleForState(ui::ControlStateBits::Normal), expected[i].caption);
        EXPECT_EQ(cells[i]->titleButton->attributedTitleForState(ui::ControlStateBits::Normal)->string(),
                  expected[i].caption);
        EXPECT_EQ(cells[i]->backgroundImage->currentImageUrl(), expected[i].url);
        auto mark = cells[i]->titleButton->imageForState(ui::ControlStateBits::Normal);
        // An unmarked cell may have no image at all, so the name is read only when there is one.
        EXPECT_EQ(mark ? mark->name() : "", expected[i].marked ? "Product-Icon-32-Compatible.png" : "");
        EXPECT_TRUE(cells[i]->tintColor()->isEqual(*(expected[i].marked ? ui::Color::colorWithRed(0.29, 0.604, 0.302, 1)
                                                                        : ui::Color::colorWithRed(0.2, 0.2, 0.2, 1))));
    }
    // The cells ask for their pictures independently and the requests can arrive in any order,
    // hence the sort below. Comparing the whole list also catches a picture that was requested
    // twice by then.
    ASSERT_TRUE(runUntil([&] { return host.requests().size() >= 3; }));
    std::vector<std::string> paths;
    for (const auto& request : host.requests()) paths.push_back(request.target);
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"/buds.jpg", "/one%20pic.jpg?$ScaleJPG0$", "/watch%20pic.jpg"}));
}

TEST_F(CompatibleDevicesTest, ACardWithoutDevicesGivesAnEmptyList) {
    openProduct();
    for (const fnd::Value& devices : {fnd::Value(), fnd::Value::array()}) {
        auto list = openList(devicesCard(devices));
        ASSERT_TRUE(list);
        EXPECT_EQ(list->numberOfCompatibleProduct->text(), "This product is compatible with 0 devices");
        EXPECT_TRUE(cellsOf(list).empty());
        // The list is popped so that the next round can tap the card on the product page again.
        page->navigationController()->popViewControllerAnimated(false);
    }
}

TEST_F(CompatibleDevicesTest, TheListsCartButtonsFollowTheCart) {
    const fnd::Value shown = sku("BLK", "Orvane One");
    // The product goes into the cart before the page opens, so the list must come up with its add
    // button already hidden. The list has no devices here, which shows that the cart buttons
    // depend on the product alone.
    putInCart(shown, 1);
    openProduct(shown);
    auto list = openList(devicesCard(fnd::Value::array()));
    ASSERT_TRUE(list);
    EXPECT_TRUE(cartStateOf(*list).addHidden);
    EXPECT_EQ(cartStateOf(*list).badge, "1");

    // The cart is emptied behind the list's back, then viewWillAppear is called by hand as the
    // point where the list reads the cart again. The tap that follows must bring the count back to
    // 1.
    gCartItems = fnd::Value();
    list->viewWillAppear(false);
    EXPECT_FALSE(cartStateOf(*list).addHidden);
    ASSERT_TRUE(driver.tap(list->addToCartButton.lock()));
    EXPECT_TRUE(cartStateOf(*list).addHidden);
    EXPECT_EQ(cartStateOf(*list).badge, "1");
}

}  // namespace
