// The product banner card, the first card of a product page: a pager of the current SKU's images
// with its page control, the rating bar, the maker, the item name, the price (struck through
// beside the discounted price when the SKU has a discount), the stock text and a strip of colour
// swatches. A tap on a swatch switches the page to that colour's SKU, from the page's per-SKU cache
// or by a SKU lookup of its own, and redraws the card and the page's add-to-cart state.
//
// Built by the card mapper from storyboard "InStoreProductBannerCard", identifier
// "inStoreProductBanner" (the container controller only supplies the card). The card reads the
// product from its card dictionary, which shares the product data with the page's reply and with
// gProductBannerCard, so a switch shows wherever the product is read. From its first draw until it
// is freed the card hears image arrivals and the banner pair: a switch request carries the card's
// token, and a reply without it is not the card's (a card with no switch under way only redraws on
// a success). Main thread only.
#pragma once

#include "catalogue/StarRatingView.h"
#include "instore/InStoreMappedCard.h"
#include "services/CustomActivityIndicatorView.h"
#include "services/Utils.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

class InStoreProductDetailViewController;

class InStoreProductBannerView : public ui::View,
                                 public InStoreMappedCard,
                                 public ui::CollectionViewDataSource,
                                 public ui::CollectionViewDelegateFlowLayout,
                                 public ui::AlertViewDelegate {
public:
    static constexpr const char* kBannerSuccess = "NOTIFICATION_GET_SCANNED_BANNER_PRODUCT_DETAIL_SUCCESS";
    static constexpr const char* kBannerFailure = "NOTIFICATION_GET_SCANNED_BANNER_PRODUCT_DETAIL_FAIL";
    // The pager's design height.
    static constexpr double kPagerHeight = 325;

    using ui::View::View;
    ~InStoreProductBannerView() override;

    // What the card mapper hands over.
    void setCardJson(const fnd::Value& json) override { cardJson = json; }
    void setInStoreProductDetailViewController(const ui::ViewControllerRef& controller) override;
    ui::ViewRef cardLayoutView() const override { return layoutView.lock(); }

    void awakeFromNib() override;
    void drawRect(const ui::Rect& rect) override;
    // Name, price and discount of the current SKU.
    virtual void loadCurrentSelectedSKUData();

    long numberOfSectionsInCollectionView(ui::CollectionView& collectionView) override;
    long collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    ui::CollectionViewCellRef collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    ui::Size collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                        ui::CollectionViewLayout& layout,
                                                        const ui::IndexPath& indexPath) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void pageChange(ui::Control& sender);

    void returnedNewImage(const fnd::Notification& notification);
    void scannedResutls(const fnd::Notification& notification);
    void scannedResutlsFailed(const fnd::Notification& notification);
    // Asks for the product of a SKU id, for the colour switch.
    void makeServerCallToGetPoductDetails(const std::string& sku);
    // The page's cached banner card of a SKU id, or absent.
    fnd::Value ifSKUAlreadyExistInCache(const std::string& sku) const;
    void startIndicator();
    void stopIndicator();
    void showErrorDialog();

    // The product as this card shows it (the card dictionary, else gProductBannerCard).
    fnd::Value productCard() const;
    fnd::Value currentSku() const;

    std::weak_ptr<InStoreProductDetailViewController> inStoreProductDetailViewController;
    ui::CollectionViewRef bannerCollectionView;
    ui::CollectionViewRef SKUCollectionView;
    fnd::Value cardJson;
    CustomActivityIndicatorViewRef customActivityIndicatorView;
    // One entry per swatch: "yes" for the highlighted one, "no" for the others.
    std::vector<std::string> selectedSKU;
    std::weak_ptr<ui::PageControl> pageControl;
    std::weak_ptr<ui::View> layoutView;
    ui::ViewRef ratingView;
    ui::LabelRef skuNameLable;
    ui::LabelRef skuPriceLable;
    ui::LabelRef skuDiscountLable;
    ui::LabelRef skuCompanyNameLable;
    ui::LabelRef skuInStockLable;
    std::weak_ptr<ui::LayoutConstraint> collectionViewHeight;
    fnd::Value m_json;
    bool NSNotificationSetOnce = false;
    ServerCalls serverCalls;

protected:
    // What the device-wall twin does differently.
    virtual bool stopsTouchesWhileSwitching() const { return true; }
    virtual void resizeLabels(float scale);
    // The end of a switch reply, once the new SKUs are in.
    virtual void refreshAfterSwitch();
    // Redraws the card now, and for the store card its page as well.
    void displayNow(bool withHost);
    std::shared_ptr<InStoreProductDetailViewController> host() const { return inStoreProductDetailViewController.lock(); }
    // The label's face at a new size; an attributed text takes it over its whole length.
    static void setFontSize(const ui::LabelRef& label, double size);

private:
    void observe();
    bool isOwnSwitchReply(const fnd::Notification& notification) const;
    // Starts the switch to swatch `row` once the strip has taken the new highlight.
    void switchToSwatch(long row);
    void endSwitchWithFailure();
    void cacheProductUnderCurrentSku();

    ui::ImageViewRef currentCellImageView;
    std::string currentCellImageUrl;
    // The page's per-SKU cache, as it was when the card was loaded.
    fnd::Value skuCardCache_;
    long selectedRow_ = 0;
    // The token of the switch the card waits for; absent when none is pending.
    fnd::Value switchToken_;
    StarRatingViewRef ratingBar_;
    std::vector<fnd::ObserverTokenRef> observers_;
};
using InStoreProductBannerViewRef = std::shared_ptr<InStoreProductBannerView>;

// The storyboard container of the banner card; it supplies the card and has no behaviour.
class InStoreProductBannerViewController : public ui::ViewController, public InStoreMappedCardContainer {
public:
    InStoreMappedCardRef mappedCard() const override { return instoreProductBannerView.lock(); }
    std::weak_ptr<InStoreProductBannerView> instoreProductBannerView;
};

// A pager page.
class InStoreProductBannerCell : public ui::CollectionViewCell {
public:
    using ui::CollectionViewCell::CollectionViewCell;
    ui::ImageViewRef backgroundImage;
};

// A swatch: its backgroundView shows the colour, selecteView the highlight.
class InStoreSKUCollectionCell : public ui::CollectionViewCell {
public:
    using ui::CollectionViewCell::CollectionViewCell;
    ui::ViewRef shadowView;
    ui::ViewRef selecteView;
};

// A banner layout of the product's promotion texts, kept with the banner classes; it has no
// behaviour.
class InStoreBanner : public ui::Control {
public:
    using ui::Control::Control;
    std::weak_ptr<ui::ImageView> m_image;
    std::weak_ptr<ui::Label> m_title, m_itemName, m_promo_text, m_originalcost, m_discountedcost, m_discount;
};
