/*
 * Fills the wall card's name and its three plan-price rows from the current SKU and the product
 * card. loadCurrentSelectedSKUData does the filling, and refreshAfterSwitch runs it again once a
 * switch has brought new data. Texts go through show, which skips a label that is not connected.
 */
#include "catalogue/InStoreProductBannerViewWall.h"

#include "platform/ui/HTMLText.h"

#include "platform/foundation/Format.h"

namespace {

// "N/A" shows as it is, a price with a dollar sign before it.
std::string planPrice(const fnd::Value& price) {
    // A price of 49.99 becomes "$49.99", while the string "N/A" stays "N/A". Callers test for
    // absent and null first, as either would otherwise be printed after the dollar sign.
    return price.isString() && price.str() == "N/A" ? fnd::format("%@", price) : fnd::format("$%@", price);
}

void show(const ui::LabelRef& label, const std::string& text) {
    if (label) label->setText(text);
}

}  // namespace

void InStoreProductBannerViewWall::loadCurrentSelectedSKUData() {
    show(skuNameLable, ui::plainTextFromHTML(fnd::format("%@", currentSku()["itemname"])));
    const fnd::Value plans = productCard()["iteminfo"][0]["plans"];
    // The factor for all font sizes below: at 1.5 a price label gets 21 points and its caption 15.
    const float s = Utils::uiScreenPercentage(320);

    // Rows whose plan or price is missing or null show nothing rather than "$(null)".
    const fnd::Value tabo = plans["taboRemainingMonth"];
    if (tabo["price"].isAbsent() || tabo["price"].isNull()) {
        show(orvaneTABOPriceLabel, "");
        show(orvaneTABOPriceStaticLabel, "");
    } else {
        show(orvaneTABOPriceLabel, planPrice(tabo["price"]));
        show(orvaneTABOPriceStaticLabel, fnd::format("%@", tabo["label"]));
    }
    const fnd::Value full = plans["fullRetailPrice"], contract = plans["twoYearPrice"];
    // Each flag decides both the price and its caption, so a row is filled or blanked as a whole.
    const bool hasFull = !full["price"].isAbsent() && !full["price"].isNull();
    const bool hasContract = !contract["price"].isAbsent() && !contract["price"].isNull();
    show(fullPriceLabel, hasFull ? planPrice(full["price"]) : "");
    show(contractPriceLabel, hasContract ? planPrice(contract["price"]) : "");

    setFontSize(fullPriceLabel, 14 * s);
    setFontSize(contractPriceLabel, 14 * s);
    setFontSize(orvaneTABOPriceLabel, 14 * s);
    setFontSize(fullPriceStaticLabel, 10 * s);
    show(fullPriceStaticLabel, hasFull ? fnd::format("%@", full["label"]) : "");
    setFontSize(contractPriceStaticLabel, 10 * s);
    show(contractPriceStaticLabel, hasContract ? fnd::format("%@", contract["label"]) : "");
    setFontSize(orvaneTABOPriceStaticLabel, 10 * s);
}

void InStoreProductBannerViewWall::resizeLabels(float scale) {
    setFontSize(skuCompanyNameLable, 10 * scale);
    setFontSize(skuInStockLable, 11 * scale);
    setFontSize(skuNameLable, 14 * scale);
}

// The overlay goes last, after the labels have received the new SKU's texts.
void InStoreProductBannerViewWall::refreshAfterSwitch() {
    if (bannerCollectionView) bannerCollectionView->reloadSections({0});
    loadCurrentSelectedSKUData();
    stopIndicator();
    displayNow(false);
}
