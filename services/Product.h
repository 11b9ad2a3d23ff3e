// One product of a product-list reply, and the list screens' own fields for it.
//
// A plain record: created empty and filled by Response's parser; reply values are kept as the
// reply gave them, and a key the reply lacks leaves its field absent. Main thread only.
#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/IndexPath.h"

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

class Product : public fnd::Object {
public:
    // Filled by list screens, never by the parser.
    ui::ImageRef icon;
    long selectedQuantity = 0;
    std::optional<ui::IndexPath> cellIndexPath;
    long uniqueId = 0;
    fnd::Value totaltax;

    // From the reply's product entry, under the keys of the same names.
    fnd::Value instock_quantity;
    fnd::Value hbqtdiscount;
    fnd::Value totalcost;
    fnd::Value itemid;
    fnd::Value discountedcost;
    fnd::Value sku;
    fnd::Value discount;
    fnd::Value itemname;
    fnd::Value itemurl;          // the first of the entry's "itemurl" array
    fnd::Value rating;
    fnd::Value originalcost;

    // The product's description doubles as the record's own, so "%@" prints the product text
    // ("" when the reply had none).
    const fnd::Value& descriptionValue() const { return description_; }
    void setDescription(fnd::Value description) { description_ = std::move(description); }
    std::string description() const override { return description_.stringValue(); }

private:
    fnd::Value description_;
};
using ProductRef = std::shared_ptr<Product>;
