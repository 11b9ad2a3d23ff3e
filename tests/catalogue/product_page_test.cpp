// The product pages: rows of cards from a reply, insets, the bar that restyles as the content
// scrolls, the cart button with its badge, adding to the cart, the failure alert, closing, and
// the device-wall page's differences.
#include "tests/catalogue/CatalogueTest.h"
#include "tests/support/Pixels.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using cataloguetest::bannerCard;
using cataloguetest::card;
using cataloguetest::productResponse;
using cataloguetest::sku;
using cataloguetest::twoColours;
using Page = InStoreProductDetailViewController;

class ProductPageTest : public cataloguetest::CatalogueTest {
protected:
    // Only the last price varies between tests. The name carries an HTML entity, so a test that
    // reads it back as "Orvane One & Case" also covers the decoding.
    static fnd::Value phone(const std::string& netprice = "199.99") {
        return bannerCard(sku("BLK", "Orvane One &amp; Case", "199.99", "0", netprice), twoColours());
    }
    // The collection view does not scroll by itself but sits inside an outer scroll view, and that
    // is the one whose offset restyles the bar. The result is null if the superview is of another
    // class.
    static ui::ScrollViewRef scrollerOf(const std::shared_ptr<Page>& page) {
        return std::dynamic_pointer_cast<ui::ScrollView>(page->mainCollectionView->superview());
    }
    static ui::NavigationBarRef barOf(const std::shared_ptr<Page>& page) {
        return page->navigationController()->navigationBar();
    }
    // Fills the cart directly, without going through the page's button. ASSERT_TRUE needs a
    // function returning void and leaves only this helper when it fails, so the calling test
    // carries on.
    static void addToCart(const char* skuId, int quantity) {
        auto item = cartItemForSku(sku(skuId, skuId));
        item->selectedQuantity = quantity;
        ASSERT_TRUE(CartList::addToCart(item));
    }
};

TEST_F(ProductPageTest, TheReplysRowsBecomeSectionsOfCardsWithTheirInsets) {
    auto page = openPage(productResponse({
        {phone()},
        {card("videoCard")},
        {card("productPageFeatureTab", "overview"), card("productPageFeatureTab", "techSpecs")},
        {card("banner"), card("productPageFeatureTab", "feature")},
        {card("productPageReviewsTab", "reviews")},
        {card("mysteryTemplate")},
    }));
    ASSERT_TRUE(page);
    ui::CollectionView& list = *page->mainCollectionView;
    ASSERT_EQ(list.numberOfSections(), 6);
    // Each inner list of the reply is one section and its cards are the items, so the third row
    // with its two text cards gives section 2 with two items. Both arrays are indexed by section.
    const long items[] = {1, 1, 2, 2, 1, 1};
    const ui::EdgeInsets insets[] = {{}, {15, 15, 15, 15}, {}, {0, 0, 10, 0}, {}, {}};
    for (long section = 0; section < 6; ++section) {
        SCOPED_TRACE(section);
        EXPECT_EQ(list.numberOfItemsInSection(section), items[section]);
        EXPECT_EQ(page->collectionViewLayoutInsetForSectionAtIndex(list, *list.collectionViewLayout(), section),
                  insets[section]);
    }

    // The banner comes first, at its design size; the text cards are framed; an unknown card is a
    // white one-point line.
    auto banner = bannerOf(page);
    ASSERT_TRUE(banner);
    EXPECT_EQ(list.cellForItemAtIndexPath({0, 0})->frame().size, (ui::Size{320, 445}));
    EXPECT_EQ(banner->skuNameLable->text(), "Orvane One & Case");
    auto text = list.cellForItemAtIndexPath({2, 0});
    ASSERT_TRUE(text);
    EXPECT_EQ(text->layer()->borderWidth(), 0.5);
    auto unknown = list.cellForItemAtIndexPath({5, 0});
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->frame().height(), 1);
    EXPECT_TRUE(ui::sameColor(unknown->backgroundColor(), ui::Color::whiteColor()));
    // The height constraint follows the content height, so the list is laid out in full and the
    // outer scroll view does the scrolling.
    EXPECT_EQ(page->mainCollectionHeight.lock()->constant(), list.collectionViewContentSize().height);

    // The page holds the product it shows, and the banner cached it under its SKU.
    EXPECT_EQ(gProductBannerCard["iteminfo"], page->productBannerCard()["iteminfo"]);
    EXPECT_TRUE(gSkuCardCache.contains("BLK"));
}

TEST_F(ProductPageTest, TheBarTurnsRedOnceTheContentHasScrolledHalfAPage) {
    auto page = openPage(productResponse({{phone()}, {card("productPageFeatureTab", "overview")}}));
    ASSERT_TRUE(page);
    auto scroller = scrollerOf(page);
    ASSERT_TRUE(scroller);
    // The offsets sit on the edges of a page 320 long: floor((offset - 160) / 320) + 1 gives 0 at
    // 159, 1 at 160 and still 1 at 479. The last case returns to the top to show that the
    // restyling is undone.
    struct Case {
        double offset;
        bool red;
    } cases[] = {{159, false}, {160, true}, {479, true}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        scroller->setContentOffset({0, c.offset});
        // Time is moved on so that the change of style has settled before the colours are read.
        advance(1.0);
        auto bar = barOf(page);
        EXPECT_TRUE(ui::sameColor(bar->backgroundColor(), c.red ? Page::carrierRed() : ui::Color::clearColor()));
        EXPECT_EQ(page->title(), c.red ? "Orvane One & Case" : "");
        EXPECT_EQ(bar->shadowImage()->name(), c.red ? "nav_red_line_1" : "nav_gray_line_1");
        EXPECT_EQ(page->currentPageShowing, c.red ? 1 : 0);
    }
}

TEST_F(ProductPageTest, AddingToTheCartHidesTheButtonAndCountsOnTheBadge) {
    auto page = openPage(productResponse({{phone()}}));
    ASSERT_TRUE(page);
    advance(1.0);
    // An empty cart has no badge object at all, as opposed to a badge showing zero.
    EXPECT_FALSE(page->lightBarBadge);
    EXPECT_EQ(page->cartBtn->imageForState(ui::ControlStateBits::Normal)->name(), "Navigation-Icon-Cart-Empty-29-Normal");

    auto add = page->addToCartButton.lock();
    ASSERT_TRUE(add && add->isEnabled() && !add->isHidden());
    // The button is found by its visible text, so the tap goes the way a customer's would, unlike
    // the direct call to addtoCart in the next test.
    ASSERT_TRUE(driver.tapText("Add to Cart"));
    advance(1.0);
    ASSERT_EQ(gCartItems.count(), 1u);
    auto item = gCartItems[0].objectAs<CartObject>();
    EXPECT_EQ(item->sku.str(), "BLK");
    EXPECT_EQ(item->selectedQuantity, 1);
    EXPECT_EQ(item->itemurls.count(), 2u);
    EXPECT_TRUE(add->isHidden());
    ASSERT_TRUE(page->lightBarBadge);
    EXPECT_EQ(page->lightBarBadge->badgeText(), "1");
    EXPECT_EQ(page->lightBarBadge->superview(), page->cartBtn);
    EXPECT_EQ(page->cartBtn->imageForState(ui::ControlStateBits::Normal)->name(),
              "Navigation-Icon-Cart-Full-Grey-46-Normal");

    // The red bar's badge counts units, in red on white.
    addToCart("WHT", 2);
    // An offset of 200 is past the change at 160, so the bar turns red. Each style has its own
    // badge, and switching must remove the light one as well as create the red one.
    scrollerOf(page)->setContentOffset({0, 200});
    advance(1.0);
    ASSERT_TRUE(page->redBarBadge);
    EXPECT_FALSE(page->lightBarBadge);
    EXPECT_EQ(page->redBarBadge->badgeText(), "3");
    EXPECT_TRUE(ui::sameColor(page->redBarBadge->badgeTextColor, Page::carrierRed()));
    EXPECT_TRUE(ui::sameColor(page->redBarBadge->badgeInsetColor, ui::Color::whiteColor()));
}

TEST_F(ProductPageTest, TheAddButtonFollowsTheCartAndThePrice) {
    // Only the shown SKU hides the button: BLK in the cart does, WHT does not. In the last case
    // the add is refused, so the button must stay visible after the tap.
    struct Case {
        const char* inCart;
        const char* netprice;
        bool hiddenAtLayout, hiddenAfterTap;
    } cases[] = {
        {nullptr, "199.99", false, true},
        {"BLK", "199.99", true, true},
        {"WHT", "199.99", false, true},
        {nullptr, "0", false, false},   // the cart takes no item without a price
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.inCart ? c.inCart : "-") + " " + c.netprice);
        // The cart is global and would otherwise carry the item added in one round into the next.
        gCartItems = fnd::Value();
        if (c.inCart) addToCart(c.inCart, 1);
        auto page = openPage(productResponse({{phone(c.netprice)}}));
        ASSERT_TRUE(page);
        auto add = page->addToCartButton.lock();
        EXPECT_EQ(add->isHidden(), c.hiddenAtLayout);
        // The handler is called only while the button is showing. When BLK is already in the cart
        // nothing is pressed, and the check below confirms that the button is still hidden.
        if (!add->isHidden()) page->addtoCart(*add);
        EXPECT_EQ(add->isHidden(), c.hiddenAfterTap);
        root->dismissViewControllerAnimated(false);
    }
}

TEST_F(ProductPageTest, AReplyWithoutRowsShowsTheAlertWhoseCancelClosesThePage) {
    // Two shapes of reply count as having no rows: one built from an empty list of rows, and one
    // without a cards key at all. The second reports status 200, so a successful status alone does
    // not prevent the alert.
    for (const fnd::Value& response :
         {productResponse({}), fnd::Value::dictionary({{"cmd", "getOptProductDetailsPageInfo"}, {"statuscode", "200"}})}) {
        auto page = openPage(response);
        ASSERT_TRUE(page);
        ASSERT_TRUE(driver.hasAlert());
        EXPECT_EQ(driver.alertMessage(), "Unable to process your request");
        EXPECT_TRUE(driver.pressAlertButton("Cancel"));
        // Pressing Cancel starts the closing of the page, and time has to pass before root is free
        // of it.
        advance(1.0);
        EXPECT_FALSE(root->presentedViewController());
    }
}

TEST_F(ProductPageTest, TheStorePagesCloseButtonClosesWhatItWasOpenedFromAndFreesThePage) {
    auto scanner = std::make_shared<ui::ViewController>();
    root->presentViewController(scanner, false);
    // Only a weak pointer is kept, because a shared one in the test would hold the page alive and
    // the last check could never pass. The page now lives through its presentation, and each
    // lock() below lasts for a single statement.
    std::weak_ptr<Page> weak = openPage(productResponse({{phone()}}), scanner);
    ASSERT_FALSE(weak.expired());
    EXPECT_EQ(gProductDetailController.lock(), weak.lock());
    ASSERT_TRUE(weak.lock()->navigationItem()->leftBarButtonItem());
    ASSERT_TRUE(driver.tap(driver.findByAccessibility("productPageClose")));
    advance(1.0);
    // The page was presented on the scanner and the scanner on root, so an empty root means that
    // the close button dismissed both.
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(gScannedProductCode, std::string());
    // Closing also drops the SKU cache and the banner card, so the next product page starts
    // without data from this one.
    EXPECT_FALSE(gSkuCardCache);
    EXPECT_FALSE(gProductBannerCard);
    runUntil([] { return true; }, 0.05);
    // An expired pointer proves that nothing still owns the page, such as a callback that captured
    // it strongly. A new hook that does so would fail here.
    EXPECT_TRUE(weak.expired());
}

TEST_F(ProductPageTest, TheDeviceWallPageClosesOnlyItselfAndKeepsAGreyBar) {
    auto wall = std::make_shared<ui::ViewController>();
    root->presentViewController(wall, false);
    auto page = openPage<InStoreProductDetailViewControllerWall>(productResponse({{phone()}}), wall);
    ASSERT_TRUE(page);
    advance(1.0);
    // The ordinary page has a clear bar at the top of its content, while this one is already grey
    // without any scrolling.
    EXPECT_TRUE(ui::sameColor(barOf(page)->backgroundColor(), Page::lightGrey()));
    EXPECT_EQ(gProductDetailControllerWall.lock(), page);
    EXPECT_TRUE(bannerOf(page));

    ASSERT_TRUE(driver.tap(driver.findByAccessibility("productPageClose")));
    advance(1.0);
    // Here the presenter stays on root and only the page above it goes, the opposite of the store
    // page, which takes its presenter with it.
    EXPECT_EQ(root->presentedViewController(), wall);
    EXPECT_FALSE(wall->presentedViewController());
}

TEST_F(ProductPageTest, TheProductPageLooksAsKept) {
    auto page = openPage(productResponse({{phone("179.99")}, {card("productPageFeatureTab", "overview")}}));
    ASSERT_TRUE(page);
    // The whole window is compared with the stored picture, bar included, so a deliberate change
    // to the look of the page also needs a new picture.
    EXPECT_TRUE(testsupport::screenMatchesKeptPicture(*window, "pictures/product-page"));
}

}  // namespace
