// One cart item: a plain record that the product screens fill field by field. Texts are kept as
// the product reply gave them (a price may come as a number or a text); every text and list is
// absent, both numbers 0 and the icon none until set. Copies are independent records (the cart
// screen changes a quantity by handing a copy to CartList::addToCart). Main thread only.
#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>

namespace ui {
class Image;
}

class CartObject : public fnd::Object {
public:
    fnd::Value hbqtdiscount;        // corporate-programme discount, carried along
    fnd::Value instockdisplaymsg;   // stock message, carried along
    fnd::Value sku;                 // the item's identity in the cart and its key at checkout
    fnd::Value discount;            // a numeric value other than 0 shows the list price struck through
    fnd::Value netprice;            // unit price charged; the cart refuses a numeric value of 0
    std::int32_t instockqty = 0;
    fnd::Value itemname;            // may hold markup and character entities
    fnd::Value itemurls;            // mutable array of image URL texts; the first is the thumbnail
    fnd::Value color;
    fnd::Value originalcost;        // list price before discount
    std::int32_t selectedQuantity = 0;
    // The thumbnail once an item list has fetched it.
    std::shared_ptr<ui::Image> icon;
};
using CartObjectRef = std::shared_ptr<CartObject>;
