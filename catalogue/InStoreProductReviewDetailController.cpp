/*
 * Turns the card dictionary handed over by the reviews card into a one-section list of reviews
 * under a statistics header. The item count, item sizes and cells read the same result list afresh
 * through one accessor, so an item's index means the same review in each. The header is filled
 * when the collection view asks for it, from summary statistics in the same dictionary and not by
 * adding up the listed reviews. cardJson therefore has to be set before the list is laid out.
 */
#include "catalogue/InStoreProductReviewDetailController.h"

#include "catalogue/InStoreReviewScores.h"
#include "services/Utils.h"

#include "platform/ui/CollectionViewLayout.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"

namespace {

// The header's centring distance at the design width.
constexpr double kCenterDistance = 78;

}  // namespace

// Reviews are looked up under the first content entry only. Nothing is cached, so replacing
// cardJson changes the count at once and the collection view must then be reloaded.
fnd::Value InStoreProductReviewDetailController::results() const {
    return cardJson["content"][0]["reviews"]["Results"];
}

void InStoreProductReviewCollectionCell::prepareForReuse() {
    ui::CollectionViewCell::prepareForReuse();
    auto stars = starRatingView.lock();
    // Stars are reset only once their scaling view exists.
    if (stars && stars->scalingView) stars->updateStarRating(0);
}

long InStoreProductReviewDetailController::numberOfSectionsInCollectionView(ui::CollectionView&) { return 1; }

long InStoreProductReviewDetailController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long) {
    return static_cast<long>(results().count());
}

ui::Size InStoreProductReviewDetailController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView&, ui::CollectionViewLayout&, const ui::IndexPath& indexPath) {
    // The height depends on the review's own content, so the size is worked out per item, with the
    // screen's scale against a 320-point design width.
    return reviews::reviewItemSize(results()[indexPath.item()], Utils::uiScreenPercentage(320));
}

ui::CollectionViewCellRef InStoreProductReviewDetailController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    auto dequeued = collectionView.dequeueReusableCellWithReuseIdentifier(
        InStoreProductReviewCollectionCell::kReuseIdentifier, indexPath);
    auto cell = std::dynamic_pointer_cast<InStoreProductReviewCollectionCell>(dequeued);
    // A cell of another class is handed back unfilled, as the collection view still needs a cell
    // for this item.
    if (!cell) return dequeued;
    const fnd::Value review = results()[indexPath.item()];

    const float rating = review["Rating"].floatValue();
    // A zero rating is skipped; a reused cell already had its stars cleared in prepareForReuse.
    if (rating != 0)
        if (auto stars = cell->starRatingView.lock()) stars->updateStarRating(rating);

    if (auto mark = cell->recommendBtn.lock()) mark->setHidden(!review["IsRecommended"].boolValue());

    const fnd::Value modified = review["LastModificationTime"];
    fnd::log(fnd::format("datestr=%@", modified));
    if (auto label = cell->dateLabel.lock()) label->setText(reviews::reviewDate(modified));

    if (auto label = cell->reviewTitle.lock()) label->setText(review["Title"].stringValue());

    const fnd::Value text = review["ReviewText"];
    if (!text.isNull())
        if (auto label = cell->reviewTextLabel.lock()) label->setText(reviews::displayedReviewText(text.stringValue()));
    return cell;
}

ui::CollectionReusableViewRef
InStoreProductReviewDetailController::collectionViewViewForSupplementaryElementOfKindAtIndexPath(
    ui::CollectionView& collectionView, const std::string& kind, const ui::IndexPath& indexPath) {
    // Only section headers are supplied; any other kind gets no view.
    if (kind != ui::kCollectionElementKindSectionHeader) return nullptr;
    auto view = collectionView.dequeueReusableSupplementaryViewOfKind(kind, InStoreReviewHeaderView::kReuseIdentifier,
                                                                      indexPath);
    if (auto header = std::dynamic_pointer_cast<InStoreReviewHeaderView>(view)) LoadData(header);
    return view;
}

void InStoreProductReviewDetailController::LoadData(const InStoreReviewHeaderViewRef& headerView) {
    if (!headerView) return;
    const float avg = reviews::readStatistic(cardJson, "AverageOverallRating");
    const float total = reviews::readStatistic(cardJson, "TotalReviewCount");
    const float rec = reviews::readStatistic(cardJson, "RecommendedCount");

    // The percent sign travels in the %@ argument because inside the format string it would start
    // another conversion.
    if (auto button = headerView->recommendBtn.lock())
        button->setTitle(fnd::format("  %i%@", reviews::recommendPercent(rec, total), "% RECOMMEND THIS ITEM"));
    // The text is rounded to one decimal while the stars below get the unrounded average: 4.26
    // reads "4.3/5" but is drawn from 4.26.
    if (auto label = headerView->reviewRatingLabel.lock()) label->setText(fnd::format("  %.1f/5", avg));

    const double distance = kCenterDistance * Utils::uiScreenPercentage(320);
    // Each constraint keeps its sign and takes a distance computed from the constant 78, not from
    // its present value, so refilling a dequeued header does not scale it twice. At a factor of
    // 1.25, -78 becomes -97.5 and stays there on the next fill.
    for (const auto& constraint : headerView->centerConstraints)
        if (constraint) constraint->setConstant(constraint->constant() < 0 ? -distance : distance);

    if (auto stars = headerView->ratingView.lock()) stars->updateStarRating(avg);

    // Each pair ties a score label to its bar image, and the pair's position selects the category,
    // so the order must match the one the reviews card passes.
    reviews::fillCategories(cardJson, {{{headerView->easeOfUserLable, headerView->easeOfUserRatingImage},
                                        {headerView->designLabel, headerView->designRatingImage},
                                        {headerView->featuresLabel, headerView->featuresRatingImage},
                                        {headerView->performanceLabel, headerView->performanceRatingImage}}});
}

void InStoreProductReviewDetailController::setRating(int rating, const std::shared_ptr<ui::ImageView>& ofImageView) {
    reviews::setRating(rating, ofImageView);
}
