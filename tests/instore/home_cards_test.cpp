// The store home's cards as a customer taps them: what each one opens over the in-store root and
// which hit it counts; the trade-in warning and its link rule; the shop-devices request with its
// overlay, its one-at-a-time rule and its failure; and the cards' scaling from the 320-point
// design.
#include "booking/InStoreAppointmentCardView.h"
#include "booking/InStoreWorkshopsViewController.h"
#include "booking/NoBookingController.h"
#include "checkout/InStorePickUpCardView.h"
#include "checkout/InStorePickupViewController.h"
#include "devicewall/DeviceWallSplitViewController.h"
#include "instore/InStoreDeviceTradeCardView.h"
#include "instore/InStoreMapCardView.h"
#include "instore/InStorePromotionsCardsView.h"
#include "instore/PromotionProtectionController.h"
#include "instore/ShopDevicesCardView.h"
#include "services/CustomActivityIndicatorView.h"

#include "platform/device/Application.h"
#include "platform/ui/Image.h"

#include "tests/instore/HomeTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using testsupport::Reply;

// Both the card tests and the request test work on the home that the base class holds in home,
// presented over root, so a test that opens a screen has to close it before it taps the home
// again.
class HomeCardsTest : public instoretest::HomeTest {
protected:
    // The destinations are registered after the base set-up and before any test body, because a
    // tap looks its scene up by storyboard name. The store map case recognises its scene by the
    // title "interactive".
    void SetUp() override {
        HomeTest::SetUp();
        registerStandIn("InStoreMap", "interactive", "interactive");
        // The device wall scene makes a real DeviceWallSplitViewController, since the shop-devices
        // test casts what is presented and reads the accounts handed to it.
        ui::Storyboard::registerScene(
            "InStoreDeviceWall", "root",
            {[](ui::NibLoader& loader) { return loader.make<DeviceWallSplitViewController>(); }, nullptr, {}});
    }

    // Scrolls the home until the view shows, then taps it.
    bool tapOnHome(const ui::ViewRef& view) {
        // The view's bounds are in its own coordinates and have to be converted to the scroll
        // view's before they can be scrolled to. The scroll is not animated, so the offset is
        // already final when the tap looks for the view.
        auto scroll = home->scrollView.lock();
        scroll->scrollRectToVisible(view->convertRectToView(view->bounds(), scroll.get()), false);
        return driver.tap(view);
    }
    bool overlayShows() const {
        return driver.find<CustomActivityIndicatorView>() != nullptr;
    }
    // Dismisses without animation, so the check can follow at once. A failed ASSERT here returns
    // from this helper only: the failure is recorded, but the calling test runs on.
    void closePresented() {
        root->dismissViewControllerAnimated(false);
        ASSERT_FALSE(root->presentedViewController());
    }
};

// One home serves the whole table, so the cases depend on each other: each must leave root with
// nothing presented. Hits are compared as differences and not as totals for the same reason.
TEST_F(HomeCardsTest, EachCardOpensItsScreenOverTheInStoreRoot) {
    auto screen = openHome(storeEntry());
    ASSERT_TRUE(screen);
    struct Case {
        const char* name;
        // A function and not a view, so the card is looked up when its case runs, after the
        // previous screen has closed. The protection case also has to scroll its carousel first.
        std::function<ui::ViewRef()> target;   // what the customer taps
        const char* hit;                       // "" when none is counted
        std::function<void(const ui::ViewControllerRef&)> check;
    } cases[] = {
        {"store map", [&] { return ui::ViewRef(card<InStoreMapCardView>(6)); }, "",
         [](const ui::ViewControllerRef& shown) { EXPECT_EQ(shown->title(), "interactive"); }},
        {"in-store pickup", [&] { return ui::ViewRef(card<InStorePickUpCardView>(3)); }, "",
         [](const ui::ViewControllerRef& shown) {
             // The ASSERT after this cast leaves the lambda before a null pointer is used. It
             // needs a function returning void, and the loop goes on to count hits and close the
             // screen.
             auto pickup = std::dynamic_pointer_cast<InStorePickupViewController>(shown);
             ASSERT_TRUE(pickup);
             EXPECT_EQ(pickup->orderLbl.lock()->text(), "Your order is ready");
         }},
        {"booked workshops", [&] { return ui::ViewRef(card<InStoreAppointmentCardView>(2, 0)); }, "workshop",
         [](const ui::ViewControllerRef& shown) {
             // The first card of row 2 has one booking in the fixture, so it opens a list with a
             // count of 1. Its neighbour, item 1 of the same row, has none and opens the empty
             // screen instead.
             auto list = std::dynamic_pointer_cast<InStoreWorkshopsViewController>(shown);
             ASSERT_TRUE(list);
             EXPECT_EQ(list->workshopList.count(), 1u);
             EXPECT_EQ(list->displayTitle, "Workshops");
         }},
        {"no appointments", [&] { return ui::ViewRef(card<InStoreAppointmentCardView>(2, 1)); }, "appointment",
         [](const ui::ViewControllerRef& shown) {
             auto empty = std::dynamic_pointer_cast<InStoreNoAppointmentsController>(shown);
             ASSERT_TRUE(empty);
             EXPECT_EQ(empty->titleText, "Appointments");
             EXPECT_EQ(empty->subtitleText, "Meet a specialist");
             // btnLevel is optional, so the expected text is wrapped to compare like with like; an
             // unset value would fail here.
             EXPECT_EQ(empty->btnLevel, std::optional<std::string>("Make an appointment"));
         }},
        {"device protection",
         [&]() -> ui::ViewRef {
             // The protection promotion is the carousel's second page, laid out on the left.
             auto promotions = card<InStorePromotionsCardsView>(1);
             auto carousel = promotions->promoCollectionView.lock();
             // An offset of one carousel width brings up page index 1. The layout pass must come
             // next, because the cell is asked for by index path straight after it.
             carousel->setContentOffset({carousel->bounds().width(), 0});
             driver.layout();
             auto page = std::dynamic_pointer_cast<InStorePromotionsCardsCell>(
                 carousel->cellForItemAtIndexPath(ui::IndexPath::indexPathForItem(1, 0)));
             // If the cell is not there, a null target is returned and the loop's ASSERT reports
             // it, in place of a crash on page.
             return page ? page->btnLeft.lock() : nullptr;
         },
         "Coverwell",
         [](const ui::ViewControllerRef& shown) {
             auto protection = std::dynamic_pointer_cast<PromotionProtectionController>(shown);
             ASSERT_TRUE(protection);
             EXPECT_EQ(protection->title(), "Coverwell Mobile");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::ViewRef target = c.target();
        ASSERT_TRUE(target);
        // An empty hit name stands for "none is counted", so no counter is read for it, neither
        // here nor after the tap.
        const long before = std::string(c.hit).empty() ? 0 : hits(c.hit);
        ASSERT_TRUE(tapOnHome(target));
        // Moves the clock past the presentation's transition before the presented screen is
        // examined.
        advance(ui::ViewController::kTransitionDuration);
        auto shown = presentedScreen();
        ASSERT_TRUE(shown);
        // The card's screen arrives inside a navigation controller: root presents the container,
        // while presentedScreen gives the screen within, which the case's check then casts.
        EXPECT_TRUE(std::dynamic_pointer_cast<ui::NavigationController>(root->presentedViewController()));
        c.check(shown);
        if (!std::string(c.hit).empty()) EXPECT_EQ(hits(c.hit), before + 1);
        closePresented();
    }
    // Checked once after all the cases: the tap on the protection page counted "Coverwell" and
    // must not have counted "promotions" as well.
    EXPECT_EQ(hits("promotions"), 0);
}

// Uses an entry with a single pickup card, so the card sits in row 0 here and not in row 3 as in
// the full fixture.
TEST_F(HomeCardsTest, ThePickupScreenClosesWithItsCancelButton) {
    fnd::Value entry = entryWithCards(R"([[{"cardname": "ispu", "cardtype": "content"}]])");
    ASSERT_TRUE(openHome(entry));
    ASSERT_TRUE(tapOnHome(card<InStorePickUpCardView>(0)));
    advance(ui::ViewController::kTransitionDuration);
    auto pickup = std::dynamic_pointer_cast<InStorePickupViewController>(presentedScreen());
    ASSERT_TRUE(pickup);
    // No title on the card: an empty line.
    EXPECT_EQ(pickup->orderLbl.lock()->text(), "");
    // The colour is the same red that the home's own navigation bar is checked for.
    EXPECT_TRUE(ui::sameColor(pickup->navigationController()->navigationBar()->barTintColor(),
                              ui::Color::colorWithRed(0.929, 0.11, 0.141, 1)));
    ASSERT_TRUE(driver.tapText("Cancel"));
    advance(ui::ViewController::kTransitionDuration);
    EXPECT_FALSE(root->presentedViewController());
}

// Each case opens a fresh home and taps the card twice, once for "Cancel" and once for "OK".
// Clicks therefore grow by two a case and launches by one, ending at 8 and 4 after the four cases.
TEST_F(HomeCardsTest, TheTradeInCardWarnsBeforeItOpensItsLink) {
    struct Case {
        const char* name;
        // Spliced into the card unquoted. An empty string leaves the key out altogether, while
        // "[]" sends the key with no links in it; both must open nothing.
        std::string linkaway;   // JSON, "" for none
        std::string opened;     // "" for nothing
    } cases[] = {
        {"https link", R"([{"url": ")" + storeWeb.url("/tradein/estimate") + R"("}])", storeWeb.url("/tradein/estimate")},
        {"plain http elsewhere", R"([{"url": "http://trade.example.com/estimate"}])", ""},
        {"no link", "", ""},
        {"empty links", "[]", ""},
    };
    // Running totals kept outside the loop, because the hit counters carry over from one case to
    // the next.
    long clicked = 0, launched = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string tradeCard = R"({"cardname": "deviceTradeIn", "cardtype": "content", "displaytitle": "Trade in")";
        // tradeCard is left without its closing brace until the entry is built, so this key can
        // still be added.
        if (!c.linkaway.empty()) tradeCard += R"(, "linkaway": )" + c.linkaway;
        ASSERT_TRUE(openHome(entryWithCards("[[" + tradeCard + "}]]")));
        auto trade = card<InStoreDeviceTradeCardView>(0);
        ASSERT_TRUE(trade);

        // "Cancel" leaves.
        const std::size_t openedBefore = dev::Application::sharedApplication().openedURLs().size();
        ASSERT_TRUE(tapOnHome(trade));
        ASSERT_TRUE(driver.hasAlert());
        EXPECT_EQ(driver.alertTitle(), "Information");
        EXPECT_EQ(driver.alertMessage(), InStoreDeviceTradeCardView::kAlertMessage);
        EXPECT_EQ(driver.alertButtonTitles(), (std::vector<std::string>{"Cancel", "OK"}));
        ASSERT_TRUE(driver.pressAlertButton("Cancel"));
        EXPECT_EQ(hits("DeviceTradeIn_clicked"), ++clicked);
        EXPECT_EQ(hits("DeviceTradeIn_launched"), launched);

        // "OK" opens the link when it may be opened, and counts either way.
        ASSERT_TRUE(tapOnHome(trade));
        ASSERT_TRUE(driver.pressAlertButton("OK"));
        EXPECT_EQ(hits("DeviceTradeIn_clicked"), ++clicked);
        EXPECT_EQ(hits("DeviceTradeIn_launched"), ++launched);
        const std::vector<std::string> opened = dev::Application::sharedApplication().openedURLs();
        EXPECT_EQ(opened.size(), openedBefore + (c.opened.empty() ? 0 : 1));
        // EXPECT_EQ on the size does not stop the test, so back() is guarded against an empty
        // list.
        if (!c.opened.empty() && !opened.empty()) EXPECT_EQ(opened.back(), c.opened);
    }
}

// Holds the first reply back to look at the card while its request runs, then answers it, and
// afterwards fails two requests in a row to see that the card recovers.
TEST_F(HomeCardsTest, ShopDevicesFetchesTheLinesOnceThenOpensTheDeviceWall) {
    ASSERT_TRUE(openHome(storeEntry()));
    auto shop = card<ShopDevicesCardView>(5);
    ASSERT_TRUE(shop);
    // Queued before the tap, which sends the request straight away.
    backend.enqueue("getMtnList", Reply::neverAnswers());
    ASSERT_TRUE(tapOnHome(shop));
    EXPECT_EQ(hits("shopDevices"), 1);
    EXPECT_TRUE(overlayShows());
    // The held request must have reached the backend before answerHeld can refer to it by index 0.
    ASSERT_TRUE(backend.waitForHeld(1));

    // While the request runs the card does nothing more.
    EXPECT_FALSE(driver.tap(shop));   // the overlay takes the touch
    // Calling handleTap directly goes past the overlay, so this tests the card's own refusal while
    // a request is running. Without that refusal the hit count would be 2 and a second overlay
    // would show.
    ui::TapGestureRecognizer tap;
    shop->handleTap(tap);
    EXPECT_EQ(hits("shopDevices"), 1);
    EXPECT_EQ(driver.findAll<CustomActivityIndicatorView>().size(), 1u);

    ASSERT_TRUE(backend.answerHeld(0, Reply::json(R"({"response": {"cmd": "getMtnList", "statuscode": "200",
        "accounts": [{"firstname": "Ann", "mdn": "5550001111", "isupgradeeligible": "Y", "imageurl": ""}]}})")));
    waitForNotification(ShopDevicesCardView::kSuccess);
    EXPECT_FALSE(overlayShows());
    advance(ui::ViewController::kTransitionDuration);
    // Unlike the other cards' screens, the device wall is presented directly, with no navigation
    // controller around it.
    auto wall = std::dynamic_pointer_cast<DeviceWallSplitViewController>(root->presentedViewController());
    ASSERT_TRUE(wall);
    // The wall gets the content of "response", so "accounts" is at the top level of its
    // dictionary.
    EXPECT_EQ(wall->accountsJsonDictionary["accounts"][0]["firstname"], fnd::Value("Ann"));
    EXPECT_EQ(backend.requests("getMtnList").size(), 1u);
    closePresented();

    // A failed request removes the overlay and the card takes taps again; nothing opens.
    backend.enqueue("getMtnList", Reply::withStatus(500));
    ASSERT_TRUE(tapOnHome(shop));
    waitForNotification(ShopDevicesCardView::kFailure);
    EXPECT_FALSE(overlayShows());
    EXPECT_FALSE(root->presentedViewController());
    // The second failure shows that the first one released the card. A card still marked busy
    // would send nothing and never post this notification.
    backend.enqueue("getMtnList", Reply::withStatus(500));
    ASSERT_TRUE(tapOnHome(shop));
    waitForNotification(ShopDevicesCardView::kFailure);
    // One answered request plus two failed ones; the taps made while the first was running added
    // none.
    EXPECT_EQ(backend.requests("getMtnList").size(), 3u);
    EXPECT_EQ(hits("shopDevices"), 3);
}

// Builds cards straight from JSON, without a home. The screen width is set first because the views
// take their scale from it: 375 / 320 = 1.171875.
TEST_F(HomeCardsTest, CardsScaleFromTheirDesignWidth) {
    dev::Screen::mainScreen().setSize(375, 667);
    const double s = 375.0 / 320;
    // cardInfoJson has to be in place before setCard, which builds cardContentView from it.
    auto map = [](const char* cardJson) {
        auto mapper = std::make_shared<InStoreCardMapper>();
        mapper->cardInfoJson = fnd::json::parse(cardJson);
        mapper->setCard();
        return mapper;
    };
    auto tradeMapper = map(R"({"cardname": "deviceTradeIn"})");
    auto trade = std::dynamic_pointer_cast<InStoreDeviceTradeCardView>(tradeMapper->cardContentView);
    ASSERT_TRUE(trade);
    EXPECT_DOUBLE_EQ(trade->imageWidth.lock()->constant(), 110 * s);
    // The view keeps its fractions: 290 * 1.171875 = 339.84375. It is the home's collection cell
    // that drops them, giving 339.
    EXPECT_EQ(trade->frame().size, (ui::Size{290 * s, 150 * s}));

    auto pickupMapper = map(R"({"cardname": "ispu", "displaytitle": "Ready"})");
    auto pickup = std::dynamic_pointer_cast<InStorePickUpCardView>(pickupMapper->cardContentView);
    ASSERT_TRUE(pickup);
    EXPECT_EQ(pickup->frame().size, (ui::Size{290 * s, 100 * s}));
    EXPECT_DOUBLE_EQ(pickup->titleLabel.lock()->font()->pointSize, 14 * s);
    EXPECT_DOUBLE_EQ(pickup->descriptionLabel.lock()->font()->pointSize, 11 * s);

    // The circle shows the number of entries in "content": three bookings give "3". An empty list
    // and a missing key must behave alike, with the circle hidden and its label empty.
    struct Booking {
        const char* json;
        bool circleShows;
        const char* count;
    } bookings[] = {
        {R"({"cardname": "workshop", "content": [{"aptname": "a"}, {"aptname": "b"}, {"aptname": "c"}]})", true, "3"},
        {R"({"cardname": "appointment", "content": []})", false, ""},
        {R"({"cardname": "appointment"})", false, ""},
    };
    for (const Booking& b : bookings) {
        SCOPED_TRACE(b.json);
        auto mapper = map(b.json);
        auto booking = std::dynamic_pointer_cast<InStoreAppointmentCardView>(mapper->cardContentView);
        ASSERT_TRUE(booking);
        EXPECT_EQ(booking->frame().size, (ui::Size{140 * s, 150 * s}));
        EXPECT_DOUBLE_EQ(booking->titleLabel.lock()->font()->pointSize, 14 * s);
        EXPECT_DOUBLE_EQ(booking->circleLabel.lock()->font()->pointSize, 13 * s);
        auto circle = booking->circleView.lock();
        EXPECT_EQ(!circle->isHidden(), b.circleShows);
        // Half the width keeps the badge round at whatever size it was scaled to, so it is
        // compared with the actual frame and not with a design number.
        EXPECT_EQ(circle->layer()->cornerRadius(), circle->frame().width() / 2);
        EXPECT_EQ(booking->circleLabel.lock()->text(), b.count);
    }

    // The map card keeps its title as sent and its own picture, whatever image arrives.
    auto mapMapper = map(R"({"cardname": "storeLayoutMap", "displaytitle": "Floor\\nplan", "imageurl": "https://i/m.png"})");
    auto storeMap = std::dynamic_pointer_cast<InStoreMapCardView>(mapMapper->cardContentView);
    ASSERT_TRUE(storeMap);
    EXPECT_EQ(storeMap->frame().size, (ui::Size{290 * s, 150 * s}));
    // The JSON holds an escaped backslash, so the title contains a backslash followed by the
    // letter n. It must stay those two characters and not become a line break.
    EXPECT_EQ(storeMap->titleLabel.lock()->text(), "Floor\\nplan");
    auto picture = storeMap->backgroundImageView.lock()->image();
    ASSERT_TRUE(picture);
    // Announces a finished download for this card's own imageurl, so a card that listened for its
    // image would swap the picture here.
    fnd::NotificationCenter::defaultCenter().post(
        WebServiceManager::kImageDownloadSuccess,
        fnd::Value::dictionary({{"imageURL", "https://i/m.png"}, {"image", fnd::Value(ui::Image::named("Loader_000.png"))}}));
    EXPECT_EQ(storeMap->backgroundImageView.lock()->image(), picture);
    // A JSON null title must give an empty label, not a failure or the word "null".
    auto nullTitle = map(R"({"cardname": "storeLayoutMap", "displaytitle": null})");
    EXPECT_EQ(std::dynamic_pointer_cast<InStoreMapCardView>(nullTitle->cardContentView)->titleLabel.lock()->text(), "");
}

}  // namespace
