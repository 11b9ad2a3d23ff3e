/*
 * Holds the product pages' shared globals and moves them in and out as one CurrentProductState.
 * current() takes a snapshot of the three saved values and install() puts one back; the SKU index
 * and the pending flag are not part of it, so install() resets both. The helpers below read the
 * current SKU and turn a SKU dictionary into a cart item.
 */
#include "catalogue/CurrentProduct.h"

#include "instore/InStoreCardMapper.h"
#include "services/InStoreGlobals.h"

std::optional<std::string> gScannedProductCode;
std::weak_ptr<InStoreProductDetailViewController> gProductDetailController;
std::weak_ptr<InStoreProductDetailViewControllerWall> gProductDetailControllerWall;
fnd::Value gSkuCardCache;
std::optional<ui::IndexPath> gSelectedSkuIndexPath;
long gSelectedSkuIndex = 0;
bool gSkuSwitchPending = false;

CurrentProductState CurrentProductState::fresh() {
    return {fnd::Value::dictionary(), fnd::Value::dictionary(), ui::IndexPath{0, 0}};
}

CurrentProductState CurrentProductState::current() {
    return {gProductBannerCard, gSkuCardCache, gSelectedSkuIndexPath};
}

void CurrentProductState::install() const {
    gProductBannerCard = productBannerCard;
    gSkuCardCache = skuCardCache;
    gSelectedSkuIndexPath = selectedSkuIndexPath;
    gSelectedSkuIndex = 0;
    gSkuSwitchPending = false;
}

void CurrentProductState::clear() {
    gProductBannerCard = {};
    gSkuCardCache = {};
    gSkuSwitchPending = false;
    gSelectedSkuIndexPath.reset();
    gSelectedSkuIndex = 0;
}

fnd::Value currentSkuOf(const fnd::Value& bannerCard) {
    return bannerCard["iteminfo"][0]["skus"][static_cast<int>(gSelectedSkuIndex)];
}

CartObjectRef cartItemForSku(const fnd::Value& sku, bool withDiscount) {
    auto item = std::make_shared<CartObject>();
    item->hbqtdiscount = sku["hbqtdiscount"];
    item->instockdisplaymsg = sku["instockdisplaymsg"];
    item->sku = sku["sku"];
    item->netprice = sku["netprice"];
    item->instockqty = sku["instockqty"].intValue();
    item->itemname = sku["itemname"];
    // The item gets an array of its own and the addresses are appended to it, so the cart's list
    // is separate from the product's.
    item->itemurls = fnd::Value::array();
    item->itemurls.appendAll(sku["itemurl"]);
    item->color = sku["color"];
    item->originalcost = sku["originalcost"];
    if (withDiscount) item->discount = sku["discount"];
    item->selectedQuantity = 1;
    return item;
}
