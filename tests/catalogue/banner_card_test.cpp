// The product banner cards: what they show of the current SKU, its rating and its pictures, the
// colour switch through the page's cache and through the server with its failure paths, another
// lookup during a switch, two pages open at once, and the device-wall twin's plan rows.
#include "catalogue/InStoreProductBannerViewWall.h"
#include "catalogue/ProductLookup.h"
#include "catalogue/StarRatingView.h"
#include "services/WebServiceManager.h"

#include "platform/ui/AttributedString.h"
#include "platform/ui/Image.h"

#include "platform/foundation/NotificationCenter.h"

#include "tests/catalogue/CatalogueTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using cataloguetest::bannerCard;
using cataloguetest::card;
using cataloguetest::productResponse;
using cataloguetest::replyText;
using cataloguetest::sku;
using cataloguetest::twoColours;
using Page = InStoreProductDetailViewController;

// Opens product pages from hand-built replies and checks what the banner card draws and how a tap
// on a colour swatch changes the product. A switch takes the new SKU from the page's cache if it
// is there; otherwise it sends a lookup, sets gSkuSwitchPending and covers the page with an
// overlay until the reply or failure arrives. Tests that inspect this waiting state hold the
// lookup first, tap, look, and then release the reply. The current product is also kept in
// globals, so several tests check that the page, the card and the globals agree afterwards.
constexpr const char* kLookup = "getOptProductDetailsPageInfo";

class BannerCardTest : public cataloguetest::CatalogueTest {
protected:
    static fnd::Value black() { return sku("BLK", "Orvane One Black"); }
    // Differs from black in name, price, discount, stock and number of pictures, so a switch that
    // missed one part of the card would show. It lists at $249.99, sells at $199.99, is out of
    // stock and has three pictures.
    static fnd::Value white() { return sku("WHT", "Orvane One White", "249.99", "50", "199.99", "0", 3); }
    // The server's answer for the white SKU.
    std::string whiteReply() const { return replyText(productResponse({{bannerCard(white(), twoColours())}})); }
    // A standing reply, unlike the single held one queued below. When both are set, the held reply
    // goes to the first lookup and this one answers those that follow.
    void serveWhite() { backend.reply(kLookup, whiteReply()); }
    // The next lookup waits until the test answers it with the white SKU.
    void holdNextLookup() { backend.enqueue(kLookup, testsupport::Reply::neverAnswers()); }
    bool answerWithWhite() {
        // Waits for the lookup to reach the backend before answering it, since answering too early
        // would find nothing held. It answers position 0, so a test should hold one lookup at a
        // time.
        return backend.waitForHeld(1) && backend.answerHeld(0, testsupport::Reply::json(whiteReply()));
    }

    // A person taps the swatch; the switch starts once the strip has taken the highlight.
    bool tapSwatch(const InStoreProductBannerViewRef& banner, long row) {
        // Layout comes first because a swatch has a cell only once the strip has been laid out.
        // The result is false if the cell is missing or the tap is not taken.
        driver.layout();
        auto cell = banner->SKUCollectionView->cellForItemAtIndexPath({0, row});
        if (!cell || !driver.tap(cell)) return false;
        advance(0.5);
        return true;
    }
    // Counts every lookup since the test began, so a test that loops over cases must compare with
    // an earlier count and not with a fixed number.
    std::size_t lookups() const { return backend.requests(kLookup).size(); }
};

TEST_F(BannerCardTest, TheCardShowsTheCurrentSkuWithItsPriceStruckThroughOnlyForARealDiscount) {
    // A discount that is zero in any spelling, or is not a number, leaves the price plain. Only
    // "20" strikes out $199.99 and shows $179.99 beside it.
    struct Case {
        const char* discount;
        bool struck;
    } cases[] = {{"0", false}, {"0.00", false}, {"none", false}, {"20", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.discount);
        // The names hold HTML entities, as in a server reply, and the labels must show the decoded
        // characters: &trade; becomes the trademark sign and &amp; a plain ampersand.
        auto page = openPage(productResponse({{bannerCard(sku("BLK", "Orvane&trade; One", "199.99", c.discount, "179.99"),
                                                          twoColours())}}));
        auto banner = bannerOf(page);
        ASSERT_TRUE(banner);
        EXPECT_EQ(banner->skuNameLable->text(), "Orvane\u2122 One");
        EXPECT_EQ(banner->skuCompanyNameLable->text(), "Orvane & Sons");
        EXPECT_EQ(banner->skuInStockLable->text(), "In stock");
        EXPECT_EQ(banner->skuPriceLable->text(), "$199.99");
        auto attributed = banner->skuPriceLable->attributedText();
        // A label without attributed text counts as not struck, so the null check is part of the
        // comparison.
        EXPECT_EQ(attributed && attributed->attributeAtIndex(ui::kStrikethroughStyleAttributeName, 0).intValue() == 1,
                  c.struck);
        EXPECT_EQ(banner->skuDiscountLable->isHidden(), !c.struck);
        if (c.struck) EXPECT_EQ(banner->skuDiscountLable->text(), "$179.99");
        EXPECT_EQ(banner->skuPriceLable->effectiveFont()->fontName, "OrvaneSorel-Bold");
        EXPECT_EQ(banner->skuPriceLable->effectiveFont()->pointSize, 14);
        EXPECT_FALSE(banner->SKUCollectionView->isHidden());
        // This list runs parallel to the swatches, with "yes" at the place of the shown SKU.
        EXPECT_EQ(banner->selectedSKU, (std::vector<std::string>{"yes", "no"}));
        EXPECT_FALSE(banner->pageControl.lock()->isHidden());
        // The next case presents its page from the same root, so this one has to be dismissed
        // first.
        root->dismissViewControllerAnimated(false);
    }
}

TEST_F(BannerCardTest, TheBannerDrawsTheProductRatingAsAPercentOfFiveOrTenPoints) {
    // Ratings up to 5 are read on a five-point scale and higher ones on a ten-point scale. So 4.5
    // gives 90, 5 gives 100, 8 gives 80 and 9.5 gives 95. A missing or unreadable rating gives 0,
    // and both strings and numbers are accepted.
    struct Case {
        fnd::Value rating;
        int percent;
    } cases[] = {{"4.5", 90}, {8, 80}, {"5", 100}, {fnd::Value(), 0}, {"9.5", 95}, {"bad", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rating.description());
        auto page = openPage(productResponse({{bannerCard(sku("BLK", "One"), {}, c.rating)}}));
        auto banner = bannerOf(page);
        ASSERT_TRUE(banner);
        // Redraws replace the bar rather than stacking bars.
        banner->setNeedsDisplay();
        driver.layout();
        ASSERT_EQ(banner->ratingView->subviews().size(), 1u);
        auto bar = std::dynamic_pointer_cast<StarRatingView>(banner->ratingView->subviews().front());
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->maxrating, c.percent);
        EXPECT_EQ(bar->frame(), (ui::Rect{0, 5, 81, 15}));
        // The tint gets its width a little after the bar is drawn, so time must move on before it
        // is measured. At 90 percent, the 81-point bar is tinted for 72.9 points.
        advance(0.1);
        EXPECT_NEAR(bar->tintLayer->frame().width(), c.percent / 100.0 * 81, 1e-9);
        root->dismissViewControllerAnimated(false);
    }
}

TEST_F(BannerCardTest, FewerThanTwoColoursShowNoStripAndOneImageNoPageControl) {
    // The last argument of sku() is the number of pictures, here one. The only colour is the shown
    // one, so there is nothing to switch to and nothing to page through.
    auto page = openPage(productResponse({{bannerCard(sku("BLK", "One", "10", "0", "10", "1", 1), {{"BLK", "#000000"}})}}));
    auto banner = bannerOf(page);
    ASSERT_TRUE(banner);
    EXPECT_TRUE(banner->SKUCollectionView->isHidden());
    EXPECT_TRUE(banner->pageControl.lock()->isHidden());
}

TEST_F(BannerCardTest, ThePagerShowsThePictureOfThePageConfiguredLastAndFollowsTheScroll) {
    // The names match the picture addresses that sku() builds from the id "BLK", so both pictures
    // can be told apart by name.
    ui::Image::registerNamed("BLK-picture-1", ui::Size{320, 325});
    ui::Image::registerNamed("BLK-picture-2", ui::Size{320, 325});
    auto page = openPage(productResponse({{bannerCard(black(), twoColours())}}));
    auto banner = bannerOf(page);
    ASSERT_TRUE(banner);
    // Gives an empty string while the cell or its picture is not there yet, which lets the waits
    // below poll it without failing.
    auto picture = [&](long item) {
        auto cell = std::dynamic_pointer_cast<InStoreProductBannerCell>(
            banner->bannerCollectionView->cellForItemAtIndexPath({0, item}));
        return cell && cell->backgroundImage->image() ? cell->backgroundImage->image()->name() : std::string();
    };
    ASSERT_TRUE(runUntil([&] { return picture(0) == "BLK-picture-1"; }));

    // A picture page is 320 points wide, so this offset lands exactly on the second one. The page
    // control must follow at once, without a new layout.
    banner->bannerCollectionView->setContentOffset({320, 0});
    EXPECT_EQ(banner->pageControl.lock()->currentPage(), 1);
    ASSERT_TRUE(runUntil([&] { return picture(1) == "BLK-picture-2"; }));
    // A late picture of another page is not taken.
    fnd::NotificationCenter::defaultCenter().post(
        WebServiceManager::kImageDownloadSuccess,
        fnd::Value::dictionary({{"imageURL", "BLK-picture-1"}, {"image", ui::Image::named("BLK-picture-1")}}));
    EXPECT_EQ(picture(1), "BLK-picture-2");
}

TEST_F(BannerCardTest, ASwitchAsksTheServerOnceAndTheCacheAfterwards) {
    // The reply is held so that the state during the switch can be examined before it ends.
    holdNextLookup();
    auto page = openPage(productResponse({{bannerCard(black(), twoColours())}}));
    auto banner = bannerOf(page);
    ASSERT_TRUE(banner);

    ASSERT_TRUE(tapSwatch(banner, 1));
    EXPECT_TRUE(gSkuSwitchPending);
    EXPECT_FALSE(banner->isUserInteractionEnabled());
    ASSERT_TRUE(banner->customActivityIndicatorView);
    // The overlay belongs to the page's view and not to the card, so it covers the whole page.
    EXPECT_EQ(banner->customActivityIndicatorView->superview(), page->view());
    // Touches on the card go nowhere meanwhile.
    EXPECT_FALSE(driver.tap(banner->SKUCollectionView->cellForItemAtIndexPath({0, 0})));
    ASSERT_TRUE(answerWithWhite());
    ASSERT_TRUE(runUntil([&] { return !gSkuSwitchPending; }));
    driver.layout();
    ASSERT_EQ(lookups(), 1u);
    EXPECT_EQ(backend.lastCommand(kLookup)["sku"].str(), "WHT");

    EXPECT_EQ(banner->skuNameLable->text(), "Orvane One White");
    EXPECT_EQ(banner->skuDiscountLable->text(), "$199.99");
    EXPECT_EQ(banner->skuInStockLable->text(), "Out of stock");
    EXPECT_EQ(banner->selectedSKU, (std::vector<std::string>{"no", "yes"}));
    EXPECT_EQ(banner->bannerCollectionView->numberOfItemsInSection(0), 3);
    EXPECT_FALSE(banner->customActivityIndicatorView);
    EXPECT_TRUE(banner->isUserInteractionEnabled());
    // The new SKU must reach three places: the page, the global banner card and the cache under
    // its own id. If one were missed, the cart or a later switch would work from the old product.
    EXPECT_EQ(page->currentSku()["sku"].str(), "WHT");
    EXPECT_EQ(gProductBannerCard["iteminfo"][0]["skus"][0]["sku"].str(), "WHT");
    EXPECT_TRUE(gSkuCardCache.contains("WHT"));
    // Out of stock: the add button takes no touches.
    EXPECT_FALSE(page->addToCartButton.lock()->isEnabled());

    // Back to black from the cache: no request, no overlay.
    ASSERT_TRUE(tapSwatch(banner, 0));
    driver.layout();
    // Black was never looked up, so it can only have come from the card the page opened with,
    // which must therefore have been cached too.
    EXPECT_EQ(lookups(), 1u);
    EXPECT_FALSE(gSkuSwitchPending);
    EXPECT_EQ(banner->skuNameLable->text(), "Orvane One Black");
    EXPECT_TRUE(page->addToCartButton.lock()->isEnabled());
    EXPECT_EQ(page->currentSku()["sku"].str(), "BLK");
}

// A failed switch has to undo everything the tap began: the pending flag, the blocked touches and
// the overlay. The three cases are a failure status, a successful reply whose banner card holds no
// items, and an HTTP error. All end in the same alert.
TEST_F(BannerCardTest, ASwitchThatYieldsNoSkusFailsAndKeepsTheShownOne) {
    struct Case {
        const char* name;
        std::function<void(testsupport::InStoreBackend&)> serve;
    } cases[] = {
        {"failure status",
         [](testsupport::InStoreBackend& b) {
             b.reply(kLookup, R"({"response":{"cmd":"getOptProductDetailsPageInfo","statuscode":"500"}})");
         }},
        {"no SKUs",
         [](testsupport::InStoreBackend& b) {
             b.reply(kLookup, replyText(productResponse({{card("productBannerCard")}})));
         }},
        {"transport", [](testsupport::InStoreBackend& b) { b.replyStatus(kLookup, 503); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.serve(backend);
        auto page = openPage(productResponse({{bannerCard(black(), twoColours())}}));
        auto banner = bannerOf(page);
        ASSERT_TRUE(banner);
        ASSERT_TRUE(tapSwatch(banner, 1));
        ASSERT_TRUE(runUntil([&] { return driver.hasAlert(); }));
        EXPECT_EQ(driver.alertMessage(), "Unable to process your request");
        EXPECT_FALSE(gSkuSwitchPending);
        EXPECT_TRUE(banner->isUserInteractionEnabled());
        EXPECT_FALSE(banner->customActivityIndicatorView);
        EXPECT_EQ(page->currentSku()["sku"].str(), "BLK");
        EXPECT_TRUE(driver.pressAlertButton("Cancel"));
        // The card is not stuck: a later switch still goes out.
        const std::size_t sent = lookups();
        ASSERT_TRUE(tapSwatch(banner, 1));
        ASSERT_TRUE(runUntil([&] { return driver.hasAlert(); }));
        EXPECT_EQ(lookups(), sent + 1);
        EXPECT_TRUE(driver.pressAlertButton("Cancel"));
        root->dismissViewControllerAnimated(false);
    }
}

// The tap itself is taken, so the refusal has to come from the card: it sets no flag, shows no
// overlay, keeps its selection and sends nothing.
TEST_F(BannerCardTest, ASwatchWithoutASkuIsNotSwitchedTo) {
    auto page = openPage(productResponse({{bannerCard(black(), {{"BLK", "#000000"}, {"", "#FF0000"}})}}));
    auto banner = bannerOf(page);
    ASSERT_TRUE(banner);
    ASSERT_TRUE(tapSwatch(banner, 1));
    EXPECT_FALSE(gSkuSwitchPending);
    EXPECT_TRUE(banner->isUserInteractionEnabled());
    EXPECT_FALSE(banner->customActivityIndicatorView);
    EXPECT_EQ(banner->selectedSKU, (std::vector<std::string>{"yes", "no"}));
    runUntil([] { return true; }, 0.05);
    EXPECT_EQ(lookups(), 0u);
}

TEST_F(BannerCardTest, ALookupAskedDuringASwitchReachesTheOneWhoAskedIt) {
    struct Case {
        const char* name;
        std::function<void(testsupport::InStoreBackend&)> serve;
        bool presents;   // the result reaches the card, else the failure with its alert
    } cases[] = {
        {"reply", [this](testsupport::InStoreBackend&) { serveWhite(); }, true},
        {"transport failure", [](testsupport::InStoreBackend& b) { b.replyStatus(kLookup, 503); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: the held reply is queued first and so goes to the card's lookup,
        // while the reply set next answers the zone card's.
        holdNextLookup();
        c.serve(backend);
        auto page = openPage(productResponse({{bannerCard(black(), twoColours())}}));
        auto banner = bannerOf(page);
        ASSERT_TRUE(banner);
        ASSERT_TRUE(tapSwatch(banner, 1));
        // The second lookup must not start before the first has reached the backend, or it could
        // take the held reply meant for the card.
        ASSERT_TRUE(backend.waitForHeld(1));

        // Meanwhile a zone card asks for a product of its own (and presents nothing here).
        int results = 0, failures = 0;
        ProductLookup::Hooks hooks;
        hooks.busyHost = [this] { return root->view(); };
        hooks.onResult = [&results] { ++results; };
        hooks.onFailure = [&failures] { ++failures; };
        auto lookup = ProductLookup::make(ProductLookupIssuer::ZoneStackCard, hooks);
        lookup->makeServerCallToGetPoductDetails("RED", 111);
        ASSERT_TRUE(lookup->customActivityIndicatorView);
        // The lookup removes its overlay when it ends, whichever way it ends, so the overlay's
        // absence serves as the signal to check the hooks. Exactly one of them must have run,
        // once.
        ASSERT_TRUE(runUntil([&] { return !lookup->customActivityIndicatorView; })) << "its overlay stays";
        EXPECT_EQ(results, c.presents ? 1 : 0);
        EXPECT_EQ(failures, c.presents ? 0 : 1);
        EXPECT_EQ(driver.hasAlert(), !c.presents);
        if (!c.presents) EXPECT_EQ(driver.alertMessage(), "Unable to process your request");
        EXPECT_TRUE(gSkuSwitchPending) << "the card still waits for its own reply";
        EXPECT_EQ(page->currentSku()["sku"].str(), "BLK");
        // The alert is closed here so that the later check for no alert speaks only about the
        // card's own switch.
        if (driver.hasAlert()) EXPECT_TRUE(driver.pressAlertButton("Cancel"));

        ASSERT_TRUE(answerWithWhite());
        ASSERT_TRUE(runUntil([&] { return !gSkuSwitchPending; }));
        EXPECT_EQ(page->currentSku()["sku"].str(), "WHT");
        EXPECT_FALSE(driver.hasAlert());
        root->dismissViewControllerAnimated(false);
    }
}

TEST_F(BannerCardTest, TwoOpenPagesKeepTheirOwnProduct) {
    serveWhite();
    auto first = openPage(productResponse({{bannerCard(black(), twoColours())}}));
    ASSERT_TRUE(driver.tapText("Go to Cart"));
    advance(1.0);
    auto cart = first->presentedViewController();
    ASSERT_TRUE(cart);
    // A cart row's page: another phone, switched to white.
    std::weak_ptr<Page> weakSecond =
        openPage(productResponse({{bannerCard(sku("RED", "Orvane Two Red"), {{"RED", "#FF0000"}, {"WHT", "#FFFFFF"}})}}),
                 cart);
    // Both a weak and a strong reference are kept: the strong one to work with the page, the weak
    // one to see later whether the page was released.
    auto second = weakSecond.lock();
    auto firstBanner = bannerOf(first);
    auto secondBanner = bannerOf(second);
    ASSERT_TRUE(firstBanner && secondBanner);
    // A marker text that only a redraw can replace. It shows that the first card is redrawn by the
    // other page's switch, yet from its own product.
    firstBanner->skuNameLable->setText("stale");
    ASSERT_TRUE(tapSwatch(secondBanner, 1));
    ASSERT_TRUE(runUntil([&] { return !gSkuSwitchPending; }));
    driver.layout();
    EXPECT_EQ(second->currentSku()["sku"].str(), "WHT");
    EXPECT_EQ(first->currentSku()["sku"].str(), "BLK");
    // The other card, with no switch of its own, redraws from its own product.
    EXPECT_EQ(firstBanner->skuNameLable->text(), "Orvane One Black");

    // Back on the first page, its own product is current again and goes into the cart.
    second->goBack(*second->addToCartButton.lock());
    second.reset();
    advance(1.0);
    cart->dismissViewControllerAnimated(false);
    driver.layout();
    // The test still holds the second page's banner at this point, so the page can be gone only if
    // neither the banner nor a global owns it.
    EXPECT_TRUE(weakSecond.expired());
    EXPECT_EQ(gProductDetailController.lock(), first);
    // The globals had followed the second page, so they must return to the first one. Otherwise
    // the button tapped next would put the wrong phone in the cart.
    EXPECT_EQ(currentSkuOf(gProductBannerCard)["sku"].str(), "BLK");
    ASSERT_TRUE(driver.tapText("Add to Cart"));
    ASSERT_EQ(gCartItems.count(), 1u);
    EXPECT_EQ(gCartItems[0].objectAs<CartObject>()->sku.str(), "BLK");
}

TEST_F(BannerCardTest, TheDeviceWallBannerShowsThreePlanRowsThatASwitchLeavesAlone) {
    // The price as the server sends it, followed by the two texts the labels should show. A number
    // gets a dollar sign, "N/A" is shown as it is, and a null price blanks both the price and its
    // caption.
    struct Row {
        fnd::Value price;
        const char* shown;
        const char* caption;
    };
    struct Case {
        Row tabo, full, contract;
    } cases[] = {
        {{"20.83", "$20.83", "Monthly"}, {"N/A", "N/A", "Full retail"}, {"99.99", "$99.99", "2-year"}},
        {{fnd::Value::null(), "", ""}, {"649.99", "$649.99", "Full retail"}, {"N/A", "N/A", "2-year"}},
    };
    for (const Case& c : cases) {
        // The caption is sent even with a null price, so the blank caption expected in that row
        // comes from the card and not from missing data.
        auto plan = [](const Row& row, const char* caption) {
            return fnd::Value::dictionary({{"price", row.price}, {"label", caption}});
        };
        fnd::Value banner = bannerCard(black(), twoColours());
        banner["iteminfo"][0].set("plans", fnd::Value::dictionary({{"taboRemainingMonth", plan(c.tabo, "Monthly")},
                                                                   {"fullRetailPrice", plan(c.full, "Full retail")},
                                                                   {"twoYearPrice", plan(c.contract, "2-year")}}));
        auto wall = openPage<InStoreProductDetailViewControllerWall>(productResponse({{banner}}));
        auto card = std::dynamic_pointer_cast<InStoreProductBannerViewWall>(bannerOf(wall));
        ASSERT_TRUE(card);
        // Run before and after the switch. White's reply carries no plans, so rows redrawn from it
        // would lose their prices and fail the second run.
        auto check = [&] {
            EXPECT_EQ(card->orvaneTABOPriceLabel->text(), c.tabo.shown);
            EXPECT_EQ(card->orvaneTABOPriceStaticLabel->text(), c.tabo.caption);
            EXPECT_EQ(card->fullPriceLabel->text(), c.full.shown);
            EXPECT_EQ(card->fullPriceStaticLabel->text(), c.full.caption);
            EXPECT_EQ(card->contractPriceLabel->text(), c.contract.shown);
            EXPECT_EQ(card->contractPriceStaticLabel->text(), c.contract.caption);
        };
        check();
        holdNextLookup();
        ASSERT_TRUE(tapSwatch(card, 1));
        // The twin keeps its touches while the overlay covers the page.
        EXPECT_TRUE(card->isUserInteractionEnabled());
        ASSERT_TRUE(card->customActivityIndicatorView);
        ASSERT_TRUE(answerWithWhite());
        ASSERT_TRUE(runUntil([&] { return !gSkuSwitchPending; }));
        driver.layout();
        EXPECT_EQ(card->skuNameLable->text(), "Orvane One White");
        check();
        root->dismissViewControllerAnimated(false);
    }
}

}  // namespace
