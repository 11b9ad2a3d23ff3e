// The zone stack cards: the cover's zone texts stacked above its bottom strip, hidden outside every
// zone and kept once found; the product card's rating bar, picture, price and name, and its tap
// that looks the item up by SKU and opens the product page over the in-store root.
#include "catalogue/InStoreProductDetailViewController.h"
#include "catalogue/StarRatingView.h"
#include "instore/InStoreCardStackCoverView.h"
#include "instore/InStoreCardStackProductView.h"
#include "services/CustomActivityIndicatorView.h"

#include "platform/ui/NavigationController.h"

#include "platform/foundation/Json.h"

#include "tests/instore/StackTest.h"
#include "tests/support/InStoreBackend.h"

namespace {

using instoretest::StackTest;

// Fixture for the cover alone. Its helpers read the card through the stack each time, so a test
// sees the state after the latest layout.
class CoverTest : public StackTest {
protected:
    // The result is null when the front card is not a cover, for example after a swipe has brought
    // a product card forward. The tests therefore call it only before any drag.
    std::shared_ptr<InStoreCardStackCoverView> cover() const {
        return std::dynamic_pointer_cast<InStoreCardStackCoverView>(stack->cardContentViews().front());
    }
    static ui::Rect frameOf(const std::weak_ptr<ui::Label>& label) { return label.lock()->frame(); }
};

TEST_F(CoverTest, TheZoneTextsStandJustAboveTheBottomStrip) {
    build(2);
    driver.layout();
    auto card = cover();
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->validZoneInfo);
    EXPECT_FALSE(card->isHidden());
    EXPECT_EQ(card->zoneLabel.lock()->text(), "Phones");
    EXPECT_EQ(card->descriptionLabel.lock()->text(), "Every phone we sell, to try.");
    EXPECT_EQ(card->titlelabel.lock()->text(), "YOU ARE IN");

    // Three quarters of the card's width; the description 10 points above the strip, the zone's
    // name 5 above it and the title 5 above that.
    const double w = 0.75 * kStackWidth;
    // The expected height is measured with the label's own font in a box 200 high, so the check
    // follows however the text wraps. With a stack 260 wide, w is 195.
    const double h = InStoreCardStackCoverView::rectForText("Every phone we sell, to try.",
                                                            card->descriptionLabel.lock()->font(), {w, 200})
                         .height();
    // The strip's top is read from the laid-out view and then pinned to 64 points above the card's
    // bottom edge, because the positions below are all derived from it.
    const double strip = card->bottomView.lock()->frame().y();
    EXPECT_EQ(strip, kStackHeight - 64);
    const ui::Rect description = frameOf(card->descriptionLabel);
    EXPECT_EQ(description, (ui::Rect{12, strip - h - 10, w, h}));
    const ui::Rect zone = frameOf(card->zoneLabel);
    // The zone's name is 26 high, so its top lies 26 + 5 = 31 points above the top of the
    // description.
    EXPECT_EQ(zone, (ui::Rect{12, description.y() - 26 - 5, w, 26}));
    const ui::Rect title = frameOf(card->titlelabel);
    EXPECT_EQ(title.y(), zone.y() - title.height() - 5);
    EXPECT_EQ(title.x(), 12);
}

TEST_F(CoverTest, OutsideEveryZoneTheCoverHidesButItsContainerStays) {
    // The beacon type is changed before the stack is built, so the cover never gets a zone.
    // Changing it after the first draw has a different result, which the next test checks.
    gInStoreBeaconType = 99;
    build(1);
    driver.layout();
    EXPECT_FALSE(cover()->validZoneInfo);
    EXPECT_TRUE(cover()->isHidden());
    // cards() holds the containers and cardContentViews() the views inside them. Only the content
    // is hidden; a hidden container would take the draggable card away.
    EXPECT_FALSE(stack->cards().front()->isHidden());
    // The hidden cover's container still drives the swipe.
    ASSERT_TRUE(driver.drag(stack, {130, 150}, {250, 150}, 6));
    settle();
    EXPECT_EQ(stack->topCardIndex(), 1);
}

TEST_F(CoverTest, AZoneFoundOnceStaysOnLaterDraws) {
    build(0);
    driver.layout();
    // The order matters: the first layout has already found a zone, and only then does the beacon
    // type stop matching one. setNeedsDisplay() with a second layout makes the cover draw again
    // under the new type.
    gInStoreBeaconType = 99;
    cover()->setNeedsDisplay();
    driver.layout();
    EXPECT_TRUE(cover()->validZoneInfo);
    EXPECT_FALSE(cover()->isHidden());
    EXPECT_EQ(cover()->zoneLabel.lock()->text(), "Phones");
}

// The rating is a Value because the cases pass it as a number, as text and not at all. The percent
// is what the bar must end up with.
struct RatingCase {
    const char* name;
    fnd::Value rating;
    int percent;
};

class ProductCardTest : public StackTest {
protected:
    // The backend is a member, so it is already constructed here and its address can be set as the
    // server root before a test builds a card.
    void SetUp() override {
        StackTest::SetUp();
        kInStoreServerRoot.set(backend.baseUrl());
    }
    // Requests still held are released first and the backend stops last. A test that uses
    // neverAnswers() ends with a request held.
    void TearDown() override {
        backend.releaseHeld();
        StackTest::TearDown();
        backend.stop();
    }
    // A stack whose only item is `item`, turned so that the item's card is in front.
    std::shared_ptr<InStoreCardStackProductView> front(const fnd::Value& item) {
        stack->stackJson = fnd::Value::dictionary({{"iteminfo", fnd::Value::array({item})}});
        stack->coverImageUrl = "Explore-Cover-Phones";
        // Building puts the cover in front, so one flick is needed to reach the item: 120 points
        // in 6 steps is 20 a step, above the 10 that count as a flick. The front card may be read
        // only after settle(), when the order has changed.
        stack->initCardStack();
        EXPECT_TRUE(drag(120, 6));
        settle();
        // A front card of another type gives null, which is why most callers assert the result.
        // Each call builds the stack anew, so a test may call this more than once.
        return std::dynamic_pointer_cast<InStoreCardStackProductView>(stack->cardContentViews().front());
    }
    // Works on a fresh item and replaces the value in its first SKU only, the one the card reads.
    static fnd::Value itemWith(const char* key, const fnd::Value& value) {
        fnd::Value it = item(0);
        it["skus"][0].set(key, value);
        return it;
    }
    // An empty container gives null, meaning that the card never made a bar. That is different
    // from a bar standing at 0.
    std::shared_ptr<StarRatingView> ratingOf(const std::shared_ptr<InStoreCardStackProductView>& card) {
        auto container = card->starRatingContainer.lock();
        return container->subviews().empty() ? nullptr
                                             : std::dynamic_pointer_cast<StarRatingView>(container->subviews().front());
    }
    // Looks only at the direct subviews of the host's view, so the loading view is expected there
    // and not inside the card.
    bool busy() const {
        for (const ui::ViewRef& v : host->view()->subviews())
            if (std::dynamic_pointer_cast<CustomActivityIndicatorView>(v)) return true;
        return false;
    }
    // Looked up again at each call, because a rebuilt stack has new cards and a button kept from
    // before would belong to an old one.
    ui::ViewRef detailsButton() const { return driver.findByAccessibility("viewProductDetails"); }

    testsupport::InStoreBackend backend;
};

class ProductRatingTest : public ProductCardTest, public ::testing::WithParamInterface<RatingCase> {};

// Up to 5 the rating is out of 5, above it out of 10; the bar takes a percentage.
TEST_P(ProductRatingTest, TheRatingBarShowsThePercentage) {
    auto card = front(itemWith("rating", GetParam().rating));
    ASSERT_TRUE(card);
    auto bar = ratingOf(card);
    ASSERT_TRUE(bar);
    // Despite its name, maxrating is compared with the percentage to fill, not with the top of the
    // scale.
    EXPECT_EQ(bar->maxrating, GetParam().percent);
    EXPECT_EQ(bar->frame(), (ui::Rect{0, 5, 81, 15}));
    EXPECT_FALSE(bar->label);
    EXPECT_TRUE(bar->animated);
}

// 4.5 is read out of 5 and gives 90, while 8 is read out of 10 and gives 80, also when it comes as
// text. 5 is the boundary and still counts as out of 5, so it gives 100 and not 50. A rating of 0
// and a missing one both make a bar, at 0.
INSTANTIATE_TEST_SUITE_P(Ratings, ProductRatingTest,
                         ::testing::Values(RatingCase{"FourAndAHalf", fnd::Value(4.5), 90}, RatingCase{"Five", 5, 100},
                                           RatingCase{"EightOutOfTen", "8", 80}, RatingCase{"None", 0, 0},
                                           RatingCase{"Missing", fnd::Value(), 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProductCardTest, TheCardShowsTheFirstSkusPictureNameAndPrice) {
    fnd::Value it = itemWith("itemurl", fnd::Value::array({"Phone-Front", "Phone-Back"}));
    // A second SKU with another name shows that only the first one feeds the card.
    it["skus"].append(fnd::Value::dictionary({{"sku", "OTHER"}, {"productname", "Not shown"}}));
    auto card = front(it);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->imageUrl(), "Phone-Front");
    EXPECT_EQ(card->priceLabel.lock()->text(), "$99.99");
    EXPECT_EQ(card->productNameLabel.lock()->text(), "Item 0");
    EXPECT_EQ(card->sku, "S0");

    // Without pictures of its own the card shows the zone's cover picture.
    EXPECT_EQ(front(item(0))->imageUrl(), "Explore-Cover-Phones");
}

// With an empty SKU list there is not even a rating bar, whereas a SKU without a rating gets one
// at 0. The button can still be tapped but has no SKU to look up.
TEST_F(ProductCardTest, AnItemWithoutSkusKeepsAnEmptyCardThatAsksForNothing) {
    auto card = front(fnd::Value::dictionary({{"skus", fnd::Value::array()}}));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->sku, "");
    EXPECT_EQ(card->priceLabel.lock()->text(), "");
    EXPECT_FALSE(ratingOf(card));
    ASSERT_TRUE(driver.tap(detailsButton()));
    EXPECT_FALSE(busy());
    EXPECT_TRUE(backend.requests().empty());
}

// The tap must stop before the loading view goes up, since without a request no reply would come
// to take it down.
TEST_F(ProductCardTest, AnEmptySkuShowsNoLoadingViewAndSendsNothing) {
    front(itemWith("sku", ""));
    ASSERT_TRUE(driver.tap(detailsButton()));
    EXPECT_FALSE(busy());
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(ProductCardTest, MissingAndNullValuesShowAsEmptyTextAndLookNothingUp) {
    // A key can be missing or present with a null value; both must read as empty text.
    for (const fnd::Value& missing : {fnd::Value(), fnd::Value::null()}) {
        SCOPED_TRACE(missing.isNull() ? "null" : "absent");
        // The item is made anew in each pass, so keys changed for one form do not carry over to
        // the other.
        fnd::Value it = item(0);
        for (const char* key : {"netprice", "productname", "sku"}) {
            if (missing.isNull()) it["skus"][0].set(key, missing);
            else it["skus"][0].remove(key);
        }
        auto card = front(it);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->priceLabel.lock()->text(), "");
        EXPECT_EQ(card->productNameLabel.lock()->text(), "");
        EXPECT_EQ(card->sku, "");
        ASSERT_TRUE(driver.tap(detailsButton()));
        EXPECT_FALSE(busy());
        EXPECT_TRUE(backend.requests().empty());
    }
}

TEST_F(ProductCardTest, ATapOpensTheProductPageOverTheInStoreRoot) {
    // The reply is registered before the tap that asks for it. An empty card list with status
    // "200" is enough for the page to open.
    backend.reply("getOptProductDetailsPageInfo",
                  R"({"response": {"cmd": "getOptProductDetailsPageInfo", "statuscode": "200", "cards": []}})");
    auto card = front(item(0));
    ASSERT_TRUE(driver.tap(detailsButton()));
    // Checked straight after the tap, before runUntil() lets the reply be handled and the loading
    // view go.
    EXPECT_TRUE(busy());
    ASSERT_TRUE(runUntil([&] { return host->presentedViewController() != nullptr; }));
    EXPECT_FALSE(busy());
    fnd::Value sent = backend.lastCommand("getOptProductDetailsPageInfo");
    EXPECT_EQ(sent["sku"], fnd::Value("S0"));
    // The page comes wrapped in a navigation controller, so the check unwraps that first and then
    // looks at its top controller.
    auto presented = std::dynamic_pointer_cast<ui::NavigationController>(host->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_TRUE(std::dynamic_pointer_cast<InStoreProductDetailViewController>(presented->topViewController()));
}

// An HTTP error must take the loading view down, show the fixed text and open no page.
TEST_F(ProductCardTest, AFailedLookupShowsTheFixedAlert) {
    backend.replyStatus("getOptProductDetailsPageInfo", 500);
    front(item(0));
    ASSERT_TRUE(driver.tap(detailsButton()));
    ASSERT_TRUE(runUntil([&] { return driver.hasAlert(); }));
    EXPECT_FALSE(busy());
    EXPECT_EQ(driver.alertMessage(), "Unable to process your request");
    EXPECT_EQ(driver.alertButtonTitles(), (std::vector<std::string>{"Cancel"}));
    EXPECT_FALSE(host->presentedViewController());
    ASSERT_TRUE(driver.pressAlertButton("Cancel"));
}

TEST_F(ProductCardTest, ACardRebuiltAwayTakesItsLookupAndLoadingViewWithIt) {
    backend.reply("getOptProductDetailsPageInfo", testsupport::Reply::neverAnswers());
    // Held weakly, so that the test itself does not keep the card alive and expired() below tells
    // whether anything else does.
    std::weak_ptr<InStoreCardStackProductView> card = front(item(0));
    ASSERT_TRUE(driver.tap(detailsButton()));
    // Waits until the backend really holds the request, so the rebuild happens in the middle of a
    // lookup.
    ASSERT_TRUE(backend.waitForHeld(1));
    EXPECT_TRUE(busy());
    build(0);   // another zone's stack
    // The pending lookup must not own the card, or the card would outlive its stack.
    EXPECT_TRUE(card.expired());
    EXPECT_FALSE(busy());
    // The dropped lookup still ends with its failure notification. Waiting for it first gives a
    // late page or alert the chance to appear before the last two checks.
    EXPECT_FALSE(waitForNotification("NOTIFICATION_GET_SCANNED_PRODUCT_DETAIL_FAIL").name.empty());
    EXPECT_FALSE(host->presentedViewController());
    EXPECT_FALSE(driver.hasAlert());
}

}  // namespace
