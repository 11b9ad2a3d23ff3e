/*
 * Keeps the cart's items and unit count in two globals and guards every addition with the store's
 * limit. addToCart tries a change on a copy of the list first and touches the shared list only
 * once the total is accepted. SKU lookup decides between replacing and appending, and getCartQty
 * counts afresh from the items.
 */
#include "checkout/CartList.h"

#include "platform/ui/AlertView.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"

#include <vector>

fnd::Value gCartItems;
std::int32_t gCartQuantity = 0;

namespace {

// The most units the cart may hold: the stored store configuration's cart size, 0 when absent.
long cartSize() {
    // Read again on each call, so a newly stored configuration applies to the next add.
    fnd::Value config = fnd::UserDefaults::standard().dictionaryForKey("inStoreConfigResponse");
    return config["shoppingcart"]["shoppingcartsize"].integerValue();
}

CartObjectRef itemOf(const fnd::Value& element) { return element.objectAs<CartObject>(); }

// A SKU compares as text; absent and null name no SKU.
bool hasSku(const CartObject& item) { return !item.sku.isAbsent() && !item.sku.isNull(); }

// Linear search for the first match. An item without SKU matches nothing, so adding it twice to a
// filled cart appends it twice.
std::int32_t indexOfSku(const std::vector<fnd::Value>& items, const CartObject& item) {
    if (!hasSku(item)) return -1;
    std::string sku = item.sku.stringValue();
    for (std::size_t i = 0; i < items.size(); ++i) {
        CartObjectRef other = itemOf(items[i]);
        if (other && hasSku(*other) && other->sku.stringValue() == sku) return static_cast<std::int32_t>(i);
    }
    return -1;
}

void showLimitAlert(long limit) {
    auto alert = std::make_shared<ui::AlertView>(
        "", fnd::format("More than %d products are not allowed", static_cast<int>(limit)), nullptr, "Cancel");
    alert->show();
}

}  // namespace

bool CartList::addToCart(const CartObjectRef& item) {
    long limit = cartSize();
    if (!item) {
        fnd::log("=====OBJECT IS NILL===========");
        return false;
    }
    // Compared by numeric value, so a price of 0 is refused whether it came as a number or as
    // text.
    if (item->netprice.floatValue() == 0) {
        fnd::log("===========PRICE QTY ZERO CANNOT PROCEED===========");
        return false;
    }
    if (gCartItems.count() == 0) {
        // The first item of an empty cart goes in whatever the limit; a new list replaces an
        // emptied one, so a screen holding the old list keeps it as it was.
        gCartItems = fnd::Value::array({fnd::Value(item)});
        gCartQuantity = item->selectedQuantity;
        return true;
    }

    // A copy, so a refused change leaves the cart untouched. The new item's quantity replaces the
    // old one and is not added to it: with a limit of 10 and a cart of A 4 and B 5, putting in A
    // with 6 gives 11 and is refused, while A with 5 gives 10 and is accepted.
    std::vector<fnd::Value> trial = gCartItems.elements();
    std::int32_t index = indexOfSku(trial, *item);
    if (index >= 0)
        trial[static_cast<std::size_t>(index)] = fnd::Value(item);
    else
        trial.push_back(fnd::Value(item));
    float total = 0;
    for (const fnd::Value& element : trial)
        if (CartObjectRef entry = itemOf(element)) total += static_cast<float>(entry->selectedQuantity);
    if (total > static_cast<float>(limit)) {
        fnd::log("===========PRICE OR QTY EXCEEDED===========");
        showLimitAlert(limit);
        return false;
    }

    gCartQuantity = static_cast<std::int32_t>(total);
    if (index >= 0) {
        // Changes the existing list object, so screens holding it see the new item at the same
        // position.
        gCartItems.replaceAt(static_cast<std::size_t>(index), fnd::Value(item));
        fnd::log("===========OLD PRODUCT REPLACING WITH UPDTED DATA===========");
    } else {
        gCartItems.append(fnd::Value(item));
        fnd::log("===========New Prodcut===========");
    }
    return true;
}

std::int32_t CartList::ifExist(const CartObjectRef& item) {
    if (!item) return -1;
    return indexOfSku(gCartItems.elements(), *item);
}

// Sums the items instead of returning gCartQuantity, because selectedQuantity is a public field
// that can change without going through addToCart. The stored count is brought up to date on the
// way.
std::int32_t CartList::getCartQty() {
    std::int32_t total = 0;
    for (const fnd::Value& element : gCartItems.elements())
        if (CartObjectRef entry = itemOf(element)) total += entry->selectedQuantity;
    gCartQuantity = total;
    return total;
}
