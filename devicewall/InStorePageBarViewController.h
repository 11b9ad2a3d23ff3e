// InStorePageBarViewController: the base of the device wall's paged screens. It keeps two
// horizontal collection views in step: a title strip (one title cell per page, the current one
// marked) and a paging view (one full-size page per title). Swiping the pages moves the mark;
// tapping a title scrolls the pages. The base serves the title cells, both views' item sizes and
// counts; a subclass serves its own pages and calls the base for the strip.
//
// The storyboard connects both views, with the controller as their data source and delegate, and
// registers DeviceWallPageTitleCell under "cell" on the strip. Main thread only; subclasses call
// the base first in every life-cycle operation they override.
#pragma once

#include "instore/InStoreMasterController.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"

#include "platform/foundation/Value.h"

#include <memory>

// One title of the strip (reuse identifier "cell").
class DeviceWallPageTitleCell : public ui::CollectionViewCell {
public:
    using ui::CollectionViewCell::CollectionViewCell;

    std::weak_ptr<ui::Label> label;
    // Under the title; shown on the current page's title only.
    std::weak_ptr<ui::View> selectionBar;
};

class InStorePageBarViewController : public InStoreMasterController,
                                     public ui::CollectionViewDataSource,
                                     public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kTitleFontName = "OrvaneSorel-Bold";
    static constexpr double kTitleFontSize = 14;
    // Room around a title in its strip cell.
    static constexpr double kTitlePadding = 50;

    void viewDidLoad() override;

    std::weak_ptr<ui::CollectionView> pageTitleCollectionView;
    std::weak_ptr<ui::CollectionView> pageCollectionView;
    // The page titles in page order (a mutable array of texts).
    fnd::Value pageTitlesArray = fnd::Value::array();
    long currentPage = 0;
    void setPageTitlesArray(const fnd::Value& titles) { pageTitlesArray = titles; }
    void setCurrentPage(long page) { currentPage = page; }

    // The page under the paging view's offset: the offset over the width, rounded half away from
    // zero, so the mark moves once half of the next page or more is in view.
    static long pageIndexOf(const ui::ScrollView& pagingView);

    long numberOfSectionsInCollectionView(ui::CollectionView& collectionView) override;
    long collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    ui::Size collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                        ui::CollectionViewLayout& layout,
                                                        const ui::IndexPath& indexPath) override;
    // The strip's cells; a subclass serves the paging view's.
    ui::CollectionViewCellRef collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDecelerating(ui::ScrollView& scrollView) override;

protected:
    bool isTitleStrip(const ui::ScrollView& view) const { return &view == pageTitleCollectionView.lock().get(); }
    bool isPagingView(const ui::ScrollView& view) const { return &view == pageCollectionView.lock().get(); }
    static void markTitle(DeviceWallPageTitleCell& cell, bool current);
};
