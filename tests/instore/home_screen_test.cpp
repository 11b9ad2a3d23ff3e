// The store home built from a store-entry reply: the title, the rows of cards with their kinds,
// sizes and insets, the cells' borders and the collection grown to show every row; the action
// buttons, the help request's body, the in-store web pages with their "ios://" link rules and the
// scripts run after each load, and the scanned code handed to the next page.
#include "booking/InStoreAppointmentCardView.h"
#include "checkout/InStorePickUpCardView.h"
#include "instore/InStoreDeviceTradeCardView.h"
#include "instore/InStoreMapCardView.h"
#include "instore/InStorePromoBannerView.h"
#include "instore/InStorePromotionsCardsView.h"
#include "instore/ShopDevicesCardView.h"

#include "platform/ui/Color.h"
#include "platform/ui/NavigationController.h"

#include "platform/foundation/Url.h"

#include "tests/instore/HomeTest.h"
#include "tests/support/ValuePrinter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using instoretest::HomeTest;

// Compares colour values, since the expected colour is a new object on each call.
bool isRed(const ui::ColorRef& c) { return ui::sameColor(c, ui::Color::colorWithRed(0.929, 0.11, 0.141, 1)); }

// Opens the same fixture at the design width, where the scale is 1, and at 375 points, where it is
// 1.171875. Any size that is not scaled passes the first round and fails the second.
TEST_F(HomeTest, RowsOfCardsTakeTheirCardsSizesAndTheirRowsInsets) {
    struct Width {
        double points;
    } widths[] = {{320}, {375}};
    // The cards of the fixture, row by row, at their design sizes.
    struct Card {
        // The row is the collection's section. The table has to name every card of the fixture,
        // because its length is compared with the number of cells.
        long row, item;
        const char* cardClass;
        double width, height;
    } cards[] = {
        {0, 0, "InStorePromoBannerView", 320, 160},      {1, 0, "InStorePromotionsCardsView", 290, 230},
        {2, 0, "InStoreAppointmentCardView", 140, 150},  {2, 1, "InStoreAppointmentCardView", 140, 150},
        {3, 0, "InStorePickUpCardView", 290, 100},       {4, 0, "InStoreDeviceTradeCardView", 290, 150},
        {5, 0, "ShopDevicesCardView", 290, 150},         {6, 0, "InStoreMapCardView", 290, 150},
    };
    for (const Width& width : widths) {
        SCOPED_TRACE(width.points);
        // The size is set before the home opens, because cards and cells are sized for the width
        // found while they are built.
        dev::Screen::mainScreen().setSize(width.points, 667);
        const double s = width.points / 320;
        auto screen = openHome(storeEntry());
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->title(), "Welcome to Harbour Point");
        auto bar = nav->navigationBar();
        EXPECT_TRUE(isRed(bar->barTintColor()));
        EXPECT_FALSE(bar->isTranslucent());
        // Seven is also the number of card rows, the same as the entries in cardsPerRow below.
        EXPECT_EQ(screen->userActionCount, 7);
        // These counts add up to the eight cards in the table; row 2 is the only one with two
        // cards side by side.
        EXPECT_EQ(screen->cardsPerRow, (std::vector<long>{1, 1, 2, 1, 1, 1, 1}));
        EXPECT_EQ(screen->cardTypesRow,
                  (std::vector<std::string>{"banner", "promotion", "content", "content", "content", "content", "content"}));

        auto collection = rows();
        ASSERT_EQ(cells().size(), std::size(cards));
        for (const Card& c : cards) {
            SCOPED_TRACE(c.cardClass);
            // indexPathForItem takes the item first and the section second, the reverse of the
            // table's column order.
            auto cell = collection->cellForItemAtIndexPath(ui::IndexPath::indexPathForItem(c.item, c.row));
            ASSERT_TRUE(cell);
            // Sizes of the cards scaled from their design, fractions dropped.
            EXPECT_EQ(cell->frame().size, (ui::Size{std::trunc(c.width * s), std::trunc(c.height * s)}));
            auto hosted = std::dynamic_pointer_cast<InStoreCardCollectionViewCell>(cell);
            // Stops the test before any of the three pointers is followed, so a cell without a
            // mapper or view is reported and not dereferenced.
            ASSERT_TRUE(hosted && hosted->cardMapper && hosted->cardMapper->cardContentView);
            auto view = hosted->cardMapper->cardContentView;
            // The card class may be the mapped content view itself or the last view added inside
            // it, so both are accepted. The class name found is printed on failure.
            const bool nested = view->subviews().size() > 0 && view->subviews().back()->className() == c.cardClass;
            EXPECT_TRUE(view->className() == c.cardClass || nested) << view->className();
            EXPECT_TRUE(ui::sameColor(cell->layer()->borderColor(), ui::Color::colorWithRed(0.714, 0.714, 0.714, 1)));
            EXPECT_EQ(cell->layer()->borderWidth(), 0.5);
            EXPECT_EQ(cell->layer()->shadowOffset(), (ui::Size{1, 1}));
            // The opacity is compared as a float, because 0.1 has no exact binary form.
            EXPECT_FLOAT_EQ(cell->layer()->shadowOpacity(), 0.1f);
        }
        // A banner row sits edge to edge; the others are inset by 15 points (scaled).
        const double inset = 15 * s;
        EXPECT_EQ(collection->cellForItemAtIndexPath(ui::IndexPath::indexPathForItem(0, 0))->frame().x(), 0);
        EXPECT_EQ(collection->cellForItemAtIndexPath(ui::IndexPath::indexPathForItem(0, 3))->frame().x(), inset);
        auto& layout = *collection->collectionViewLayout();
        // The top inset is 0 for both kinds of row, so the gap between rows comes from the bottom
        // inset of the row above: 10 design points after a banner, 15 after other rows.
        EXPECT_EQ(screen->collectionViewLayoutInsetForSectionAtIndex(*collection, layout, 0),
                  (ui::EdgeInsets{0, 0, 10 * s, 0}));
        EXPECT_EQ(screen->collectionViewLayoutInsetForSectionAtIndex(*collection, layout, 1),
                  (ui::EdgeInsets{0, inset, inset, inset}));
        // The collection is as tall as its rows; the screen's scroll view scrolls.
        const double contentHeight = collection->collectionViewContentSize().height;
        EXPECT_EQ(screen->mainCollectionHeight.lock()->constant(), contentHeight);
        EXPECT_EQ(collection->frame().height(), contentHeight);
        EXPECT_GE(screen->scrollView.lock()->contentSize().height, contentHeight);
        // Empties the stack so that the next width starts with a home of its own.
        nav->setViewControllers({}, false);
    }
}

// A row's kind follows its cards in order: the last type wins, except that a banner, once seen, is
// kept. So content then offer gives "offer", while banner then content stays "banner".
TEST_F(HomeTest, ARowIsABannerRowOnceAnyOfItsCardsIsOne) {
    struct Case {
        const char* name;
        const char* cards;
        std::vector<long> perRow;
        // One entry per row, even for a row without cards, which gives a count of 0 and an empty
        // kind. That keeps both lists aligned with the collection's sections.
        std::vector<std::string> kinds;
    } cases[] = {
        {"banner first", R"([[{"cardname": "x", "cardtype": "banner"}, {"cardname": "y", "cardtype": "content"}]])", {2},
         {"banner"}},
        {"banner last", R"([[{"cardtype": "content"}, {"cardtype": "banner"}]])", {2}, {"banner"}},
        {"two other types", R"([[{"cardtype": "content"}, {"cardtype": "offer"}]])", {2}, {"offer"}},
        {"empty row", R"([[], [{"cardtype": "content"}]])", {0, 1}, {"", "content"}},
        {"no cardtype", R"([[{"cardname": "ispu"}]])", {1}, {""}},
        {"no cards", R"(null)", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = openHome(entryWithCards(c.cards));
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->cardsPerRow, c.perRow);
        EXPECT_EQ(screen->cardTypesRow, c.kinds);
        auto collection = rows();
        auto& layout = *collection->collectionViewLayout();
        // For null cards both lists are empty and the loop does not run; the two comparisons above
        // are then the whole check.
        for (std::size_t row = 0; row < c.kinds.size(); ++row) {
            EXPECT_EQ(collection->numberOfItemsInSection(static_cast<long>(row)), c.perRow[row]);
            const ui::EdgeInsets insets =
                screen->collectionViewLayoutInsetForSectionAtIndex(*collection, layout, static_cast<long>(row));
            // The insets are unscaled here, which holds at the design width. Rows whose kind is
            // empty get the ordinary insets, not the banner's.
            EXPECT_EQ(insets, c.kinds[row] == "banner" ? (ui::EdgeInsets{0, 0, 10, 0}) : (ui::EdgeInsets{0, 15, 15, 15}));
        }
        nav->setViewControllers({}, false);
    }
}

TEST_F(HomeTest, AMissingWelcomeLineLeavesTheTitleEmpty) {
    // The entry is copied as mutable before the key is taken out; a missing key must read as an
    // empty title.
    fnd::Value entry = storeEntry().mutableCopy();
    entry.remove("welcomebanner");
    auto screen = openHome(entry);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), "");
}

// Finds reference cycles: a card, closure or observer holding the home strongly would keep it
// alive after its owners let go.
TEST_F(HomeTest, TheHomeIsFreedWithItsCardsWhenItsStackGoesAway) {
    ASSERT_TRUE(openHome(storeEntry()));
    std::weak_ptr<InStoreHomeController> weak = home;
    std::weak_ptr<ui::View> someCard = card<ShopDevicesCardView>(5);
    // Shows that the card existed beforehand; otherwise the later check for an expired pointer
    // would pass without proving anything.
    ASSERT_TRUE(someCard.lock());
    nav->setViewControllers({}, false);
    // The fixture holds a strong reference of its own, so both the navigation stack and this
    // member must let go before the home can be freed.
    home.reset();
    EXPECT_FALSE(weak.lock());
    EXPECT_FALSE(someCard.lock());
    // Nothing hears the store's notifications any more.
    fnd::NotificationCenter::defaultCenter().post("NOTIFICATION_DID_SCAN_BARCODE", fnd::Value("123"));
    // A subscription left behind by the shop-devices card could open the device wall here, which
    // the check on root would show.
    fnd::NotificationCenter::defaultCenter().post(ShopDevicesCardView::kSuccess, fnd::Value::dictionary());
    EXPECT_FALSE(root->presentedViewController());
}

// ---- Action buttons ----

TEST_F(HomeTest, EachActionButtonDoesWhatItsIdSays) {
    auto screen = openHome(storeEntry());
    ASSERT_TRUE(screen);
    // The buttons are pressed in turn on one home, so each case has to undo what it caused: an
    // alert is dismissed, a pushed page is popped.
    struct Case {
        const char* title;            // the layout's button
        const char* alertTitle;       // "" for none
        std::vector<std::string> alertButtons;
        const char* pagePath;         // the page pushed, "" for none
    } cases[] = {
        {"Get Help", "Get Help", {"Cancel", "Continue"}, ""},
        {"In-Store Pickup", "In-Store Pickup", {"OK"}, ""},
        {"Trade In", "", {}, "/instore/tradein"},
        {"Workshops", "", {}, "/instore/workshops"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(driver.tapText(c.title));
        EXPECT_EQ(driver.hasAlert(), std::string(c.alertTitle) != "");
        if (driver.hasAlert()) {
            EXPECT_EQ(driver.alertTitle(), c.alertTitle);
            EXPECT_EQ(driver.alertButtonTitles(), c.alertButtons);
            // The help alert is the one with two buttons and also the one with a text field, so
            // the button count decides whether a field is expected.
            EXPECT_EQ(driver.alertTextField(0) != nullptr, c.alertButtons.size() == 2);
            // Index 0 is "Cancel" on the help alert and "OK" on the pickup alert, so neither case
            // sends anything.
            driver.pressAlertButtonAtIndex(0);
        }
        if (std::string(c.pagePath).empty()) {
            EXPECT_EQ(nav->topViewController(), screen);
        } else {
            ASSERT_NE(nav->topViewController(), screen);
            auto page = loadedPage();
            ASSERT_TRUE(page);
            EXPECT_EQ(page->pageURL(), storeWeb.url(c.pagePath));
            // The web view is the pushed controller's own root view, which lets later tests
            // recognise the page on top by it.
            EXPECT_EQ(nav->topViewController()->view(), page);
            nav->popToRootViewControllerAnimated(false);
        }
    }
    EXPECT_EQ(driver.findByText("In-Store Pickup")->tag(), 1);

    // Scan and pay (index 2) has no button here; neither it, an unknown id nor a tag past the
    // list does anything.
    fnd::Value entry = storeEntry().mutableCopy();
    // The fixture's list ends at index 4 with Workshops, so the unknown entry gets index 5 and tag
    // 6 lies just past the end.
    entry["ui"].append(fnd::Value::dictionary({{"id", "Unknown"}, {"action", fnd::Value::dictionary()}}));
    screen = openHome(entry);
    std::vector<long> tags;
    // Only direct children of the scroll view are action buttons; this leaves out buttons that sit
    // inside cards.
    for (const auto& button : driver.findAll<ui::Button>([&](ui::Button& b) { return b.superviewPtr() == screen->scrollView.lock().get(); }))
        tags.push_back(button->tag());
    // A tag is the entry's index in the "ui" list and not a running count of buttons, so the entry
    // without a button leaves a gap at 2.
    EXPECT_EQ(tags, (std::vector<long>{0, 1, 3, 4}));
    // No button carries these tags, so the handler is called directly with a made-up sender. -1
    // covers an index before the list.
    for (long tag : {2L, 5L, 6L, -1L}) {
        ui::Button sender;
        sender.setTag(tag);
        screen->touchButton(sender);
        EXPECT_FALSE(driver.hasAlert());
        EXPECT_EQ(nav->topViewController(), screen);
    }
}

TEST_F(HomeTest, TheHelpRequestCarriesTheTypedNameWithTheStoresFields) {
    auto screen = openHome(storeEntry());
    ASSERT_TRUE(screen);
    struct Case {
        const char* typed;
        const char* press;
    } nothingSent[] = {{"Ann Lee", "Cancel"}, {"", "Continue"}};
    for (const Case& c : nothingSent) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(driver.tapText("Get Help"));
        driver.alertTextField(0)->setText(c.typed);
        ASSERT_TRUE(driver.pressAlertButton(c.press));
    }

    // The first word becomes the first name and the last word the last name, with the middle
    // dropped: "Ann Marie Lee" gives Ann and Lee. A single word fills both.
    struct Sent {
        const char* typed;
        const char* first;
        const char* last;
    } sent[] = {{"Ann Marie Lee", "Ann", "Lee"}, {"Ann", "Ann", "Ann"}};
    std::size_t expected = 0;
    for (const Sent& c : sent) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(driver.tapText("Get Help"));
        driver.alertTextField(0)->setText(c.typed);
        ASSERT_TRUE(driver.pressAlertButton("Continue"));
        // Sending is asynchronous, so the test waits for the running total before reading the
        // newest request.
        ASSERT_TRUE(storeWeb.waitForRequests(++expected));
        auto requests = storeWeb.requests();
        ASSERT_EQ(requests.size(), expected);
        const testsupport::RecordedRequest& request = requests.back();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/instore/help");
        // The body is a form with a single field, "query", whose value is JSON with the fields
        // under "request".
        auto form = fnd::url::formDecode(request.body);
        ASSERT_EQ(form.size(), 1u);
        EXPECT_EQ(form[0].first, "query");
        fnd::Value body = fnd::json::parse(form[0].second)["request"];
        // Whole objects are compared, so an extra or missing field fails as well as a wrong value.
        EXPECT_EQ(body, fnd::json::parse(std::string(R"({"cmd": "helpRequest", "storeid": "2231", "mdn": "5550001111",
                                                         "firstName": ")") + c.first + R"(", "lastName": ")" + c.last + "\"}"));
    }
    EXPECT_FALSE(driver.hasAlert());
}

// ---- Web pages ----

TEST_F(HomeTest, PagesGetTheScriptsAfterEachLoadAndNativeLinksNeverLoad) {
    auto screen = openHome(storeEntry());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(driver.tapText("Workshops"));
    auto page = loadedPage();
    ASSERT_TRUE(page);
    // Both scripts run after the load, in this order; the later tests rely on two scripts per load
    // when they count.
    EXPECT_EQ(page->evaluatedScripts(),
              (std::vector<std::string>{InStoreHomeController::kNoSelectionScript, InStoreHomeController::kClientTaskScript}));

    struct Case {
        const char* link;
        bool loads;
    } cases[] = {
        {"ios://getStorePromotionsAndInStoreStatus()", false},
        {"ios://somethingElse()", false},
        {"ios://", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // The return value tells whether the web view may load the link. A native link is refused
        // even when its command is unknown or empty, and the page stays on top.
        EXPECT_EQ(page->simulateLinkClick(c.link), c.loads);
        EXPECT_EQ(nav->topViewController()->view(), page);
    }
    EXPECT_TRUE(page->simulateLinkClick(storeWeb.url("/instore/workshops/2")));
    EXPECT_TRUE(runUntil([&] { return page->pageURL() == storeWeb.url("/instore/workshops/2"); }));
    // The second load ran both scripts again, 2 + 2 = 4, and the refused links added none.
    EXPECT_EQ(page->evaluatedScripts().size(), 4u);

    // The page's task 10058 sets the reload link: back to the home, nothing loaded.
    EXPECT_FALSE(page->simulateScriptLocationChange(InStoreHomeController::kReloadHomeLink));
    advance(ui::ViewController::kTransitionDuration);
    EXPECT_EQ(nav->topViewController(), screen);
}

TEST_F(HomeTest, AScannedCodeGoesToTheNextPageAsAStringLiteral) {
    auto screen = openHome(storeEntry());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(driver.tapText("Trade In"));
    ASSERT_TRUE(loadedPage());
    nav->popToRootViewControllerAnimated(false);

    // Holds both kinds of quote, a closing bracket, slashes and a final backslash: characters that
    // would end or alter the script's string if they were pasted in unescaped.
    const std::string code = "0360\"00);alert('x')//\\";
    fnd::NotificationCenter::defaultCenter().post("NOTIFICATION_DID_SCAN_BARCODE", fnd::Value(code));
    // Nothing is tapped after the return to the home, so the page found here was opened by the
    // scan itself.
    auto page = loadedPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->pageURL(), storeWeb.url("/instore/tradein"));
    const std::vector<std::string> scripts = page->evaluatedScripts();
    ASSERT_EQ(scripts.size(), 3u);
    // Both kinds of quote and the backslash gain a backslash, while the slashes stay as they are.
    // The final backslash is doubled so that it cannot escape the closing quote.
    EXPECT_EQ(scripts[2], "loadProduct(\"0360\\\"00);alert(\\'x\\')//\\\\\")");
    // The stored code is cleared once it has been handed over; if it stayed, the next load would
    // call loadProduct again.
    EXPECT_FALSE(screen->m_barcode);

    // The code is handed over once.
    ASSERT_TRUE(page->simulateLinkClick(storeWeb.url("/instore/tradein/2")));
    // Three scripts from the first load plus the usual two make five; a sixth would mean that the
    // code was sent again.
    EXPECT_TRUE(runUntil([&] { return page->evaluatedScripts().size() == 5u && !page->isLoading(); }));
    EXPECT_EQ(page->evaluatedScripts().back(), InStoreHomeController::kClientTaskScript);

    // A failed scan changes nothing.
    fnd::NotificationCenter::defaultCenter().post("NOTIFICATION_BARCODE_SCAN_FAILED");
    EXPECT_EQ(nav->topViewController()->view(), page);
}

// Plain http is accepted for the loopback host alone among these cases, which is what lets the
// tests serve their pages from a local server.
TEST_F(HomeTest, OnlyHttpsPagesOpen) {
    struct Case {
        const char* name;
        std::string url;
        bool opens;
    } cases[] = {
        {"loopback http", storeWeb.url("/instore/workshops"), true},
        {"plain http elsewhere", "http://store.example.com/instore/workshops", false},
        {"script", "javascript:alert(1)", false},
        {"other scheme", "file:///etc/passwd", false},
        {"none", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fnd::Value entry = storeEntry().mutableCopy();
        // Index 4 is the Workshops entry, the button tapped below; only its launchUrl changes from
        // case to case.
        entry["ui"][4]["action"].set("launchUrl", c.url);
        auto screen = openHome(entry);
        ASSERT_TRUE(driver.tapText("Workshops"));
        EXPECT_EQ(nav->topViewController() != screen, c.opens);
        // A refused address must not even create a web view. Each case opens a new home, so
        // m_webView cannot be left over from the case before.
        EXPECT_EQ(screen->m_webView != nullptr, c.opens);
    }
}

}  // namespace
