// The reviews screen: a header of review statistics (the average as a number and as stars, the
// share who recommend, the four category bars) over one cell per review (stars, date, headline,
// text, a mark when the reviewer recommends), under the product page's bar with the cart button
// and the add-to-cart buttons. Pushed by the reviews card with its card dictionary; scene
// "inStoreProductReviewDetailController" of the product pages' storyboards.
//
// Cells and the header are filled anew whenever they are dequeued. Main thread only.
#pragma once

#include "catalogue/InStoreProductSubPage.h"
#include "catalogue/InStoreStarRatingView.h"

#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

class InStoreReviewHeaderView : public ui::CollectionReusableView {
public:
    static constexpr const char* kReuseIdentifier = "HeaderView";
    using ui::CollectionReusableView::CollectionReusableView;

    std::weak_ptr<ui::View> reviewRating;
    std::weak_ptr<ui::Label> reviewRatingLabel;
    std::weak_ptr<ui::Button> recommendBtn;
    std::weak_ptr<ui::Label> easeOfUserLable, designLabel, featuresLabel, performanceLabel;
    std::weak_ptr<ui::ImageView> easeOfUserRatingImage, designRatingImage, featuresRatingImage, performanceRatingImage;
    std::weak_ptr<InStoreStarRatingView> ratingView;
    std::vector<ui::LayoutConstraintRef> centerConstraints;
};
using InStoreReviewHeaderViewRef = std::shared_ptr<InStoreReviewHeaderView>;

class InStoreProductReviewCollectionCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "cell";
    using ui::CollectionViewCell::CollectionViewCell;

    std::weak_ptr<ui::Label> dateLabel, reviewTitle, reviewTextLabel;
    std::weak_ptr<ui::View> ratingView;
    std::weak_ptr<InStoreStarRatingView> starRatingView;
    std::weak_ptr<ui::Button> recommendBtn;

    // A reused cell starts from no stars, so an unrated review never shows the previous one's.
    void prepareForReuse() override;
};
using InStoreProductReviewCollectionCellRef = std::shared_ptr<InStoreProductReviewCollectionCell>;

class InStoreProductReviewDetailController : public InStoreProductSubPage,
                                             public ui::CollectionViewDataSource,
                                             public ui::CollectionViewDelegateFlowLayout {
public:
    long numberOfSectionsInCollectionView(ui::CollectionView& collectionView) override;
    long collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    ui::Size collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                        ui::CollectionViewLayout& layout,
                                                        const ui::IndexPath& indexPath) override;
    ui::CollectionViewCellRef collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    ui::CollectionReusableViewRef collectionViewViewForSupplementaryElementOfKindAtIndexPath(
        ui::CollectionView& collectionView, const std::string& kind, const ui::IndexPath& indexPath) override;

    // Fills the statistics header.
    void LoadData(const InStoreReviewHeaderViewRef& headerView);
    // The bar image of a whole-number score (the empty bar outside 1 to 5).
    void setRating(int rating, const std::shared_ptr<ui::ImageView>& ofImageView);

    // The reviews card's dictionary.
    fnd::Value cardJson;
    std::weak_ptr<ui::CollectionView> customerReviewsCollectionView;

private:
    // "Results" of the review data: the reviews in list order.
    fnd::Value results() const;
};
using InStoreProductReviewDetailControllerRef = std::shared_ptr<InStoreProductReviewDetailController>;
