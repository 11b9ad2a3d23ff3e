// The device-wall twin of the product banner card: the same pager, rating, maker, name, stock
// text and colour switch, with three plan-price rows (monthly payment plan, full retail, two-year
// contract) in place of the price and discount. The plans belong to the product, so a colour
// switch leaves them as loaded. The card keeps its touches while a switch runs (the loading
// overlay covers the page meanwhile).
//
// Built from storyboard "InStoreProductBannerCardWall", identifier "inStoreProductBanner", for
// the device-wall product page, which is always its host. Main thread only.
#pragma once

#include "catalogue/InStoreProductBannerView.h"

#include <memory>

class InStoreProductBannerViewWall : public InStoreProductBannerView {
public:
    using InStoreProductBannerView::InStoreProductBannerView;

    void loadCurrentSelectedSKUData() override;

    ui::LabelRef fullPriceLabel;
    ui::LabelRef contractPriceLabel;
    ui::LabelRef orvaneTABOPriceLabel;
    ui::LabelRef fullPriceStaticLabel;
    ui::LabelRef contractPriceStaticLabel;
    ui::LabelRef orvaneTABOPriceStaticLabel;

protected:
    bool stopsTouchesWhileSwitching() const override { return false; }
    void resizeLabels(float scale) override;
    void refreshAfterSwitch() override;
};
using InStoreProductBannerViewWallRef = std::shared_ptr<InStoreProductBannerViewWall>;

class InStoreProductBannerViewControllerWall : public ui::ViewController, public InStoreMappedCardContainer {
public:
    InStoreMappedCardRef mappedCard() const override { return instoreProductBannerView.lock(); }
    std::weak_ptr<InStoreProductBannerViewWall> instoreProductBannerView;
};

class InStoreProductBannerCellWall : public InStoreProductBannerCell {
public:
    using InStoreProductBannerCell::InStoreProductBannerCell;
};

class InStoreSKUCollectionCellWall : public InStoreSKUCollectionCell {
public:
    using InStoreSKUCollectionCell::InStoreSKUCollectionCell;
};
