// The store home's promotions card ("promotions"): a horizontally paged carousel, one page per
// entry of the card's "content", each with a background picture, three texts set on the left or
// the right and a button. A product promotion's button looks the product up by its SKU and opens
// its product page over the in-store root; the device-protection promotion's ("URL_Coverwell")
// opens the protection-plan screen.
//
// Storyboard "InStorePromotionsCards", identifier "InStorePromotionsCards": its controller only
// supplies the card view and the layout view that gives the card's design size. The mapper gives
// the card view the card, then initPromotions. Only the page configured last receives its picture
// when it arrives. Main thread only.
#pragma once

#include "catalogue/ProductLookup.h"
#include "checkout/CartObject.h"
#include "instore/InStoreMappedCard.h"

#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Color.h"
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

// One promotion (reuse identifier "cell"). Its state is set completely each time it is configured.
class InStorePromotionsCardsCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kCoverwellLink = "URL_Coverwell";

    using ui::CollectionViewCell::CollectionViewCell;
    ~InStorePromotionsCardsCell() override;

    // Action of both page buttons.
    void onPressButton(ui::Button& sender);
    // Looks the product up by code (type 111: SKU) under the overlay over the in-store root.
    void makeServerCallToGetPoductDetails(const std::string& code, int producutType);

    std::weak_ptr<ui::View> leftLayout, rightLayout;
    std::weak_ptr<ui::Label> leftTitleLabel, leftTsubtitleLabel, leftDescriptionLabel;
    std::weak_ptr<ui::Button> btnLeft;
    std::weak_ptr<ui::Label> titleLabel, subtitleLabel, descriptionLabel;
    std::weak_ptr<ui::Button> addToCartBtn;
    std::weak_ptr<ui::LayoutConstraint> titleTrailing, titleWidth, addToCartWidth, addToCartHeight;
    std::weak_ptr<ui::LayoutConstraint> imageViewWidth, imageViewHeight;
    std::weak_ptr<ui::ImageView> backgroundImage;
    // The promotion's product: only its sku is set.
    CartObjectRef cartObject;
    bool isCoverwell = false;
    long btnIndex = 0;
    // Made at the first lookup; it shows and removes the overlay and presents the page.
    ProductLookupRef productLookup;
};

class InStorePromotionsCardsView : public ui::View,
                                   public InStoreMappedCard,
                                   public ui::CollectionViewDataSource,
                                   public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kCellIdentifier = "cell";

    using ui::View::View;
    ~InStorePromotionsCardsView() override;

    void setCardJson(const fnd::Value& json) override { cardJson = json; }
    // Starts hearing image arrivals and scales the heading's font.
    void initPromotions() override;

    long numberOfSectionsInCollectionView(ui::CollectionView& collectionView) override;
    // The pages; also the page control's, which hides below two.
    long collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    ui::CollectionViewCellRef collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    ui::Size collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                        ui::CollectionViewLayout& layout,
                                                        const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    // Action of the page control: shows its current page.
    void pageChange(ui::PageControl& sender);
    void returnedNewImage(const fnd::Notification& notification);
    // "#RRGGBB" read as one hexadecimal number (the "#" skipped); what does not read gives black.
    static ui::ColorRef colorwithHexString(const std::string& hexString, float alpha);

    fnd::Value cardJson;
    std::weak_ptr<ui::CollectionView> promoCollectionView;
    std::weak_ptr<ui::PageControl> pageControl;
    std::weak_ptr<ui::Label> titleLabel;
    std::weak_ptr<ui::LayoutConstraint> collectionViewHeightConstraint;
    float uiBaseSize = 320;
    std::weak_ptr<ui::ImageView> currentCellImageView;
    std::string currentCellImageUrl;
};

class InStorePromotionsCardsViewController : public ui::ViewController, public InStoreMappedCardContainer {
public:
    InStoreMappedCardRef mappedCard() const override { return inStorePromotionsCardsView.lock(); }
    ui::ViewRef cardLayoutView() const override { return layoutView.lock(); }

    std::weak_ptr<InStorePromotionsCardsView> inStorePromotionsCardsView;
    std::weak_ptr<ui::View> layoutView;
};
