/*
 * Sizes, fills and marks the strip of page titles and makes it follow the paging view. Both
 * collection views call the same handlers, which tell them apart by identity and share
 * pageTitlesArray and currentPage. A tap on a title only scrolls the pages; the scroll callbacks
 * then derive the page from the offset, store it in currentPage and redraw the strip from that. As
 * a swipe starts to slow down, the strip centres the title of currentPage.
 */
#include "devicewall/InStorePageBarViewController.h"

#include "instore/InStoreStyle.h"

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

#include "platform/foundation/Format.h"

#include <cmath>

namespace {

ui::ColorRef borderGrey() { return ui::Color::colorWithRed(0.714, 0.714, 0.714, 1); }

}  // namespace

void InStorePageBarViewController::viewDidLoad() {
    InStoreMasterController::viewDidLoad();
    if (auto strip = pageTitleCollectionView.lock()) {
        const ui::LayerRef& layer = strip->layer();
        layer->setBorderColor(borderGrey());
        layer->setBorderWidth(0.5);
        layer->setShadowColor(borderGrey());
        layer->setShadowOffset({1, 1});
        layer->setShadowOpacity(0.1f);
    }
}

long InStorePageBarViewController::pageIndexOf(const ui::ScrollView& pagingView) {
    const double width = pagingView.frame().width();
    // Written as a negation so that a width that is not a number also ends here; a view without a
    // width counts as being on page 0 instead of dividing by zero.
    if (!(width > 0)) return 0;
    // With a width of 320, an offset of 479 gives 1.497 and page 1, while 480 gives 1.5 and page
    // 2.
    return std::lround(pagingView.contentOffset().x / width);
}

long InStorePageBarViewController::numberOfSectionsInCollectionView(ui::CollectionView&) { return 1; }

long InStorePageBarViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long) {
    // Both views get the same count, so item n of the strip and item n of the pages belong
    // together.
    return static_cast<long>(pageTitlesArray.count());
}

ui::Size InStorePageBarViewController::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                                  ui::CollectionViewLayout&,
                                                                                  const ui::IndexPath& indexPath) {
    if (isTitleStrip(collectionView)) {
        fnd::Value title = pageTitlesArray[indexPath.item()];
        double width = kTitlePadding;
        // Measured in the font the cell is later given, so the width fits the text drawn: a title
        // 80 wide gets a cell of 130. An entry that is not a string keeps the padding alone.
        if (title.isString()) width += ui::lineWidth(title.str(), *ui::Font::fontWithName(kTitleFontName, kTitleFontSize));
        return {width, collectionView.bounds().height()};
    }
    if (isPagingView(collectionView)) return collectionView.bounds().size;
    return {};
}

// Sets both states in full, because a reused cell still carries the look of the title it showed
// before.
void InStorePageBarViewController::markTitle(DeviceWallPageTitleCell& cell, bool current) {
    if (auto bar = cell.selectionBar.lock()) bar->setHidden(!current);
    if (auto label = cell.label.lock()) label->setTextColor(current ? InStoreStyle::red() : InStoreStyle::lightGrey());
}

ui::CollectionViewCellRef InStorePageBarViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    auto cell = collectionView.dequeueReusableCellWithReuseIdentifier("cell", indexPath);
    if (auto title = std::dynamic_pointer_cast<DeviceWallPageTitleCell>(cell)) {
        if (auto label = title->label.lock()) {
            label->setFont(ui::Font::fontWithName(kTitleFontName, kTitleFontSize));
            label->setText(fnd::format("%@", pageTitlesArray[indexPath.item()]));
        }
        markTitle(*title, indexPath.item() == currentPage);
    }
    return cell;
}

void InStorePageBarViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                                         const ui::IndexPath& indexPath) {
    if (!isTitleStrip(collectionView)) return;
    // currentPage is left alone here; it changes in the scroll callbacks as the pages move.
    if (auto pages = pageCollectionView.lock())
        pages->scrollToItemAtIndexPath(indexPath, ui::CollectionViewScrollPositionLeft, true);
}

void InStorePageBarViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    auto strip = pageTitleCollectionView.lock();
    if (!strip) return;
    if (isPagingView(scrollView)) {
        const long page = pageIndexOf(scrollView);
        for (const auto& cell : strip->visibleCells()) {
            auto title = std::dynamic_pointer_cast<DeviceWallPageTitleCell>(cell);
            auto path = strip->indexPathForCell(cell.get());
            if (!title || !path) continue;
            // The mark follows only while the page's title is in view.
            if (path->item() == page) currentPage = page;
            // Marks by the page just derived, not by currentPage, so cells on screen are right
            // even before the reload asks for them again.
            markTitle(*title, path->item() == page);
        }
    }
    strip->reloadData();
}

// Settles currentPage once an animated scroll, such as the one a tap starts, has come to its end.
// If the page's title is out of view, nothing changes and the old mark stays.
void InStorePageBarViewController::scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) {
    auto strip = pageTitleCollectionView.lock();
    if (!strip || !isPagingView(scrollView)) return;
    const long page = pageIndexOf(scrollView);
    for (const ui::IndexPath& path : strip->indexPathsForVisibleItems())
        if (path.item() == page) {
            currentPage = page;
            strip->reloadData();
        }
}

void InStorePageBarViewController::scrollViewWillBeginDecelerating(ui::ScrollView& scrollView) {
    auto strip = pageTitleCollectionView.lock();
    auto pages = pageCollectionView.lock();
    if (!strip || !pages || !isPagingView(scrollView)) return;
    // The strip moves only if currentPage is among the pages on screen, so it does not jump to a
    // title whose page has already left.
    for (const ui::IndexPath& path : pages->indexPathsForVisibleItems())
        if (path.item() == currentPage)
            strip->scrollToItemAtIndexPath({0, currentPage}, ui::CollectionViewScrollPositionCenteredHorizontally, true);
}
