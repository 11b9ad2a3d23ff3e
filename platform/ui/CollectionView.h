// Collection views: items in sections, placed by a layout (normally the flow layout), with cells
// built only for the items in view and reused by identifier.
//
// Order of work: the layout is prepared (counts and sizes from the data source and delegate, and
// the content size set) before any cell is asked for, so a screen can read the content size from
// cellForItem. Cells are asked for in item order for whatever lies in the bounds; when the bounds
// change (a scroll, or a resize, such as a height constraint set to the content height from
// cellForItem), the items that came into view are asked for in turn and those that left go to
// the reuse queue. reloadData takes effect at the next layout pass or query of the visible cells;
// it never scrolls. Main thread only.
#pragma once

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ReuseQueue.h"
#include "platform/ui/ScrollView.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ui {

class CollectionView;

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual long numberOfSectionsInCollectionView(CollectionView& collectionView) {
        (void)collectionView;
        return 1;
    }
    virtual long collectionViewNumberOfItemsInSection(CollectionView& collectionView, long section) = 0;
    // Normally a cell dequeued for the index path.
    virtual CollectionViewCellRef collectionViewCellForItemAtIndexPath(CollectionView& collectionView,
                                                                       const IndexPath& indexPath) = 0;
    virtual CollectionReusableViewRef collectionViewViewForSupplementaryElementOfKindAtIndexPath(
        CollectionView& collectionView, const std::string& kind, const IndexPath& indexPath) {
        (void)collectionView;
        (void)kind;
        (void)indexPath;
        return nullptr;
    }
};

class CollectionViewDelegate : public virtual ScrollViewDelegate {
public:
    virtual bool collectionViewShouldSelectItemAtIndexPath(CollectionView& collectionView, const IndexPath& indexPath) {
        (void)collectionView;
        (void)indexPath;
        return true;
    }
    virtual void collectionViewDidSelectItemAtIndexPath(CollectionView& collectionView, const IndexPath& indexPath) {
        (void)collectionView;
        (void)indexPath;
    }
    virtual void collectionViewDidDeselectItemAtIndexPath(CollectionView& collectionView, const IndexPath& indexPath) {
        (void)collectionView;
        (void)indexPath;
    }
};

// What the flow layout asks its collection view's delegate; each default answers the layout's
// own property.
class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
public:
    virtual Size collectionViewLayoutSizeForItemAtIndexPath(CollectionView& collectionView, CollectionViewLayout& layout,
                                                            const IndexPath& indexPath);
    virtual EdgeInsets collectionViewLayoutInsetForSectionAtIndex(CollectionView& collectionView,
                                                                  CollectionViewLayout& layout, long section);
    virtual double collectionViewLayoutMinimumLineSpacingForSectionAtIndex(CollectionView& collectionView,
                                                                           CollectionViewLayout& layout, long section);
    virtual double collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(CollectionView& collectionView,
                                                                                CollectionViewLayout& layout,
                                                                                long section);
    virtual Size collectionViewLayoutReferenceSizeForHeaderInSection(CollectionView& collectionView,
                                                                     CollectionViewLayout& layout, long section);
    virtual Size collectionViewLayoutReferenceSizeForFooterInSection(CollectionView& collectionView,
                                                                     CollectionViewLayout& layout, long section);
};

// Bits, as the platform's scroll positions.
enum CollectionViewScrollPosition : unsigned {
    CollectionViewScrollPositionNone = 0,
    CollectionViewScrollPositionTop = 1 << 0,
    CollectionViewScrollPositionCenteredVertically = 1 << 1,
    CollectionViewScrollPositionBottom = 1 << 2,
    CollectionViewScrollPositionLeft = 1 << 3,
    CollectionViewScrollPositionCenteredHorizontally = 1 << 4,
    CollectionViewScrollPositionRight = 1 << 5,
};

class CollectionView : public ScrollView {
public:
    using CellFactory = std::function<CollectionViewCellRef()>;
    using SupplementaryFactory = std::function<CollectionReusableViewRef()>;

    // Without a layout, a new flow layout.
    explicit CollectionView(const Rect& frame = {}, CollectionViewLayoutRef layout = nullptr);
    ~CollectionView() override;

    const CollectionViewLayoutRef& collectionViewLayout() const { return layout_; }
    void setCollectionViewLayout(CollectionViewLayoutRef layout);

    std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<CollectionViewDataSource>& dataSource);
    std::shared_ptr<CollectionViewDelegate> delegate() const { return delegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(const std::shared_ptr<CollectionViewDelegate>& delegate);

    ViewRef backgroundView() const { return backgroundView_; }
    void setBackgroundView(ViewRef view);

    // Cells and supplementary views by reuse identifier: a class, or a factory (a nib's or a
    // storyboard prototype's builder) that makes a new one when none waits for reuse.
    template <class T>
    void registerClass(const std::string& identifier) {
        registerNib(CellFactory(classFactory<T, CollectionViewCell>(Rect{})), identifier);
    }
    template <class T>
    void registerClass(const std::string& kind, const std::string& identifier) {
        registerNib(SupplementaryFactory(classFactory<T, CollectionReusableView>(Rect{})), kind, identifier);
    }
    void registerNib(CellFactory factory, const std::string& identifier);
    void registerNib(SupplementaryFactory factory, const std::string& kind, const std::string& identifier);
    // A nib of the registry whose first cell (or reusable view) is the item.
    void registerNib(const std::string& nibName, const std::string& identifier) {
        registerNib(CellFactory(nibFactory<CollectionViewCell>(nibName)), identifier);
    }
    void registerNib(const std::string& nibName, const std::string& kind, const std::string& identifier) {
        registerNib(SupplementaryFactory(nibFactory<CollectionReusableView>(nibName)), kind, identifier);
    }

    // A waiting cell of the identifier (prepareForReuse called) or a new one, already placed where
    // the layout puts the item. An identifier nothing is registered under gives a plain cell.
    CollectionViewCellRef dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                 const IndexPath& indexPath);
    CollectionReusableViewRef dequeueReusableSupplementaryViewOfKind(const std::string& kind,
                                                                     const std::string& identifier,
                                                                     const IndexPath& indexPath);

    // Data.
    void reloadData();
    void reloadSections(const IndexSet& sections);
    void reloadItemsAtIndexPaths(const std::vector<IndexPath>& paths);
    void insertSections(const IndexSet& sections);
    void deleteSections(const IndexSet& sections);
    void insertItemsAtIndexPaths(const std::vector<IndexPath>& paths);
    void deleteItemsAtIndexPaths(const std::vector<IndexPath>& paths);
    // The inserts, deletes and reloads made in `updates` (which also changes the data source's
    // data) are applied together: cells that stay move to their new places over 0.3 s, new
    // items in view are asked for, and `completion` runs when the move has ended (on a later
    // turn when nothing moved). Counts that do not agree with the updates reload everything.
    void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool finished)> completion);

    long numberOfSections();
    long numberOfItemsInSection(long section);

    // What is on screen, in item order; brought up to date first.
    std::vector<CollectionViewCellRef> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleItems();
    // The cell showing the item, or null when it is not in view.
    CollectionViewCellRef cellForItemAtIndexPath(const IndexPath& indexPath);
    CollectionReusableViewRef supplementaryViewForElementKind(const std::string& kind, const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell* cell) const;
    // The item whose frame holds the point (in content coordinates).
    std::optional<IndexPath> indexPathForItemAtPoint(Point point);
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath& indexPath);
    // The layout's content size, the layout prepared first.
    Size collectionViewContentSize();

    void scrollToItemAtIndexPath(const IndexPath& indexPath, unsigned scrollPosition, bool animated);

    // Selection. Setting it in code tells the delegate nothing; a person's tap does.
    bool allowsSelection = true;
    bool allowsMultipleSelection = false;
    void selectItemAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated, unsigned scrollPosition);
    void deselectItemAtIndexPath(const IndexPath& indexPath, bool animated);
    std::vector<IndexPath> indexPathsForSelectedItems() const;
    // A person taps the item (it is scrolled into view first when it is not).
    void simulateTapOnItem(const IndexPath& indexPath);

    void layoutSubviews() override;
    void touchesEnded(const TouchSet& touches, Event* event) override;

    // Called by the layout when it must be prepared again.
    void layoutInvalidated();

protected:
    void contentOffsetDidChange() override;

private:
    using SupplementaryKey = std::pair<std::string, IndexPath>;

    void refreshCounts();
    void ensureLayout();
    bool needsUpdate() const;
    void updateVisibleCells();
    bool placeElement(const CollectionViewLayoutAttributes& attributes);
    void insertManaged(const ViewRef& view);
    void recycle(const CollectionViewCellRef& cell);
    void recycle(const CollectionReusableViewRef& view, const std::string& kind);
    void recycleAll();
    void record(const std::function<void(IndexPathUpdates&)>& change);
    void applyUpdates(const std::vector<long>& oldCounts, std::function<void(bool)> completion);
    void userSelect(const IndexPath& indexPath);

    CollectionViewLayoutRef layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::weak_ptr<CollectionViewDelegate> delegate_;
    ViewRef backgroundView_;

    ReuseQueue<CollectionReusableView> cellQueue_;
    std::map<std::string, ReuseQueue<CollectionReusableView>> supplementaryQueues_;
    std::map<IndexPath, CollectionViewCellRef> visible_;
    std::map<SupplementaryKey, CollectionReusableViewRef> visibleSupplementary_;
    std::set<IndexPath> selected_;

    std::vector<long> counts_;
    bool countsValid_ = false, layoutValid_ = false;
    // Something asked for the visible cells to be worked out again.
    bool dirty_ = true;
    bool updating_ = false;
    Rect lastVisible_;
    int batchDepth_ = 0;
    IndexPathUpdates pending_;
};
using CollectionViewRef = std::shared_ptr<CollectionView>;

}  // namespace ui
