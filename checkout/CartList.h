// The process-wide cart: an ordered list of CartObject held in memory only, and the operations
// every screen uses on it (add or replace by SKU under the store's unit limit, find by SKU, count
// units). CartList has class operations only; its state is gCartItems and gCartQuantity.
//
// Main thread only, no locks: the product pages, the cart and checkout screens and the cart
// badges all run there.
#pragma once

#include "checkout/CartObject.h"

#include "platform/foundation/Value.h"

#include <cstdint>

// The cart: a mutable array of CartObject values, absent until the first accepted add. The list
// object itself is shared by the cart and checkout screens; adding to an absent or empty cart
// starts a new list.
extern fnd::Value gCartItems;
// The unit count as CartList last computed it; callers use CartList::getCartQty.
extern std::int32_t gCartQuantity;

class CartList {
public:
    CartList() = delete;

    // Puts the item in the cart, replacing the item with the same SKU in its place, or appending
    // it. Refused (NO, no alert) for no item or a net price whose numeric value is 0. The first
    // item of an empty cart is always taken; otherwise a change that would take the units above
    // the store's cart size is refused with the limit alert and leaves the cart as it was.
    static bool addToCart(const CartObjectRef& item);
    // The position of the first cart item with the same SKU text, or -1 (also for an absent or
    // empty cart and for an item without SKU).
    static std::int32_t ifExist(const CartObjectRef& item);
    // The units in the cart (0 for an absent or empty cart), also kept in gCartQuantity.
    static std::int32_t getCartQty();
};
