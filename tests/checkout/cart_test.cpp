// The cart: add or replace by SKU under the store's unit limit, the limit alert, finding by SKU
// and counting units.
#include "checkout/CartList.h"

#include "platform/ui/AlertView.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Units = std::vector<std::pair<std::string, int>>;

class CartTest : public testsupport::AppTest {
protected:
    // The cart and the alerts are global and would leak into the next test. They are cleared
    // before the base class tears down its own environment.
    void TearDown() override {
        for (auto& alert : ui::AlertView::visibleAlertViews()) alert->dismissWithClickedButtonIndex(0, false);
        gCartItems = fnd::Value();
        AppTest::TearDown();
    }

    // The limit is read from the stored configuration, nested under shoppingcart. It is taken as a
    // value, not an int, so that a test can store it as text.
    static void storeCartSize(const fnd::Value& size) {
        fnd::UserDefaults::standard().setObject(
            "inStoreConfigResponse",
            fnd::Value::dictionary({{"shoppingcart", fnd::Value::dictionary({{"shoppingcartsize", size}})}}));
    }
    // The default price is not zero because the cart refuses a zero net price; tests about limits
    // must not trip over that.
    static CartObjectRef item(const std::string& sku, int quantity, fnd::Value netprice = "19.99") {
        auto object = std::make_shared<CartObject>();
        object->sku = sku;
        object->selectedQuantity = quantity;
        object->netprice = std::move(netprice);
        return object;
    }
    // Fills the cart through the cart itself, with a limit that takes everything.
    static void fill(const Units& units) {
        // This overwrites the stored limit, so a test that needs its own has to store it after
        // filling. An ASSERT that fails in here leaves only this helper, not the test that called
        // it.
        storeCartSize(1000);
        for (const auto& [sku, quantity] : units) ASSERT_TRUE(CartList::addToCart(item(sku, quantity)));
    }
    static Units contents() {
        Units out;
        for (const fnd::Value& element : gCartItems.elements()) {
            auto entry = element.objectAs<CartObject>();
            out.emplace_back(entry->sku.str(), entry->selectedQuantity);
        }
        return out;
    }
    static std::string alertMessage() {
        auto alert = ui::AlertView::topAlertView();
        return alert ? alert->message() : "";
    }
};

TEST_F(CartTest, AddsAndReplacesBySkuUnderTheUnitLimit) {
    // Replacing a SKU swaps its old units for the new ones before the limit is applied. With A at
    // 2, B at 1 and a limit of 3, setting A to 2 gives 2 + 1 = 3 and passes; with A at 1, setting
    // it to 3 gives 3 + 1 = 4 and is refused.
    struct Case {
        const char* name;
        fnd::Value cartSize;   // absent: no stored configuration
        Units before;
        std::string sku;
        int quantity;
        bool accepted;
        Units after;
        std::string alert;
    } cases[] = {
        {"new SKU up to the limit", 3, {{"A", 2}}, "B", 1, true, {{"A", 2}, {"B", 1}}, ""},
        {"new SKU over the limit", 3, {{"A", 2}}, "B", 2, false, {{"A", 2}}, "More than 3 products are not allowed"},
        {"same SKU replaces in place", 3, {{"A", 2}, {"B", 1}}, "A", 2, true, {{"A", 2}, {"B", 1}}, ""},
        {"replacement counts the new quantity", 3, {{"A", 1}, {"B", 1}}, "A", 2, true, {{"A", 2}, {"B", 1}}, ""},
        {"replacement over the limit", 3, {{"A", 1}, {"B", 1}}, "A", 3, false, {{"A", 1}, {"B", 1}},
         "More than 3 products are not allowed"},
        {"first item ignores the limit", 0, {}, "A", 5, true, {{"A", 5}}, ""},
        {"no configuration: first item taken", fnd::Value(), {}, "A", 1, true, {{"A", 1}}, ""},
        {"no configuration: limit 0 later", fnd::Value(), {{"A", 1}}, "B", 1, false, {{"A", 1}},
         "More than 0 products are not allowed"},
        {"limit given as text", "4", {{"A", 3}}, "B", 1, true, {{"A", 3}, {"B", 1}}, ""},
        {"SKUs differ by case", 2, {{"ABC", 1}}, "abc", 2, false, {{"ABC", 1}}, "More than 2 products are not allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gCartItems = fnd::Value();
        fill(c.before);
        // The case's limit comes after the fill, which stored 1000. An absent size removes the
        // whole configuration and does not store an empty one.
        if (c.cartSize.isAbsent())
            fnd::UserDefaults::standard().removeObjectForKey("inStoreConfigResponse");
        else
            storeCartSize(c.cartSize);

        EXPECT_EQ(CartList::addToCart(item(c.sku, c.quantity)), c.accepted);
        EXPECT_EQ(contents(), c.after);
        EXPECT_EQ(alertMessage(), c.alert);
        // The alert is pressed away so that the next case does not read its message.
        if (auto alert = ui::AlertView::topAlertView()) {
            EXPECT_EQ(alert->title(), "");
            EXPECT_EQ(alert->numberOfButtons(), 1);
            EXPECT_EQ(alert->buttonTitleAtIndex(0), "Cancel");
            alert->pressButtonAtIndex(0);
        }
        // The quantity reported has to equal the sum of units expected in the cart, after refusals
        // as well.
        EXPECT_EQ(CartList::getCartQty(), [&] {
            int sum = 0;
            for (const auto& unit : c.after) sum += unit.second;
            return sum;
        }());
    }
}

TEST_F(CartTest, RefusesAZeroNetPriceWithoutAlert) {
    // The fill leaves a limit of 1000 in place, so the refusals below can only come from the
    // price.
    fill({{"A", 1}});
    // Zero as text, empty text, text that is no number, a numeric zero and an absent price are all
    // treated as zero.
    for (const fnd::Value& price : {fnd::Value("0"), fnd::Value("0.00"), fnd::Value(""), fnd::Value("free"),
                                    fnd::Value(0), fnd::Value()}) {
        SCOPED_TRACE(price.description());
        EXPECT_FALSE(CartList::addToCart(item("B", 1, price)));
        EXPECT_EQ(contents(), (Units{{"A", 1}}));
        EXPECT_FALSE(ui::AlertView::topAlertView());
    }
    // A null item is refused like a zero price, not dereferenced.
    EXPECT_FALSE(CartList::addToCart(nullptr));
    // A negative price and a numeric one pass.
    EXPECT_TRUE(CartList::addToCart(item("B", 1, "-5")));
    EXPECT_TRUE(CartList::addToCart(item("C", 1, 499.99)));
    EXPECT_EQ(contents(), (Units{{"A", 1}, {"B", 1}, {"C", 1}}));
}

TEST_F(CartTest, FindsBySkuTextAndCountsUnits) {
    EXPECT_EQ(CartList::ifExist(item("A", 1)), -1);   // no cart yet
    EXPECT_EQ(CartList::getCartQty(), 0);

    fill({{"A", 1}, {"B", 3}, {"C", 2}});
    EXPECT_EQ(CartList::ifExist(item("A", 1)), 0);
    // Only the SKU is compared: the quantity of 9 differs from the 2 in the cart, and the item is
    // still found at index 2.
    EXPECT_EQ(CartList::ifExist(item("C", 9)), 2);
    EXPECT_EQ(CartList::ifExist(item("a", 1)), -1);
    // An item without a SKU matches nothing, so the result is -1 and not the first entry.
    auto noSku = std::make_shared<CartObject>();
    EXPECT_EQ(CartList::ifExist(noSku), -1);
    EXPECT_EQ(CartList::ifExist(nullptr), -1);

    // Cleared by hand so that the 6 below, 1 + 3 + 2, must come from the recount, which also
    // stores its result in the global.
    gCartQuantity = 0;
    EXPECT_EQ(CartList::getCartQty(), 6);
    EXPECT_EQ(gCartQuantity, 6);
}

TEST_F(CartTest, AnEmptiedCartStartsANewListAtTheNextAdd) {
    fill({{"A", 1}});
    // A second handle on the same list, as an open cart screen has. Emptying through the global is
    // seen through this one too.
    fnd::Value heldByAScreen = gCartItems;
    gCartItems.removeAll();   // as the receipt empties it in place
    EXPECT_EQ(CartList::ifExist(item("A", 1)), -1);
    EXPECT_EQ(CartList::getCartQty(), 0);

    ASSERT_TRUE(CartList::addToCart(item("B", 2)));
    // The add replaces the global list and does not refill the old one, which stays empty. Whoever
    // holds the old list has to take the global again to see B.
    EXPECT_FALSE(gCartItems.sameAs(heldByAScreen));
    EXPECT_EQ(heldByAScreen.count(), 0u);
    EXPECT_EQ(contents(), (Units{{"B", 2}}));
    // The global was last counted as 0, so the add itself must have brought it up to 2.
    EXPECT_EQ(gCartQuantity, 2);
}

}  // namespace
