// The product card of an explore zone's stack: one item's image, rating bar, price and name. A tap
// on its details button asks for the item's product page by SKU and opens it over the in-store
// root; a failed lookup shows the fixed alert.
//
// It reads only the item's first SKU; an item without one shows an empty card that asks for
// nothing. Freed, it cancels its running lookup and takes its loading view away. Main thread only.
#pragma once

#include "catalogue/ProductLookup.h"
#include "instore/InStoreCardStackBase.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

class InStoreCardStackProductView : public InStoreCardStackBase {
public:
    using InStoreCardStackBase::InStoreCardStackBase;
    ~InStoreCardStackProductView() override;

    void initCard() override;
    // The details button's action.
    void viewProductDetails(ui::Button& sender);
    void makeServerCallToGetPoductDetails(const std::string& code, int producutType);
    // The loading view covers the in-store root while the lookup runs.
    void startIndicator() override;
    void stopIndicator() override;

    std::weak_ptr<ui::View> starRatingContainer;
    std::weak_ptr<ui::Label> priceLabel, productNameLabel;
    std::string sku;
    // Runs the lookups; its serverCalls are the ones this card started.
    ProductLookupRef lookup;
};
