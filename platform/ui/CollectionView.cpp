/*
 * Keeps the cells and supplementary views of a scrolling view in step with its data source, layout
 * and bounds. Changes to the data or layout mark flags as stale; ensureLayout later reads the
 * counts, prepares the layout and sets the content size, and updateVisibleCells then recycles what
 * left the bounds and places what came in. Data source calls may change the view while it works,
 * so placeElement checks the flags again after asking for a view. Inserts, deletes and reloads
 * gather in pending_ until the outermost batch ends, when applyUpdates checks them against the
 * counts. Selection is kept by index path, apart from the cells, so it outlives their reuse.
 */
#include "platform/ui/CollectionView.h"

#include "platform/ui/Touch.h"
#include "platform/ui/VisibleCells.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>

namespace ui {

namespace {

// Null for a layout that is not a flow layout; the delegate defaults below then answer zero sizes,
// insets and spacings.
CollectionViewFlowLayout* flowOf(CollectionViewLayout& layout) { return dynamic_cast<CollectionViewFlowLayout*>(&layout); }

}  // namespace

Size CollectionViewDelegateFlowLayout::collectionViewLayoutSizeForItemAtIndexPath(CollectionView&,
                                                                                  CollectionViewLayout& layout,
                                                                                  const IndexPath&) {
    auto* flow = flowOf(layout);
    return flow ? flow->itemSize() : Size{};
}

EdgeInsets CollectionViewDelegateFlowLayout::collectionViewLayoutInsetForSectionAtIndex(CollectionView&,
                                                                                        CollectionViewLayout& layout,
                                                                                        long) {
    auto* flow = flowOf(layout);
    return flow ? flow->sectionInset() : EdgeInsets{};
}

double CollectionViewDelegateFlowLayout::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
    CollectionView&, CollectionViewLayout& layout, long) {
    auto* flow = flowOf(layout);
    return flow ? flow->minimumLineSpacing() : 0;
}

double CollectionViewDelegateFlowLayout::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
    CollectionView&, CollectionViewLayout& layout, long) {
    auto* flow = flowOf(layout);
    return flow ? flow->minimumInteritemSpacing() : 0;
}

Size CollectionViewDelegateFlowLayout::collectionViewLayoutReferenceSizeForHeaderInSection(CollectionView&,
                                                                                          CollectionViewLayout& layout,
                                                                                          long) {
    auto* flow = flowOf(layout);
    return flow ? flow->headerReferenceSize() : Size{};
}

Size CollectionViewDelegateFlowLayout::collectionViewLayoutReferenceSizeForFooterInSection(CollectionView&,
                                                                                          CollectionViewLayout& layout,
                                                                                          long) {
    auto* flow = flowOf(layout);
    return flow ? flow->footerReferenceSize() : Size{};
}

CollectionView::CollectionView(const Rect& frame, CollectionViewLayoutRef layout) : ScrollView(frame) {
    // A null layout is replaced here because the setter ignores null, and the rest of the class
    // uses layout_ without a check.
    setCollectionViewLayout(layout ? std::move(layout) : CollectionViewFlowLayout::layout());
}

CollectionView::~CollectionView() {
    // The layout is shared and may outlive this view, so its raw back pointer is cleared, unless
    // the layout has since been given to another collection view.
    if (layout_ && layout_->collectionView_ == this) layout_->collectionView_ = nullptr;
}

void CollectionView::setCollectionViewLayout(CollectionViewLayoutRef layout) {
    // Ignoring null keeps layout_ set for the whole life of the view.
    if (!layout) return;
    if (layout_ && layout_->collectionView_ == this) layout_->collectionView_ = nullptr;
    layout_ = std::move(layout);
    layout_->collectionView_ = this;
    layoutInvalidated();
}

void CollectionView::setDataSource(const std::shared_ptr<CollectionViewDataSource>& dataSource) {
    dataSource_ = dataSource;
    // The old cells and counts belong to the previous source, so they are dropped even when the
    // new source is null.
    reloadData();
}

void CollectionView::setDelegate(const std::shared_ptr<CollectionViewDelegate>& delegate) {
    delegate_ = delegate;
    ScrollView::setDelegate(delegate);
    // The flow layout's sizes and spacings can come from the delegate, so a new delegate makes the
    // prepared layout stale.
    layoutInvalidated();
}

void CollectionView::setBackgroundView(ViewRef view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (!backgroundView_) return;
    backgroundView_->setFrame(bounds());
    // Index 0 puts it behind the cells; insertManaged relies on this place.
    insertSubviewAtIndex(backgroundView_, 0);
}

void CollectionView::registerNib(CellFactory factory, const std::string& identifier) {
    // A null factory is passed on as null. Wrapped in the lambda below, it would look like a
    // usable factory and throw when called.
    if (!factory) {
        cellQueue_.registerFactory(identifier, nullptr);
        return;
    }
    // The lambda converts the cell reference to the reusable view type that the queue holds.
    cellQueue_.registerFactory(identifier, [factory]() -> CollectionReusableViewRef { return factory(); });
}

void CollectionView::registerNib(SupplementaryFactory factory, const std::string& kind, const std::string& identifier) {
    supplementaryQueues_[kind].registerFactory(identifier, std::move(factory));
}

CollectionViewCellRef CollectionView::dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                             const IndexPath& indexPath) {
    // The cast also gives null when the queue hands out a view that is not a cell, so that case
    // ends in a plain cell too.
    auto cell = std::dynamic_pointer_cast<CollectionViewCell>(cellQueue_.dequeue(identifier));
    if (!cell) {
        fnd::log("CollectionView: no cell is registered for the reuse identifier \"" + identifier + "\"");
        cell = std::make_shared<CollectionViewCell>();
    }
    // The frame can only be looked up in a prepared layout. An index path without attributes
    // leaves the cell's frame as it was.
    ensureLayout();
    if (auto a = layout_->layoutAttributesForItemAtIndexPath(indexPath)) cell->setFrame(a->frame);
    return cell;
}

CollectionReusableViewRef CollectionView::dequeueReusableSupplementaryViewOfKind(const std::string& kind,
                                                                                 const std::string& identifier,
                                                                                 const IndexPath& indexPath) {
    // Each kind has its own queue, so one identifier can be registered for both headers and
    // footers.
    auto view = supplementaryQueues_[kind].dequeue(identifier);
    if (!view) {
        fnd::log("CollectionView: no " + kind + " view is registered for the reuse identifier \"" + identifier + "\"");
        view = std::make_shared<CollectionReusableView>();
    }
    ensureLayout();
    if (auto a = layout_->layoutAttributesForSupplementaryViewOfKind(kind, indexPath)) view->setFrame(a->frame);
    return view;
}

// Only marks the work; the layout is prepared at the next layout pass or query. The counts stay
// valid, since a new layout does not change the data.
void CollectionView::layoutInvalidated() {
    layoutValid_ = false;
    dirty_ = true;
    setNeedsLayout();
}

// Reads every section's count afresh. No data source means no sections, and a negative answer
// counts as 0.
void CollectionView::refreshCounts() {
    auto source = dataSource();
    counts_.clear();
    long sections = source ? std::max(0L, source->numberOfSectionsInCollectionView(*this)) : 0;
    for (long s = 0; s < sections; ++s)
        counts_.push_back(std::max(0L, source->collectionViewNumberOfItemsInSection(*this, s)));
    countsValid_ = true;
}

void CollectionView::ensureLayout() {
    // A valid layout is still asked about the current bounds, because its placement may depend on
    // them, for example on the width.
    if (layoutValid_ && !layout_->shouldInvalidateLayoutForBoundsChange(bounds())) return;
    // Holds the view while the data source and layout run, in case one of them drops the last
    // other reference.
    auto keep = selfAs<CollectionView>();
    if (!countsValid_) refreshCounts();
    // Set before preparing, so that a query made from prepareLayout does not start preparing
    // again, and an invalidation made during it is not overwritten afterwards.
    layoutValid_ = true;
    layout_->prepareLayout();
    setContentSize(layout_->collectionViewContentSize());
}

long CollectionView::numberOfSections() {
    if (!countsValid_) refreshCounts();
    return static_cast<long>(counts_.size());
}

long CollectionView::numberOfItemsInSection(long section) {
    if (!countsValid_) refreshCounts();
    // A section out of range has 0 items, so callers need not check it first.
    if (section < 0 || section >= static_cast<long>(counts_.size())) return 0;
    return counts_[static_cast<std::size_t>(section)];
}

Size CollectionView::collectionViewContentSize() {
    ensureLayout();
    return layout_->collectionViewContentSize();
}

// True when the last update no longer matches: cells were marked stale, the layout is invalid, or
// the bounds moved or changed size.
bool CollectionView::needsUpdate() const {
    return dirty_ || !layoutValid_ || lastVisible_ != bounds();
}

void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    // The bounds move with scrolling, so following them keeps the background in place behind the
    // cells.
    if (backgroundView_) backgroundView_->setFrame(bounds());
    updateVisibleCells();
}

// Updates at once on a scroll, without waiting for a layout pass, so items coming into view are
// there straight away.
void CollectionView::contentOffsetDidChange() { updateVisibleCells(); }

void CollectionView::insertManaged(const ViewRef& view) {
    if (view->superview().get() == this) return;
    // Inserts just above the background view, or at the very back without one, so scroll view
    // parts and other subviews added later stay on top.
    insertSubviewAtIndex(view, backgroundView_ ? 1 : 0);
}

void CollectionView::recycle(const CollectionViewCellRef& cell) {
    // Leaves the view tree before it is queued, so a waiting cell is not shown.
    cell->removeFromSuperview();
    cellQueue_.enqueue(cell);
}

void CollectionView::recycle(const CollectionReusableViewRef& view, const std::string& kind) {
    view->removeFromSuperview();
    supplementaryQueues_[kind].enqueue(view);
}

void CollectionView::recycleAll() {
    // The map is moved out first, so the loop does not depend on visible_ if recycling a cell
    // leads back into this view.
    auto cells = std::move(visible_);
    visible_.clear();
    for (auto& [path, cell] : cells) recycle(cell);
    auto views = std::move(visibleSupplementary_);
    visibleSupplementary_.clear();
    // The first half of the key is the kind, which picks the queue.
    for (auto& [key, view] : views) recycle(view, key.first);
}

// Places the element, asking the data source for it when it is not on screen yet. False when
// that call changed what must be shown (a reload, a new layout), so the round starts again.
bool CollectionView::placeElement(const CollectionViewLayoutAttributes& a) {
    bool cell = a.category == CollectionElementCategory::Cell;
    if (cell) {
        if (auto it = visible_.find(a.indexPath); it != visible_.end()) {
            // An element already on screen keeps its view and is only moved; the data source is
            // not asked again.
            if (it->second->frame() != a.frame) it->second->setFrame(a.frame);
            return true;
        }
    } else if (auto it = visibleSupplementary_.find({a.representedElementKind, a.indexPath});
               it != visibleSupplementary_.end()) {
        if (it->second->frame() != a.frame) it->second->setFrame(a.frame);
        return true;
    }
    auto source = dataSource();
    // Without a source there is nothing to place. True lets the round go on; false would only
    // start it again.
    if (!source) return true;
    // Cleared just before the call below, so that a set flag afterwards means the call itself
    // asked for a change.
    dirty_ = false;
    if (cell) {
        auto view = source->collectionViewCellForItemAtIndexPath(*this, a.indexPath);
        if (dirty_ || !layoutValid_) {
            // The cell was made for a state that no longer holds. It was not inserted yet, so it
            // goes straight to the queue for the next round.
            if (view) cellQueue_.enqueue(view);
            return false;
        }
        if (!view) {
            fnd::log("CollectionView: the data source gave no cell for " + toString(a.indexPath));
            // The item is left empty and the round goes on; starting again would ask the same
            // question without end.
            return true;
        }
        view->setFrame(a.frame);
        // Set both ways: a reused cell may still show the selection of its former item, and a
        // selected item may be scrolling back in.
        view->setSelected(selected_.count(a.indexPath) > 0);
        insertManaged(view);
        visible_[a.indexPath] = view;
        return true;
    }
    auto view = source->collectionViewViewForSupplementaryElementOfKindAtIndexPath(*this, a.representedElementKind,
                                                                                  a.indexPath);
    if (dirty_ || !layoutValid_) {
        if (view) supplementaryQueues_[a.representedElementKind].enqueue(view);
        return false;
    }
    // Unlike a missing cell, a missing supplementary view is accepted without a log, as the data
    // source's default answer is null.
    if (!view) return true;
    view->setFrame(a.frame);
    insertManaged(view);
    visibleSupplementary_[{a.representedElementKind, a.indexPath}] = view;
    return true;
}

// Brings the visible maps in line with the bounds. The shared helper gets the flags by reference,
// a step that prepares the layout, and a step that places one round's elements and answers false
// when the round must be repeated.
void CollectionView::updateVisibleCells() {
    auto keep = selfAs<CollectionView>();
    updateVisibleInRounds(
        {updating_, dirty_, layoutValid_, lastVisible_}, [this] { ensureLayout(); },
        [this](const Rect& visible) {
            auto elements = layout_->layoutAttributesForElementsInRect(visible);
            // Cells and supplementary views are gathered separately, since a header and an item
            // can have the same index path.
            std::set<IndexPath> cells;
            std::set<SupplementaryKey> views;
            for (auto& a : elements) {
                if (a.category == CollectionElementCategory::Cell) cells.insert(a.indexPath);
                else views.insert({a.representedElementKind, a.indexPath});
            }
            // Recycling comes before placing, so cells that just left the bounds can be dequeued
            // for the items coming in.
            recycleUnwanted(visible_, cells,
                            [this](const IndexPath&, const CollectionViewCellRef& cell) { recycle(cell); });
            recycleUnwanted(visibleSupplementary_, views,
                            [this](const SupplementaryKey& key, const CollectionReusableViewRef& view) {
                                recycle(view, key.first);
                            });
            // Stops at the first element whose data source call changed the view, as the remaining
            // attributes may be out of date.
            for (auto& a : elements)
                if (!placeElement(a)) return false;
            return true;
        },
        [this] { return bounds(); });
}

// Empties the view and marks counts and layout as stale without asking the data source anything.
// The selection goes too, since its index paths may now mean other items.
void CollectionView::reloadData() {
    recycleAll();
    selected_.clear();
    countsValid_ = false;
    layoutInvalidated();
}

void CollectionView::record(const std::function<void(IndexPathUpdates&)>& change) {
    // Inside a batch the change only joins pending_; the outermost performBatchUpdates applies it.
    if (batchDepth_ > 0) {
        change(pending_);
        return;
    }
    // Outside a batch the change becomes a batch of its own, so the data source must already hold
    // the new data. If the counts had not been read before that, old and new counts come out
    // equal, and an insert ends in a full reload.
    performBatchUpdates([&] { change(pending_); }, nullptr);
}

void CollectionView::reloadSections(const IndexSet& s) { record([&](IndexPathUpdates& u) { u.reloadSections(s); }); }
void CollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& p) {
    record([&](IndexPathUpdates& u) { u.reloadItems(p); });
}
void CollectionView::insertSections(const IndexSet& s) { record([&](IndexPathUpdates& u) { u.insertSections(s); }); }
void CollectionView::deleteSections(const IndexSet& s) { record([&](IndexPathUpdates& u) { u.deleteSections(s); }); }
void CollectionView::insertItemsAtIndexPaths(const std::vector<IndexPath>& p) {
    record([&](IndexPathUpdates& u) { u.insertItems(p); });
}
void CollectionView::deleteItemsAtIndexPaths(const std::vector<IndexPath>& p) {
    record([&](IndexPathUpdates& u) { u.deleteItems(p); });
}

void CollectionView::performBatchUpdates(const std::function<void()>& updates,
                                         std::function<void(bool finished)> completion) {
    auto keep = selfAs<CollectionView>();
    // The counts before the batch come from the data source as it was before `updates` ran.
    if (!countsValid_) refreshCounts();
    // Copied because applyUpdates overwrites counts_ with the new numbers.
    std::vector<long> oldCounts = counts_;
    // A depth rather than a flag: with one batch inside another it goes 1, 2, 1, 0, and only the
    // step to 0 applies the changes.
    ++batchDepth_;
    if (updates) updates();
    --batchDepth_;
    if (batchDepth_ > 0) {
        // A nested batch joins the outer one.
        if (completion) fnd::RunLoop::main().post([completion] { completion(true); });
        return;
    }
    applyUpdates(oldCounts, std::move(completion));
}

void CollectionView::applyUpdates(const std::vector<long>& oldCounts, std::function<void(bool)> completion) {
    IndexPathUpdates updates = std::move(pending_);
    // A moved-from object has no promised contents, so it is cleared for the next batch.
    pending_.clear();
    refreshCounts();
    // For example, a section of 5 items with one insert and two deletes must now report 4.
    if (!updates.isConsistent(oldCounts, counts_)) {
        fnd::log("CollectionView: the item counts after the batch of updates do not agree with it; reloading");
        reloadData();
        // Posted rather than called, so the completion runs after this call has returned, as it
        // does for a nested batch.
        if (completion) fnd::RunLoop::main().post([completion] { completion(true); });
        return;
    }
    // Built as a second map because old and new paths overlap: after an insert at row 0, the cell
    // of row 0 takes row 1 while the cell of row 1 has yet to move.
    std::map<IndexPath, CollectionViewCellRef> moved;
    for (auto& [path, cell] : visible_) {
        if (auto to = updates.newIndexPath(path)) moved[*to] = cell;
        else recycle(cell);
    }
    visible_ = std::move(moved);
    auto views = std::move(visibleSupplementary_);
    visibleSupplementary_.clear();
    // Supplementary views are not carried over; updateVisibleCells below asks for them again.
    for (auto& [key, view] : views) recycle(view, key.first);
    std::set<IndexPath> selected;
    // The selection follows its items; one without a new path is dropped, with no word to the
    // delegate.
    for (auto& path : selected_)
        if (auto to = updates.newIndexPath(path)) selected.insert(*to);
    selected_ = std::move(selected);

    layoutInvalidated();
    // Prepared before the animation, so the frames read in its block are the new ones. The counts
    // were refreshed above and are not read again.
    ensureLayout();
    View::animateWithDuration(
        kScrollAnimationDuration,
        [this] {
            // Only cells kept from before the batch move here.
            for (auto& [path, cell] : visible_)
                if (auto a = layout_->layoutAttributesForItemAtIndexPath(path); a && cell->frame() != a->frame)
                    cell->setFrame(a->frame);
        },
        [completion = std::move(completion)](bool finished) {
            if (completion) completion(finished);
        });
    // Runs after the animation block, so new cells get their final frame outside it instead of
    // sliding in from an empty frame.
    updateVisibleCells();
}

std::vector<CollectionViewCellRef> CollectionView::visibleCells() {
    if (needsUpdate()) updateVisibleCells();
    std::vector<CollectionViewCellRef> out;
    // The map is ordered by index path, which gives the item order.
    for (auto& [path, cell] : visible_) out.push_back(cell);
    return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
    if (needsUpdate()) updateVisibleCells();
    std::vector<IndexPath> out;
    for (auto& [path, cell] : visible_) out.push_back(path);
    return out;
}

CollectionViewCellRef CollectionView::cellForItemAtIndexPath(const IndexPath& path) {
    if (needsUpdate()) updateVisibleCells();
    auto it = visible_.find(path);
    return it == visible_.end() ? nullptr : it->second;
}

CollectionReusableViewRef CollectionView::supplementaryViewForElementKind(const std::string& kind,
                                                                          const IndexPath& path) {
    if (needsUpdate()) updateVisibleCells();
    // Only the section of the path counts: a query for section 2, row 5 finds the view stored
    // under section 2, row 0.
    auto it = visibleSupplementary_.find({kind, {path.section, 0}});
    return it == visibleSupplementary_.end() ? nullptr : it->second;
}

// Searches the cells as last placed, without updating them first. A recycled or null cell gives no
// path.
std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell* cell) const {
    for (auto& [path, c] : visible_)
        if (c.get() == cell) return path;
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point p) {
    ensureLayout();
    // The 1 by 1 rectangle only narrows the search. It can touch a neighbour, as from x 99.5 it
    // reaches an item starting at 100, so the frame must also hold the point itself.
    for (auto& a : layout_->layoutAttributesForElementsInRect(Rect{p, {1, 1}}))
        if (a.category == CollectionElementCategory::Cell && a.frame.contains(p)) return a.indexPath;
    return std::nullopt;
}

std::optional<CollectionViewLayoutAttributes> CollectionView::layoutAttributesForItemAtIndexPath(const IndexPath& p) {
    ensureLayout();
    return layout_->layoutAttributesForItemAtIndexPath(p);
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath& path, unsigned position, bool animated) {
    auto a = layoutAttributesForItemAtIndexPath(path);
    // A path the layout has no attributes for scrolls nowhere.
    if (!a) return;
    Rect f = a->frame, b = bounds();
    if (position == CollectionViewScrollPositionNone) {
        scrollRectToVisible(f, animated);
        return;
    }
    // Starts from the current offset, so an axis without a position bit keeps its place. With two
    // bits on one axis the later line wins.
    Point target = contentOffset();
    if (position & CollectionViewScrollPositionTop) target.y = f.minY();
    // For a frame from y 500 to 600 and a height of 400, top gives 500, centred 550 - 200 = 350,
    // and bottom 600 - 400 = 200.
    if (position & CollectionViewScrollPositionCenteredVertically) target.y = f.midY() - b.height() / 2;
    if (position & CollectionViewScrollPositionBottom) target.y = f.maxY() - b.height();
    if (position & CollectionViewScrollPositionLeft) target.x = f.minX();
    if (position & CollectionViewScrollPositionCenteredHorizontally) target.x = f.midX() - b.width() / 2;
    if (position & CollectionViewScrollPositionRight) target.x = f.maxX() - b.width();
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    // Keeps the target within the scrollable range: if the largest y offset is 400, the top
    // position of 500 becomes 400.
    target = {std::clamp(target.x, lo.x, hi.x), std::clamp(target.y, lo.y, hi.y)};
    if (target != contentOffset()) setContentOffset(target, animated);
}

void CollectionView::selectItemAtIndexPath(const std::optional<IndexPath>& path, bool animated, unsigned position) {
    // Single selection first drops the other items; a null path drops all of them, even with
    // multiple selection.
    if (!allowsMultipleSelection || !path) {
        // Loops over a copy, because deselecting erases from selected_.
        for (auto& p : std::set<IndexPath>(selected_))
            if (!path || p != *path) deselectItemAtIndexPath(p, animated);
    }
    if (!path) return;
    // Recorded even when the item is out of view; placeElement marks its cell when it comes in.
    selected_.insert(*path);
    if (auto it = visible_.find(*path); it != visible_.end()) it->second->setSelected(true);
    if (position != CollectionViewScrollPositionNone) scrollToItemAtIndexPath(*path, position, animated);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& path, bool) {
    selected_.erase(path);
    if (auto it = visible_.find(path); it != visible_.end()) it->second->setSelected(false);
}

std::vector<IndexPath> CollectionView::indexPathsForSelectedItems() const {
    return {selected_.begin(), selected_.end()};
}

// The path of a tap: unlike selection from code, it heeds allowsSelection, asks the delegate first
// and reports each change to it.
void CollectionView::userSelect(const IndexPath& path) {
    if (!allowsSelection) return;
    auto keep = selfAs<CollectionView>();
    auto d = delegate();
    // With multiple selection, a tap on a selected item turns it off, without asking the delegate
    // whether it may be selected.
    if (allowsMultipleSelection && selected_.count(path)) {
        deselectItemAtIndexPath(path, true);
        if (d) d->collectionViewDidDeselectItemAtIndexPath(*this, path);
        return;
    }
    // A refusal comes before any change, so the earlier selection stays.
    if (d && !d->collectionViewShouldSelectItemAtIndexPath(*this, path)) return;
    if (!allowsMultipleSelection)
        for (auto& p : std::set<IndexPath>(selected_)) {
            // In single selection, tapping the selected item keeps it and still reports it as
            // selected again.
            if (p == path) continue;
            deselectItemAtIndexPath(p, true);
            if (d) d->collectionViewDidDeselectItemAtIndexPath(*this, p);
        }
    selectItemAtIndexPath(path, true, CollectionViewScrollPositionNone);
    // The delegate is fetched again, since the calls above may have replaced or released it.
    if (auto again = delegate()) again->collectionViewDidSelectItemAtIndexPath(*this, path);
}

void CollectionView::simulateTapOnItem(const IndexPath& path) {
    // Checked against the counts first, so a path outside the data does nothing.
    if (path.section < 0 || path.section >= numberOfSections() || path.row < 0 ||
        path.row >= numberOfItemsInSection(path.section))
        return;
    // cellForItemAtIndexPath updates the visible cells first, so null here means that the item has
    // no cell on screen.
    if (!cellForItemAtIndexPath(path)) scrollToItemAtIndexPath(path, CollectionViewScrollPositionNone, false);
    userSelect(path);
}

void CollectionView::touchesEnded(const TouchSet& touches, Event* event) {
    ScrollView::touchesEnded(touches, event);
    // A touch that turned into a scroll selects nothing.
    if (touchDragged() || touches.empty()) return;
    // Only the first touch counts. Its place in this view is in content coordinates, as the
    // layout's frames are, and a touch between items does nothing.
    if (auto path = indexPathForItemAtPoint(touches.front()->locationInView(this))) userSelect(*path);
}

}  // namespace ui
