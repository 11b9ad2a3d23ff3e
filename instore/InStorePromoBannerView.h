// The store home's promo banner card ("In-Store Promo Banner"): a horizontally paged strip of
// store messages, one page per entry of the card's "content", each a background picture with a
// title, subtitle, description and optionally the store hours by a clock, set on the left or the
// right of the page, and a page control that follows the strip.
//
// Storyboard "instorepromobanner", identifier "instorepromobanner": its controller only supplies
// the card view, which holds the banner view. The mapper gives the banner view the card, then
// initView, and sizes the card from the strip. The banner waits for one picture at a time, the one
// of the page configured last; a picture that arrives for an earlier page is not shown until that
// page is configured again. Main thread only.
#pragma once

#include "instore/InStoreMappedCard.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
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

// One page of the strip (reuse identifier "cell"): the background and two sets of texts, one
// laid out on the left of the page, the other on the right.
class InStorePromoBannerCell : public ui::CollectionViewCell {
public:
    using ui::CollectionViewCell::CollectionViewCell;

    std::weak_ptr<ui::ImageView> backgroundImage;
    std::weak_ptr<ui::View> leftLayout, rightLayout;
    std::weak_ptr<ui::Label> leftTitle, leftSubtitle, leftDescription, leftStoreTimes;
    std::weak_ptr<ui::Label> rightTitle, rightSubtitle, rightDescription, rightStoreTimes;
    std::weak_ptr<ui::LayoutConstraint> leftTitleWidth, leftSubtitleWidth, leftDescriptionWidth, leftStoreTimeViewWidth;
    std::weak_ptr<ui::LayoutConstraint> rightTitleWidth, rightSubtitleWidth, rightDescriptionWidth,
        rightStoreTimeViewWidth;
    std::weak_ptr<ui::View> leftStoreTimeView, rightStoreTimeView;
    std::weak_ptr<ui::ImageView> leftClock, rightClock;
    // The fonts of this cell's left or right labels have been scaled from the design width.
    bool updatedLeftLabelSizes = false, updatedRightLabelSizes = false;
};

class InStorePromoBannerView : public ui::View,
                               public InStoreMappedCard,
                               public ui::CollectionViewDataSource,
                               public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kCellIdentifier = "cell";

    using ui::View::View;
    ~InStorePromoBannerView() override;

    void setCardJson(const fnd::Value& json) override { cardJson = json; }
    // Starts hearing image arrivals.
    void initView() override;
    ui::ViewRef cardLayoutView() const override { return promoBannerCollectionView.lock(); }

    long numberOfSectionsInCollectionView(ui::CollectionView& collectionView) override;
    // The pages; also the page control's number of pages.
    long collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    ui::CollectionViewCellRef collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    // One page fills the strip.
    ui::Size collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                        ui::CollectionViewLayout& layout,
                                                        const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void returnedNewImage(const fnd::Notification& notification);

    fnd::Value cardJson;
    std::weak_ptr<ui::CollectionView> promoBannerCollectionView;
    std::weak_ptr<ui::PageControl> pageControl;
    float baseUiSize = 320;
    // The one pending picture: the background of the page configured last and its URL.
    std::weak_ptr<ui::ImageView> currentCellImageView;
    std::string currentCellImageUrl;
};

class InStorePromoBannerViewController : public ui::ViewController, public InStoreMappedCardContainer {
public:
    InStoreMappedCardRef mappedCard() const override { return inStorePromoBannerView.lock(); }

    std::weak_ptr<InStorePromoBannerView> inStorePromoBannerView;
};
