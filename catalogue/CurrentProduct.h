// The current-product state of the product pages: the pending scanned code, the live pages, the
// per-SKU cache of banner cards, the chosen swatch and the pending colour switch, beside
// gProductBannerCard (declared by the card mapper, which writes it).
//
// Main thread only, no locks. Two product pages can be open at once (a page, its cart, a cart
// row's page): the state is the one of the page on screen. Each page keeps its own copy while it
// is covered and puts it back when it shows again.
#pragma once

#include "checkout/CartObject.h"

#include "platform/ui/IndexPath.h"

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

class InStoreProductDetailViewController;
class InStoreProductDetailViewControllerWall;

// The code a scan has just read, until its lookup is sent; empty after a product page closed.
extern std::optional<std::string> gScannedProductCode;
// The store product page on screen, and the device-wall one. Closed pages are freed, so these
// never keep one alive.
extern std::weak_ptr<InStoreProductDetailViewController> gProductDetailController;
extern std::weak_ptr<InStoreProductDetailViewControllerWall> gProductDetailControllerWall;
// SKU id -> deep copy of the banner-card dictionary as it was when that SKU was shown.
extern fnd::Value gSkuCardCache;
// The highlighted swatch; none once a page has closed.
extern std::optional<ui::IndexPath> gSelectedSkuIndexPath;
// The index of the current SKU within "skus": always 0.
extern long gSelectedSkuIndex;
// Set while a banner card's colour switch waits for its outcome.
extern bool gSkuSwitchPending;

// The product-page share of the state above, as one page holds it.
struct CurrentProductState {
    fnd::Value productBannerCard;
    fnd::Value skuCardCache;
    std::optional<ui::IndexPath> selectedSkuIndexPath;

    // What a page that opens starts from: empty containers, the first swatch.
    static CurrentProductState fresh();
    // What is current now.
    static CurrentProductState current();
    // Makes this the current state; no switch is pending after it.
    void install() const;
    // What a closing page leaves: nothing current.
    static void clear();
};

// The current SKU of a banner-card dictionary: "iteminfo"[0]."skus"[gSelectedSkuIndex].
fnd::Value currentSkuOf(const fnd::Value& bannerCard);
// The cart item for a SKU dictionary, quantity 1; "discount" is left out for the add-button check.
CartObjectRef cartItemForSku(const fnd::Value& sku, bool withDiscount = true);
