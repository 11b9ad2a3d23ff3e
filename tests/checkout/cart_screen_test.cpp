// The cart screen: its rows, prices and total, removal, the quantity picker under the cart's unit
// limit, the checkOut request and its outcomes, a row's product page, the rows after another
// screen changed the cart, and thumbnails that go to their own items.
#include "catalogue/InStoreProductDetailViewController.h"
#include "catalogue/ScannerViewController.h"

#include "platform/ui/AttributedString.h"

#include "tests/catalogue/CatalogueTest.h"
#include "tests/checkout/CheckoutTest.h"
#include "tests/support/Pixels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using checkouttest::Item;
using testsupport::Reply;

// Helpers for reading the screen as a user sees it. Each one looks the rows up again in the table,
// so a test that removes or reloads items sees the current cells and not ones it fetched earlier.
// Outlets are weak references, hence the lock before each use.
class CartScreenTest : public checkouttest::CheckoutTest {
protected:
    std::vector<std::string> rowTitles(const InStoreCarttProductViewController& cart) const {
        std::vector<std::string> titles;
        for (auto& row : rows(cart.productTableView)) titles.push_back(text(row->title));
        return titles;
    }
    // An index past the last row gives null instead of reading out of bounds. tapRowButton turns
    // that null into a false result that an ASSERT can catch.
    CartProductCollectionCellRef row(const InStoreCarttProductViewController& cart, std::size_t index) const {
        auto all = rows(cart.productTableView);
        return index < all.size() ? all[index] : nullptr;
    }
    // With remove set the tap goes to the row's remove button, otherwise to the quantity button
    // that opens the picker.
    bool tapRowButton(const InStoreCarttProductViewController& cart, std::size_t index, bool remove) {
        auto cell = row(cart, index);
        return cell && driver.tap(remove ? cell->removeItemOutlet.lock() : cell->addQuantityLable.lock());
    }
    // A button that no longer exists yields a text no real title would equal, so the comparison
    // fails with a readable message instead of a crash.
    std::string buttonTitle(const std::weak_ptr<ui::Button>& button) const {
        auto b = button.lock();
        return b ? b->currentTitle() : "<none>";
    }
    // A button that is gone counts as disabled.
    bool checkoutEnabled(const InStoreCarttProductViewController& cart) const {
        auto button = cart.checkOutButton.lock();
        return button && button->isEnabled();
    }
};

TEST_F(CartScreenTest, RemovingItemsUpdatesTheRowsAndTheTotal) {
    // An item lists SKU, quantity, net price, discount, list price and title. The total is
    // quantity times net price: 1 x 10 + 3 x 19.99 + 2 x 5 = 79.97. Without B it is 10 + 10 =
    // 20.00, without A it is 59.97 + 10 = 69.97.
    const std::vector<Item> three{{"A", 1, "10", "0", "10", "A"}, {"B", 3, "19.99", "0", "19.99", "B"},
                                  {"C", 2, "5", "0", "5", "C"}};
    // The field after serves for both the SKUs left in the cart and the row titles, which works
    // because these items use the same text for both.
    struct Case {
        const char* name;
        std::vector<Item> cart;
        std::string totalBefore;
        std::size_t removed;
        const char* answer;
        std::vector<std::string> after;
        std::string totalAfter;
    } cases[] = {
        {"the middle of three", three, "$79.97", 1, "OK", {"A", "C"}, "$20.00"},
        {"the first of three", three, "$79.97", 0, "OK", {"B", "C"}, "$69.97"},
        {"cancelled", three, "$79.97", 2, "Cancel", {"A", "B", "C"}, "$79.97"},
        {"a quantity of 0 counts once", {{"A", 0, "10", "0", "10", "A"}, {"B", 1, "5", "0", "5", "B"}}, "$15.00", 1,
         "OK", {"A"}, "$10.00"},
        {"the only item", {{"A", 2, "10", "0", "10", "A"}}, "$20.00", 0, "OK", {}, "$0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillCart(c.cart);
        auto cart = openCart();
        ASSERT_TRUE(cart);
        EXPECT_EQ(cart->title(), "Cart");
        // Identity, not equality: the screen works on the cart's own list, so a removal on the
        // screen is a removal from the cart.
        EXPECT_TRUE(cart->products.sameAs(gCartItems));
        EXPECT_EQ(text(cart->totalPriceLabel), c.totalBefore);

        ASSERT_TRUE(tapRowButton(*cart, c.removed, true));
        EXPECT_EQ(driver.alertTitle(), "Remove Item");
        EXPECT_EQ(driver.alertMessage(), "Are you sure you want to remove this item?");
        EXPECT_EQ(driver.alertButtonTitles(), (std::vector<std::string>{"Cancel", "OK"}));
        // Nothing is removed until the alert is answered with OK; the case answered with Cancel
        // expects the same rows and total as before.
        ASSERT_TRUE(driver.pressAlertButton(c.answer));
        settle();

        // The cart and the rows are checked separately, since either could change without the
        // other.
        EXPECT_EQ(cartSkus(), c.after);
        EXPECT_EQ(rowTitles(*cart), c.after);
        EXPECT_EQ(text(cart->totalPriceLabel), c.totalAfter);
        // The empty view, the checkout bar and the checkout button have to switch together when
        // the last item goes.
        const bool empty = c.after.empty();
        EXPECT_EQ(shows(cart->cartBackgrounEmptyView), empty);
        EXPECT_EQ(shows(cart->bottomCheckoutView), !empty);
        EXPECT_EQ(checkoutEnabled(*cart), !empty);
        // The screen is dismissed before the next case refills the cart, so each case opens a new
        // one.
        root->dismissViewControllerAnimated(false);
        settle();
    }
}

TEST_F(CartScreenTest, RowsShowTheirPricesAndQuantity) {
    // The first item has a discount of 20 and so shows two prices. The second has none, although
    // its net price of 10 differs from its list price of 12: the discount decides, not the
    // difference.
    fillCart({{"D", 2, "80", "20", "100", "Case &amp; Strap"}, {"N", 0, "10", "0", "12", "<b>Charger</b>"}});
    auto cart = openCart();
    auto discounted = row(*cart, 0);
    auto plain = row(*cart, 1);
    ASSERT_TRUE(discounted && plain);

    // Titles arrive with markup: entities are decoded for display here, and the tags around
    // "Charger" below are dropped.
    EXPECT_EQ(text(discounted->title), "Case & Strap");
    // The struck list price is set as attributed text. The row without a discount must have none,
    // or a line would run through its only price.
    auto struck = discounted->lable1.lock()->attributedText();
    ASSERT_TRUE(struck);
    EXPECT_EQ(struck->string(), "$100");
    EXPECT_EQ(struck->attributeAtIndex(ui::kStrikethroughStyleAttributeName, 0).intValue(), ui::kUnderlineStyleSingle);
    EXPECT_EQ(text(discounted->lable2), "$80");
    EXPECT_TRUE(shows(discounted->lable2));
    EXPECT_EQ(buttonTitle(discounted->addQuantityLable), "2");

    // Without a discount only the list price shows, while the total counts the net price, and
    // a quantity of 0 shows as 1.
    EXPECT_EQ(text(plain->title), "Charger");
    EXPECT_EQ(text(plain->lable1), "$12");
    EXPECT_FALSE(plain->lable1.lock()->attributedText());
    EXPECT_FALSE(shows(plain->lable2));
    EXPECT_EQ(buttonTitle(plain->addQuantityLable), "1");
    // 2 x 80 for the first row plus 1 x 10 for the second, whose quantity of 0 counts as one unit.
    EXPECT_EQ(text(cart->totalPriceLabel), "$170.00");
    // The remove button carries its row's index as its tag, 1 for the second row.
    EXPECT_EQ(plain->removeItemOutlet.lock()->tag(), 1);
}

TEST_F(CartScreenTest, QuantityChangesStayUnderTheCartSize) {
    // At most 6 units in the cart, and 5 quantities to choose from in the picker.
    storeConfig(6, 5);
    // The cart starts with 1 + 3 = 4 units, so A can grow to 3 and no further.
    fillCart({{"A", 1, "10", "5", "15", "A"}, {"B", 3, "1", "0", "1", "B"}});
    auto cart = openCart();
    auto picker = cart->quantityPicketView.lock();

    ASSERT_TRUE(tapRowButton(*cart, 0, false));
    settle();
    EXPECT_TRUE(shows(cart->pickerBackroundView));
    // Picker rows count from 0 and quantities from 1, so row r stands for quantity r + 1. The
    // picker opens on the row of the item's present quantity.
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 5);
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);   // quantity 1

    // 4 more units of A would make 7.
    picker->simulateSpinToRow(3, 0);
    // The limit is checked when Done is tapped: row 3 means 4 units of A, which replace its 1 and
    // join B's 3.
    ASSERT_TRUE(driver.tap(cart->pickerDoneButton.lock()));
    EXPECT_EQ(driver.alertMessage(), "More than 6 products are not allowed");
    ASSERT_TRUE(driver.pressAlertButton("Cancel"));
    // A refused choice closes the picker as well, and A keeps its quantity of 1.
    EXPECT_FALSE(shows(cart->pickerBackroundView));
    EXPECT_EQ(gCartItems[0].objectAs<CartObject>()->selectedQuantity, 1);

    // 3 make exactly 6: taken, and the row keeps its struck list price.
    ASSERT_TRUE(tapRowButton(*cart, 0, false));
    settle();
    picker->simulateSpinToRow(2, 0);
    ASSERT_TRUE(driver.tap(cart->pickerDoneButton.lock()));
    // The limit itself is allowed; only a sum above it raises the alert.
    EXPECT_FALSE(driver.hasAlert());
    EXPECT_EQ(gCartItems[0].objectAs<CartObject>()->selectedQuantity, 3);
    EXPECT_EQ(buttonTitle(row(*cart, 0)->addQuantityLable), "3");
    EXPECT_TRUE(row(*cart, 0)->lable1.lock()->attributedText());
    // 3 x 10 for A plus 3 x 1 for B.
    EXPECT_EQ(text(cart->totalPriceLabel), "$33.00");

    // A tap beside the picker closes it without a change.
    ASSERT_TRUE(tapRowButton(*cart, 1, false));
    settle();
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);   // quantity 3
    // Row 0 would mean quantity 1. The quantity of 3 found below shows that spinning alone changes
    // nothing until Done is tapped.
    picker->simulateSpinToRow(0, 0);
    ASSERT_TRUE(driver.tapAt({160, 100}));
    advance(0.5);
    EXPECT_FALSE(shows(cart->pickerBackroundView));
    EXPECT_EQ(gCartItems[1].objectAs<CartObject>()->selectedQuantity, 3);
}

TEST_F(CartScreenTest, APickerWithoutChoicesChangesNothing) {
    // A maximum of -1 leaves the picker with no quantities at all, while the cart limit of 6 stays
    // in place.
    storeConfig(6, -1);
    fillCart({{"A", 2}});
    auto cart = openCart();
    EXPECT_TRUE(cart->quantityPickerData.empty());
    ASSERT_TRUE(tapRowButton(*cart, 0, false));
    settle();
    // With no choices there is no selected quantity to read, so Done has to close the picker
    // without touching the item.
    ASSERT_TRUE(driver.tap(cart->pickerDoneButton.lock()));
    EXPECT_FALSE(driver.hasAlert());
    EXPECT_EQ(gCartItems[0].objectAs<CartObject>()->selectedQuantity, 2);
    EXPECT_FALSE(shows(cart->pickerBackroundView));
}

TEST_F(CartScreenTest, CheckOutSendsTheCartAndOpensTheReview) {
    // B's quantity of 0 is there for the request: it has to go out as one unit, the way the total
    // counts it.
    fillCart({{"A", 1}, {"B", 0}, {"C", 2}});
    // The three flags come back below as enableCC, enableBTA and enableSavedCC in that order; only
    // the middle one is off, so a mix-up with its neighbours would show.
    backend.reply("checkOut", checkouttest::checkOutReply(true, false, true, "35.10", "3.10"));
    auto cart = openCart();
    ASSERT_TRUE(driver.tapText("Checkout"));
    // While the request is under way the button is disabled, which keeps a second tap from sending
    // the cart again, and the activity indicator exists. Both are undone once the answer is in.
    EXPECT_FALSE(checkoutEnabled(*cart));
    EXPECT_TRUE(cart->customActivityIndicatorView);
    waitFor("NOTIFICATION_SELF_CHECKOUT_SUCCESS");

    fnd::Value sent = backend.lastCommand("checkOut")["skuList"];
    ASSERT_EQ(sent.count(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The SKUs are expected in cart order: index 0 gives "A", 1 gives "B", 2 gives "C".
        EXPECT_EQ(sent[i]["sku"], fnd::Value(std::string(1, static_cast<char>('A' + i))));
        // Quantities travel as text. Only C has 2; A's 1 and B's 0 both go out as "1".
        EXPECT_EQ(sent[i]["quantity"], fnd::Value(i == 2 ? "2" : "1"));
    }
    auto review = top<InStoreReviewOrderViewController>();
    ASSERT_TRUE(review);
    EXPECT_EQ(review->cardInformationViewType, InStoreReviewOrderViewController::kChoosePayment);
    // Total and taxes are the ones from the reply, passed on as text and not computed again from
    // the items.
    EXPECT_EQ(review->totalPrice, fnd::Value("35.10"));
    EXPECT_EQ(review->taxes, fnd::Value("3.10"));
    EXPECT_TRUE(review->products.sameAs(gCartItems));
    EXPECT_TRUE(review->enableCC);
    EXPECT_FALSE(review->enableBTA);
    EXPECT_TRUE(review->enableSavedCC);
    // No card has been picked yet, which goes with the choose-payment view expected above.
    EXPECT_FALSE(review->inStoreCreditCardInformation);
    EXPECT_FALSE(cart->customActivityIndicatorView);
    EXPECT_TRUE(checkoutEnabled(*cart));
}

TEST_F(CartScreenTest, ARefusedCheckOutAlertsAndKeepsTheCart) {
    struct Case {
        const char* name;
        Reply answer;
        std::string alert;
    } cases[] = {
        {"with a message",
         Reply::json(checkouttest::reply(fnd::Value::dictionary({{"cmd", "checkOut"}, {"statuscode", "400"},
                                                                   {"statusmessage", "Item no longer sold"}}))),
         "Item no longer sold"},
        {"without a message",
         Reply::json(checkouttest::reply(fnd::Value::dictionary({{"cmd", "checkOut"}, {"statuscode", "400"}}))),
         "Unable to process your request"},
        {"no answer at all", Reply::reset(), "Unable to process your request"},
    };
    // One screen serves all three answers, so each later case also proves that the refusal before
    // it left the screen able to check out again.
    fillCart({{"A", 1}});
    auto cart = openCart();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer is queued before the tap, since the tap is what sends the request.
        backend.enqueue("checkOut", c.answer);
        ASSERT_TRUE(driver.tapText("Checkout"));
        waitFor("NOTIFICATION_SELF_CHECKOUT_FAIL");
        // The server's message, or the fallback text, goes into the alert's body; the title stays
        // empty.
        EXPECT_EQ(driver.alertTitle(), "");
        EXPECT_EQ(driver.alertMessage(), c.alert);
        EXPECT_EQ(driver.alertButtonTitles(), std::vector<std::string>{"Cancel"});
        ASSERT_TRUE(driver.pressAlertButton("Cancel"));
        // After the alert the cart is still on top, the button works again and the items are
        // untouched, so the user can simply retry.
        EXPECT_EQ(cartNav->topViewController(), cart);
        EXPECT_TRUE(checkoutEnabled(*cart));
        EXPECT_FALSE(cart->customActivityIndicatorView);
        EXPECT_EQ(cartSkus(), std::vector<std::string>{"A"});
    }
}

TEST_F(CartScreenTest, AnEmptyCartShowsTheEmptyViewAndCanStillScan) {
    // Two kinds of empty cart: an absent value, when nothing was ever added, and a list with no
    // elements. The screen has to treat them alike.
    for (bool everFilled : {false, true}) {
        SCOPED_TRACE(everFilled);
        gCartItems = everFilled ? fnd::Value::array() : fnd::Value();
        auto cart = openCart();
        EXPECT_TRUE(shows(cart->cartBackgrounEmptyView));
        EXPECT_FALSE(shows(cart->bottomCheckoutView));
        EXPECT_FALSE(checkoutEnabled(*cart));
        // A cart opened empty shows no total at all, unlike one emptied on the screen, which shows
        // "$0.00".
        EXPECT_EQ(text(cart->totalPriceLabel), "");
        EXPECT_TRUE(rows(cart->productTableView).empty());

        ASSERT_TRUE(driver.tapText("Scan"));
        settle();
        // The scanner is presented inside a navigation controller of its own, so the cast goes to
        // that first and then to its top screen.
        auto scanner = std::dynamic_pointer_cast<ui::NavigationController>(cart->presentedViewController());
        ASSERT_TRUE(scanner);
        EXPECT_TRUE(std::dynamic_pointer_cast<ScannerViewController>(scanner->topViewController()));
        // The scanner has to go before the close button is tried, because it covers the cart.
        cart->dismissViewControllerAnimated(false);
        settle();

        // The close button takes the whole cart away.
        ASSERT_TRUE(driver.tapBarButtonItem(cart->navigationItem()->leftBarButtonItem()));
        settle();
        EXPECT_FALSE(root->presentedViewController());
    }
}

TEST_F(CartScreenTest, ARowOpensTheProductPageOfItsSku) {
    fillCart({{"A1", 1}, {"", 1}});
    backend.reply("getOptProductDetailsPageInfo",
                  cataloguetest::replyText(cataloguetest::productResponse(
                      {{cataloguetest::bannerCard(cataloguetest::sku("A1", "Phone"), cataloguetest::twoColours())}})));
    auto cart = openCart();

    // A reply to someone else's lookup is not the cart's.
    (void)WebServiceManager::sharedWebServiceManager().getDetailsForProductWithUPC("OTHER", 111);
    waitFor("NOTIFICATION_GET_SCANNED_PRODUCT_DETAIL_SUCCESS");
    EXPECT_FALSE(cart->presentedViewController());

    // A row without SKU asks for nothing.
    cart->productTableView.lock()->simulateTapOnItem(ui::IndexPath::indexPathForItem(1, 0));
    // The single request is the one made for "OTHER" above; the tap on the row with an empty SKU
    // added none.
    EXPECT_EQ(backend.requests("getOptProductDetailsPageInfo").size(), 1u);

    cart->productTableView.lock()->simulateTapOnItem(ui::IndexPath::indexPathForItem(0, 0));
    // This second success belongs to the cart's own lookup, so now the product page must open.
    waitFor("NOTIFICATION_GET_SCANNED_PRODUCT_DETAIL_SUCCESS");
    EXPECT_EQ(backend.lastCommand("getOptProductDetailsPageInfo")["sku"], fnd::Value("A1"));
    auto page = std::dynamic_pointer_cast<ui::NavigationController>(cart->presentedViewController());
    ASSERT_TRUE(page);
    EXPECT_TRUE(std::dynamic_pointer_cast<InStoreProductDetailViewController>(page->topViewController()));
}

TEST_F(CartScreenTest, RowsFollowTheCartChangedWhileCovered) {
    storeConfig(10, 5);
    fillCart({{"A", 1, "10", "0", "10", "A"}});
    auto cart = openCart();
    // Covers the cart with a plain screen, runs the given change, then uncovers it. The cart has
    // to pick the change up when it appears again, as nothing else tells it to reload here.
    auto cover = [&](const std::function<void()>& meanwhile) {
        cart->presentViewController(std::make_shared<ui::ViewController>(), false);
        meanwhile();
        cart->dismissViewControllerAnimated(false);
        settle();
    };

    // A product page adds to the cart the screen shows.
    cover([&] { ASSERT_TRUE(CartList::addToCart(makeItem({"B", 1, "5", "0", "5", "B"}))); });
    EXPECT_EQ(rowTitles(*cart), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(text(cart->totalPriceLabel), "$15.00");

    // Emptied here, the cart is started anew by the next add: the screen follows the new list,
    // and a removal acts on it.
    for (int i = 0; i < 2; ++i) {
        // Row 0 is tapped both times: once A is gone, B moves up into its place.
        ASSERT_TRUE(tapRowButton(*cart, 0, true));
        ASSERT_TRUE(driver.pressAlertButton("OK"));
        settle();
    }
    // Keeps hold of the emptied list, so the check below can tell a new list from the old one
    // refilled.
    fnd::Value emptied = gCartItems;
    cover([&] { ASSERT_TRUE(CartList::addToCart(makeItem({"C", 1, "7", "0", "7", "C"}))); });
    ASSERT_FALSE(gCartItems.sameAs(emptied));
    // If the screen held on to the emptied list, it would show no rows and its removals would miss
    // the real cart.
    EXPECT_TRUE(cart->products.sameAs(gCartItems));
    EXPECT_EQ(rowTitles(*cart), std::vector<std::string>{"C"});
    EXPECT_TRUE(shows(cart->bottomCheckoutView));
    EXPECT_TRUE(checkoutEnabled(*cart));
    ASSERT_TRUE(tapRowButton(*cart, 0, true));
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    settle();
    // Counted on the global cart, which proves the removal reached the new list.
    EXPECT_EQ(gCartItems.count(), 0u);
}

TEST_F(CartScreenTest, ThumbnailsGoToTheirOwnItems) {
    // Three fates for the pictures: A's request is left hanging, B's is answered at once, and C's
    // fails the first time and succeeds after that.
    images.reply("GET", "/a.png", Reply::neverAnswers());
    images.addImage("/b.png", testsupport::ImageHost::Format::Png, 8, 8, 0x00FF00);
    images.enqueue("GET", "/c.png", Reply::reset());
    images.addImage("/c.png", testsupport::ImageHost::Format::Png, 8, 8, 0x0000FF);
    fillCart({{"A", 1, "10", "0", "10", "A", "a.png"}, {"B", 1, "10", "0", "10", "B", "b.png"},
              {"C", 1, "10", "0", "10", "C", "c.png"}});
    // These references keep the objects alive outside the cart, so A's icon can still be checked
    // after A was removed.
    auto a = gCartItems[0].objectAs<CartObject>(), b = gCartItems[1].objectAs<CartObject>(),
         c = gCartItems[2].objectAs<CartObject>();
    auto cart = openCart();
    // A's request must already be waiting at the host before A is removed, otherwise no late
    // answer would be tested.
    ASSERT_TRUE(images.waitForHeld(1));
    ASSERT_TRUE(runUntil([&] { return b->icon != nullptr; }));
    EXPECT_EQ(row(*cart, 1)->thumbnailImageView.lock()->image(), b->icon);

    // A is removed while its picture is on the way; when it comes it is A's, not the row's that
    // now stands where A stood.
    ASSERT_TRUE(tapRowButton(*cart, 0, true));
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    settle();
    // The only held request is A's, and it is answered after B has moved up to row 0.
    ASSERT_TRUE(images.answerHeld(0, Reply::bytes(testsupport::ImageHost::png(8, 8, 0xFF0000), "image/png")));
    ASSERT_TRUE(runUntil([&] { return a->icon != nullptr; }));
    driver.layout();
    // Row 0 is B's now and has to keep B's picture although A's arrived last.
    EXPECT_EQ(row(*cart, 0)->thumbnailImageView.lock()->image(), b->icon);

    // C's first fetch failed, which did not block its row: a later layout asked again.
    cart->productTableView.lock()->reloadData();
    // The icon is set on the item first; the layout that follows lets the row show it. C stands in
    // row 1 since A's removal.
    ASSERT_TRUE(runUntil([&] { return c->icon != nullptr; }));
    driver.layout();
    EXPECT_EQ(row(*cart, 1)->thumbnailImageView.lock()->image(), c->icon);
    // At least two, not exactly two: the failed fetch and the good one are certain, but further
    // layouts may have asked in between.
    EXPECT_GE(images.requests("GET", "/c.png").size(), 2u);
    // A picture once had is not fetched again.
    EXPECT_EQ(images.requests("GET", "/b.png").size(), 1u);
}

TEST_F(CartScreenTest, TheCartLooksAsKept) {
    // One discounted and one plain item, so the picture covers both price layouts as well as
    // decoded titles.
    fillCart({{"D", 2, "80", "20", "100", "Case &amp; Strap"}, {"N", 1, "10", "0", "12", "<b>Charger</b>"}});
    auto cart = openCart();
    ASSERT_TRUE(cart);
    EXPECT_TRUE(testsupport::screenMatchesKeptPicture(*window, "pictures/cart"));
}

}  // namespace
