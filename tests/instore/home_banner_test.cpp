// The paged cards of the store home: the promo banner's pages (texts on the left or the right,
// the store hours and their clock, the page control following the strip, the one picture slot)
// and the promotions carousel (its page control, the right layout's sizes, buttons shown and
// hidden on reused pages, colours, the product lookup and the protection-plan screen with its
// request for a specialist).
#include "catalogue/InStoreProductDetailViewController.h"
#include "instore/InStorePromoBannerView.h"
#include "instore/InStorePromotionsCardsView.h"
#include "instore/InStoreVisit.h"
#include "instore/PromotionProtectionController.h"
#include "services/CustomActivityIndicatorView.h"

#include "platform/ui/Image.h"

#include "tests/instore/HomeTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::Reply;

// The helpers stand in for the customer's swipe (page) and for a finished download (arrive), so a
// test decides which page is configured and when its picture comes.
class HomeBannerTest : public instoretest::HomeTest {
protected:
    // Scrolls the page to the left edge and lays out, because the strip has cells only for what is
    // visible. Page 2 of a 320-point strip is at 640. The result is null if the cell is missing or
    // of another type.
    template <class Cell>
    std::shared_ptr<Cell> page(const ui::CollectionViewRef& strip, long index) {
        strip->setContentOffset({strip->bounds().width() * static_cast<double>(index), 0});
        driver.layout();
        return std::dynamic_pointer_cast<Cell>(strip->cellForItemAtIndexPath(ui::IndexPath::indexPathForItem(index, 0)));
    }
    // Posts the notification of a finished download by hand. No request is made, so pictures can
    // come late or in the wrong order on purpose.
    static void arrive(const std::string& url, const ui::ImageRef& image) {
        fnd::NotificationCenter::defaultCenter().post(WebServiceManager::kImageDownloadSuccess,
                                                      fnd::Value::dictionary({{"imageURL", url}, {"image", fnd::Value(image)}}));
    }
    static std::string text(const std::weak_ptr<ui::Label>& label) { return label.lock()->text(); }
    // Takes a weak view reference, to which the weak references of labels, buttons and layouts
    // convert.
    static bool hidden(const std::weak_ptr<ui::View>& view) { return view.lock()->isHidden(); }
};

TEST_F(HomeBannerTest, BannerPagesSetTheirTextsLeftOrRightWithTheStoreHours) {
    ASSERT_TRUE(openHome(storeEntry()));
    auto banner = card<InStorePromoBannerView>(0);
    ASSERT_TRUE(banner);
    auto strip = banner->promoBannerCollectionView.lock();
    EXPECT_EQ(banner->pageControl.lock()->numberOfPages(), 3);

    // clocks and hours are separate because the last page shows its clock with no hours text
    // beside it.
    struct Case {
        long index;
        bool left;
        std::string title, subtitle;
        bool clocks;
        std::string hours;
    } cases[] = {
        {0, true, "Spring into\nsomething new", "Trade up this weekend", true, "Open today 9am - 9pm"},
        {1, false, "Family plans", "", false, ""},
        {2, true, "Ask us anything", "Specialists on the floor", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        auto cell = page<InStorePromoBannerCell>(strip, c.index);
        ASSERT_TRUE(cell);
        // One layout is on show and the other hidden, so a reused cell must set both.
        EXPECT_EQ(hidden(cell->leftLayout), !c.left);
        EXPECT_EQ(hidden(cell->rightLayout), c.left);
        EXPECT_EQ(text(c.left ? cell->leftTitle : cell->rightTitle), c.title);
        EXPECT_EQ(text(c.left ? cell->leftSubtitle : cell->rightSubtitle), c.subtitle);
        EXPECT_EQ(text(c.left ? cell->leftStoreTimes : cell->rightStoreTimes), c.hours);
        // Both clocks follow the page's flag, also the one in the hidden layout.
        EXPECT_EQ(!cell->leftClock.lock()->isHidden(), c.clocks);
        EXPECT_EQ(!cell->rightClock.lock()->isHidden(), c.clocks);
        if (c.left) {
            EXPECT_EQ(cell->leftTitleWidth.lock()->constant(), 160);
            EXPECT_EQ(cell->leftStoreTimeViewWidth.lock()->constant(), 160);
            EXPECT_TRUE(ui::sameColor(cell->leftTitle.lock()->textColor(), ui::Color::colorWithRed(1, 1, 1, 1)));
        } else {
            EXPECT_TRUE(ui::sameColor(cell->rightTitle.lock()->textColor(),
                                      ui::Color::colorWithRed(0x33 / 255.0, 0x33 / 255.0, 0x33 / 255.0, 1)));
        }
        EXPECT_EQ(banner->pageControl.lock()->currentPage(), c.index);
    }

    // The page control turns once the strip passes half a page.
    strip->setContentOffset({strip->bounds().width() * 0.4, 0});
    // The nearest page counts: 0.4 of a page is still page 0, and 0.6 is already page 1.
    EXPECT_EQ(banner->pageControl.lock()->currentPage(), 0);
    strip->setContentOffset({strip->bounds().width() * 0.6, 0});
    EXPECT_EQ(banner->pageControl.lock()->currentPage(), 1);
}

TEST_F(HomeBannerTest, OnlyThePageConfiguredLastTakesItsPicture) {
    ASSERT_TRUE(openHome(storeEntry()));
    auto banner = card<InStorePromoBannerView>(0);
    auto strip = banner->promoBannerCollectionView.lock();
    // The addresses come from the same entry that the home was opened with, so they match what the
    // pages wait for.
    const fnd::Value pages = storeEntry()["cards"][0][0]["content"];
    const std::string first = pages[0]["imageurl"].str(), second = pages[1]["imageurl"].str();
    // Two different pictures, as the checks below compare the image objects themselves.
    auto firstPicture = ui::Image::named("Loader_000.png");
    auto secondPicture = ui::Image::named("Header-Icon-Close-Grey-24-Normal");

    auto secondPage = page<InStorePromoBannerCell>(strip, 1);
    arrive(first, firstPicture);   // late, for a page no longer configured
    // The banner has one picture slot and page 1 was configured last, so page 0's picture must not
    // land in its cell.
    EXPECT_NE(secondPage->backgroundImage.lock()->image(), firstPicture);
    arrive(second, secondPicture);
    EXPECT_EQ(secondPage->backgroundImage.lock()->image(), secondPicture);

    // Configured again, the first page gets its own picture when it comes.
    auto firstPage = page<InStorePromoBannerCell>(strip, 0);
    // The picture that came while page 1 was configured was not kept for this page, so it has to
    // arrive once more.
    EXPECT_NE(firstPage->backgroundImage.lock()->image(), firstPicture);
    arrive(first, firstPicture);
    EXPECT_EQ(firstPage->backgroundImage.lock()->image(), firstPicture);
}

TEST_F(HomeBannerTest, PromotionPagesShowTheirButtonsAndSizes) {
    // The four pages differ in their button: a text with a product, a null text, no "linkaway" at
    // all, and a text without a product. Alignment 2 selects the right layout, and "zz" is not a
    // colour.
    const std::string promotions = R"([[{"cardname": "promotions", "cardtype": "promotion", "content": [
        {"displaytitle": "A", "displaysubtitle": "a", "displaydescription": null, "textattr": {"align": 2, "fontcolor": "#FF0000"},
         "linkaway": [{"value": "Shop now", "items": [{"sku": "S1"}]}]},
        {"displaytitle": "B", "textattr": {"align": 2}, "linkaway": [{"value": null}]},
        {"displaytitle": "C", "textattr": {"align": 2}},
        {"displaytitle": "D", "textattr": {"align": 2, "fontcolor": "zz"}, "linkaway": [{"value": "Buy"}]}]}]])";
    ASSERT_TRUE(openHome(entryWithCards(promotions)));
    auto view = card<InStorePromotionsCardsView>(0);
    ASSERT_TRUE(view);
    auto pages = view->pageControl.lock();
    EXPECT_EQ(pages->numberOfPages(), 4);
    EXPECT_FALSE(pages->isHidden());

    // Page 0 comes again after page 3. Its button and red texts must return on a cell that may
    // have been used for pages without them.
    struct Case {
        long index;
        const char* button;   // "" when hidden
        // A missing or unreadable font colour gives black.
        ui::ColorRef color;
    } cases[] = {
        {0, "Shop now", ui::Color::colorWithRed(1, 0, 0, 1)},
        {1, "", ui::Color::colorWithRed(0, 0, 0, 1)},
        {2, "", ui::Color::colorWithRed(0, 0, 0, 1)},
        {3, "Buy", ui::Color::colorWithRed(0, 0, 0, 1)},
        {0, "Shop now", ui::Color::colorWithRed(1, 0, 0, 1)},
    };
    auto carousel = view->promoCollectionView.lock();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        auto cell = page<InStorePromotionsCardsCell>(carousel, c.index);
        ASSERT_TRUE(cell);
        EXPECT_TRUE(cell->leftLayout.lock()->isHidden());
        auto button = cell->addToCartBtn.lock();
        EXPECT_EQ(!button->isHidden(), std::string(c.button) != "");
        if (!button->isHidden()) EXPECT_EQ(button->currentTitle(), c.button);
        EXPECT_TRUE(ui::sameColor(cell->titleLabel.lock()->textColor(), c.color));
        // The cell carries its page number, so it has to be set anew each time a cell is reused.
        EXPECT_EQ(cell->btnIndex, c.index);
    }
    // On a 320-point screen: the right layout's design sizes and fonts.
    auto cell = page<InStorePromotionsCardsCell>(carousel, 0);
    EXPECT_EQ(cell->addToCartWidth.lock()->constant(), 104);
    EXPECT_EQ(cell->addToCartHeight.lock()->constant(), 37);
    EXPECT_EQ(cell->titleWidth.lock()->constant(), 160);
    EXPECT_EQ(cell->titleTrailing.lock()->constant(), 16);
    EXPECT_EQ(cell->titleLabel.lock()->font()->pointSize, 15);
    EXPECT_EQ(cell->subtitleLabel.lock()->font()->pointSize, 17);
    EXPECT_EQ(cell->descriptionLabel.lock()->font()->pointSize, 12);
    // The description is null in the JSON and becomes an empty text.
    EXPECT_EQ(text(cell->descriptionLabel), "");
    // The product comes from the page's first "linkaway" entry and its first item.
    EXPECT_EQ(cell->cartObject->sku, fnd::Value("S1"));

    // The page control's own change scrolls the carousel to its page.
    pages->setCurrentPage(2);
    // Setting the page in code does not send this event, so it is sent by hand, as a tap on the
    // control would do.
    pages->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
    advance(1);
    // The scroll is animated, hence the second before it. On a 320-point carousel page 2 starts at
    // 640.
    EXPECT_EQ(carousel->contentOffset().x, 2 * carousel->frame().width());

    // One promotion: no page control.
    ASSERT_TRUE(openHome(entryWithCards(R"([[{"cardname": "promotions", "content": [{"displaytitle": "A"}]}]])")));
    EXPECT_TRUE(card<InStorePromotionsCardsView>(0)->pageControl.lock()->isHidden());
}

TEST_F(HomeBannerTest, AProductPromotionLooksItsProductUp) {
    // Alignment 1 selects the left layout, so the tests below press btnLeft. The second page has a
    // button but an empty item list.
    const std::string promotions = R"([[{"cardname": "promotions", "cardtype": "promotion", "content": [
        {"displaytitle": "A", "textattr": {"align": 1}, "linkaway": [{"value": "Shop", "items": [{"sku": "NIM7-BLK-64"}]}]},
        {"displaytitle": "B", "textattr": {"align": 1}, "linkaway": [{"value": "Shop", "items": []}]}]}]])";
    ASSERT_TRUE(openHome(entryWithCards(promotions)));
    auto carousel = card<InStorePromotionsCardsView>(0)->promoCollectionView.lock();

    // No product on the page: counted, nothing asked.
    ASSERT_TRUE(driver.tap(page<InStorePromotionsCardsCell>(carousel, 1)->btnLeft.lock()));
    // The tap is counted before it matters whether there is a product, so the count goes up here
    // too.
    EXPECT_EQ(hits("promotions"), 1);
    EXPECT_EQ(backend.requests("getOptProductDetailsPageInfo").size(), 0u);

    // A failed lookup tells the customer.
    backend.enqueue("getOptProductDetailsPageInfo", Reply::withStatus(500));
    ASSERT_TRUE(driver.tap(page<InStorePromotionsCardsCell>(carousel, 0)->btnLeft.lock()));
    EXPECT_EQ(hits("promotions"), 2);
    // The indicator is up while the lookup runs. It must be gone again by the time the alert
    // shows, or it would stay over the screen.
    EXPECT_TRUE(driver.find<CustomActivityIndicatorView>());
    ASSERT_TRUE(runUntil([&] { return driver.hasAlert(); }));
    EXPECT_EQ(driver.alertMessage(), "Unable to process your request");
    EXPECT_FALSE(driver.find<CustomActivityIndicatorView>());
    ASSERT_TRUE(driver.pressAlertButton("Cancel"));
    // The command carries the sku of the page that was tapped.
    EXPECT_EQ(backend.lastCommand("getOptProductDetailsPageInfo")["sku"], fnd::Value("NIM7-BLK-64"));

    // A found product opens its page over the in-store root.
    backend.enqueue("getOptProductDetailsPageInfo",
                    Reply::json(R"({"response": {"cmd": "getOptProductDetailsPageInfo", "statuscode": "200", "cards": []}})"));
    ASSERT_TRUE(driver.tap(page<InStorePromotionsCardsCell>(carousel, 0)->btnLeft.lock()));
    // The result is not checked here; the presented screen below shows whether the lookup went
    // through.
    waitForNotification("NOTIFICATION_GET_SCANNED_PRODUCT_DETAIL_SUCCESS");
    advance(ui::ViewController::kTransitionDuration);
    // A reply with an empty card list still counts as a found product and opens the page.
    EXPECT_TRUE(std::dynamic_pointer_cast<InStoreProductDetailViewController>(presentedScreen()));
    EXPECT_FALSE(driver.find<CustomActivityIndicatorView>());
}

TEST_F(HomeBannerTest, TheProtectionPlanAsksForASpecialistOnce) {
    gInStoreCustomerInfo = fnd::Value::dictionary({{"firstname", "Ann"}, {"lastname", "Lee"}});
    ASSERT_TRUE(openHome(storeEntry()));
    auto carousel = card<InStorePromotionsCardsView>(1)->promoCollectionView.lock();
    // Used twice, so that the second opening goes the same way as the first. It gives null if
    // another screen was presented.
    auto open = [&] {
        auto scroll = home->scrollView.lock();
        auto button = page<InStorePromotionsCardsCell>(carousel, 1)->btnLeft.lock();
        // The button lies in a carousel inside the scroll view, so its bounds are converted to the
        // scroll view's coordinates and brought into sight before the tap.
        scroll->scrollRectToVisible(button->convertRectToView(button->bounds(), scroll.get()), false);
        // EXPECT_TRUE, because ASSERT_TRUE returns without a value and cannot be used in a lambda
        // that returns one.
        EXPECT_TRUE(driver.tap(button));
        advance(ui::ViewController::kTransitionDuration);
        return std::dynamic_pointer_cast<PromotionProtectionController>(presentedScreen());
    };
    auto protection = open();
    ASSERT_TRUE(protection);
    auto request = protection->requestBtn.lock();
    EXPECT_TRUE(request->isEnabled());
    ASSERT_TRUE(driver.tap(request));
    EXPECT_EQ(hits("Coverwell_GetHelp"), 1);
    advance(ui::ViewController::kTransitionDuration);
    // The request is confirmed on a second screen over this one, and its button is the one tapped
    // next.
    ASSERT_TRUE(protection->presentedViewController());
    ASSERT_TRUE(driver.tapText("Request"));
    waitForNotification("NOTIFICATION_GET_HELP_SUCCESS");
    // The button changes once the success notification is in. The local reference keeps it
    // readable even if its screen goes away.
    EXPECT_FALSE(request->isEnabled());
    EXPECT_EQ(request->titleForState(ui::ControlStateBits::Disabled), "Request Sent");
    advance(ui::ViewController::kTransitionDuration);
    // Both screens are gone, as nothing is presented over the root any longer.
    EXPECT_FALSE(root->presentedViewController());

    // Opened again in this run, the request is already sent.
    protection = open();
    ASSERT_TRUE(protection);
    // The fact that a request was sent outlives the first screen, so a new one starts with its
    // button off.
    EXPECT_FALSE(protection->requestBtn.lock()->isEnabled());
    EXPECT_TRUE(ui::sameColor(protection->requestBtn.lock()->backgroundColor(),
                              ui::Color::colorWithRed(0.651, 0.651, 0.651, 1)));
    // One for each opening. The request itself is counted under its own name above.
    EXPECT_EQ(hits("Coverwell"), 2);
}

TEST(PromotionColours, HexTextsReadAsOneNumber) {
    // Leading hash signs are dropped and the rest is one hexadecimal number, red in the high byte.
    // "#12" is therefore 0x12, which is only blue 18 / 255, and not a short form of three colours.
    // Empty or unreadable text is 0, black, and ten F's still give white.
    struct Case {
        const char* text;
        double r, g, b;
    } cases[] = {
        {"#FF0000", 1, 0, 0}, {"00ff80", 0, 1, 128 / 255.0}, {"##0000FF", 0, 0, 1},
        {"#12", 0, 0, 0x12 / 255.0}, {"", 0, 0, 0}, {"zz", 0, 0, 0}, {"#FFFFFFFFFF", 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The alpha is passed apart from the text. 0.5 is exact as a float and as a double, so the
        // two sides agree.
        EXPECT_TRUE(ui::sameColor(InStorePromotionsCardsView::colorwithHexString(c.text, 0.5f),
                                  ui::Color::colorWithRed(c.r, c.g, c.b, 0.5)));
    }
}

}  // namespace
