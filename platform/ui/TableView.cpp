/*
 * Lays sections and rows out as one column of tops and heights, and keeps views only for the
 * elements that meet the visible bounds. Counts from the data source feed ensureLayout, whose
 * geometry feeds updateVisibleCells, which recycles what has left and places what has come in.
 * Setters and reloadData invalidate, and the next layout pass or query does the work. Batched row
 * and section changes go through applyUpdates, which carries existing cells over to their new
 * paths. Data source and delegate calls can re-enter the table, so the flags dirty_, layoutValid_
 * and preparing_ tell running work when its results are stale.
 */
#include "platform/ui/TableView.h"

#include "platform/ui/Touch.h"
#include "platform/ui/VisibleCells.h"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr double kPlainTitledHeight = 22, kGroupedTitledHeight = 38, kGroupedUntitledHeight = 10;

// A height the table can lay out: negative or undefined ones count as zero.
double height(double h) { return std::isfinite(h) && h > 0 ? h : 0; }

}  // namespace

// The defaults of the delegate fall back to the table's own settings, so a delegate that overrides
// one height leaves the others as set on the table.
double TableViewDelegate::tableViewHeightForRowAtIndexPath(TableView& tableView, const IndexPath&) {
    return tableView.rowHeight();
}

double TableViewDelegate::tableViewHeightForHeaderInSection(TableView& tableView, long section) {
    // A negative height means automatic, while zero is a real height and leaves the section
    // without a header view.
    double h = tableView.sectionHeaderHeight();
    return h >= 0 ? h : tableView.automaticHeaderHeight(section);
}

double TableViewDelegate::tableViewHeightForFooterInSection(TableView& tableView, long section) {
    double h = tableView.sectionFooterHeight();
    return h >= 0 ? h : tableView.automaticFooterHeight(section);
}

// With top 100, header 22, two rows of 44 and footer 10, the last row starts at 166 and the bottom
// is 220. Without rows it is 100 + 22 + 10 = 132.
double TableView::SectionGeometry::bottom() const { return (rowTops.empty() ? top + header : rowTops.back() + rowHeights.back()) + footer; }

TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), style_(style) {
    setBackgroundColor(style == TableViewStyle::Grouped ? Color::colorWithRed(0.937, 0.937, 0.957, 1)
                                                        : Color::whiteColor());
    alwaysBounceVertical = true;
}

void TableView::setDataSource(const std::shared_ptr<TableViewDataSource>& dataSource) {
    dataSource_ = dataSource;
    reloadData();
}

void TableView::setDelegate(const std::shared_ptr<TableViewDelegate>& delegate) {
    delegate_ = delegate;
    // The scroll view keeps its own delegate reference, so both have to be set. Heights come from
    // the delegate too, which is why the layout is dropped.
    ScrollView::setDelegate(delegate);
    layoutValid_ = false;
    dirty_ = true;
    setNeedsLayout();
}

// Only positions become stale here: the counts stay valid, and cells on screen are moved to their
// new rectangles, not asked for again.
void TableView::setRowHeight(double h) {
    rowHeight_ = h;
    layoutValid_ = false;
    setNeedsLayout();
}

void TableView::setSectionHeaderHeight(double h) {
    sectionHeaderHeight_ = h;
    layoutValid_ = false;
    setNeedsLayout();
}

void TableView::setSectionFooterHeight(double h) {
    sectionFooterHeight_ = h;
    layoutValid_ = false;
    setNeedsLayout();
}

double TableView::automaticHeaderHeight(long section) {
    auto source = dataSource();
    bool titled = source && !source->tableViewTitleForHeaderInSection(*this, section).empty();
    if (style_ == TableViewStyle::Plain) return titled ? kPlainTitledHeight : 0;
    // A grouped section without a title still gets a gap of 10, while a plain one gets nothing.
    return titled ? kGroupedTitledHeight : kGroupedUntitledHeight;
}

double TableView::automaticFooterHeight(long section) {
    auto source = dataSource();
    bool titled = source && !source->tableViewTitleForFooterInSection(*this, section).empty();
    if (style_ == TableViewStyle::Plain) return titled ? kPlainTitledHeight : 0;
    return titled ? kGroupedTitledHeight : kGroupedUntitledHeight;
}

void TableView::setBackgroundView(ViewRef view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (!backgroundView_) return;
    backgroundView_->setFrame(bounds());
    // Index 0 puts it behind the rows; insertManaged relies on this when it picks index 1.
    insertSubviewAtIndex(backgroundView_, 0);
}

void TableView::registerNib(CellFactory factory, const std::string& identifier) {
    queue_.registerFactory(identifier, std::move(factory));
}

TableViewCellRef TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    return queue_.dequeue(identifier);
}

// Gives a cell even for an unknown identifier, whereas the form without a path passes on the
// queue's null.
TableViewCellRef TableView::dequeueReusableCellWithIdentifier(const std::string& identifier, const IndexPath& path) {
    auto cell = queue_.dequeue(identifier);
    if (!cell) {
        fnd::log("TableView: no cell is registered for the reuse identifier \"" + identifier + "\"");
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
    }
    // Gives the cell its row's size before the data source fills it in. An invalid path leaves the
    // frame alone.
    if (isValid(path)) cell->setFrame(rectForRowAtIndexPath(path));
    return cell;
}

void TableView::refreshCounts() {
    auto source = dataSource();
    counts_.clear();
    // Without a data source there are no sections; negative counts from it are taken as zero.
    long sections = source ? std::max(0L, source->numberOfSectionsInTableView(*this)) : 0;
    for (long s = 0; s < sections; ++s) counts_.push_back(std::max(0L, source->tableViewNumberOfRowsInSection(*this, s)));
    countsValid_ = true;
}

long TableView::numberOfSections() {
    if (!countsValid_) refreshCounts();
    return static_cast<long>(counts_.size());
}

// A section out of range has no rows, so callers need not check it first.
long TableView::numberOfRowsInSection(long section) {
    if (!countsValid_) refreshCounts();
    if (section < 0 || section >= static_cast<long>(counts_.size())) return 0;
    return counts_[static_cast<std::size_t>(section)];
}

bool TableView::isValid(const IndexPath& p) {
    return p.section >= 0 && p.section < numberOfSections() && p.row >= 0 && p.row < numberOfRowsInSection(p.section);
}

// Rebuilds the geometry of the whole table when it was invalidated or the width changed. Each
// section's top is the running y, to which header, rows and footer are added in turn. With a
// header of 22, two rows of 44 and no footer, the rows start at 22 and 66 and the next section at
// 110.
void TableView::ensureLayout() {
    double width = bounds().width();
    // The height and title calls below may ask for rectangles, which leads back here. preparing_
    // stops the recursion, and such a caller sees only the sections finished so far.
    if ((layoutValid_ && width == preparedWidth_) || preparing_) return;
    auto keep = selfAs<TableView>();
    preparing_ = true;
    // Marked valid before the callbacks run, so that a callback which invalidates the layout is
    // not overruled at the end: the flag stays false and the next call measures again.
    layoutValid_ = true;
    preparedWidth_ = width;
    if (!countsValid_) refreshCounts();
    auto source = dataSource();
    auto d = delegate();
    geometry_.clear();
    double y = 0;
    for (long s = 0; s < static_cast<long>(counts_.size()); ++s) {
        SectionGeometry g;
        g.top = y;
        // The titles are kept with the geometry, so makeSectionView need not ask for them again.
        if (source) {
            g.headerTitle = source->tableViewTitleForHeaderInSection(*this, s);
            g.footerTitle = source->tableViewTitleForFooterInSection(*this, s);
        }
        // The delegate comes first, then a fixed height set on the table, then the automatic one.
        g.header = height(d ? d->tableViewHeightForHeaderInSection(*this, s)
                            : sectionHeaderHeight_ >= 0 ? sectionHeaderHeight_ : automaticHeaderHeight(s));
        y += g.header;
        for (long r = 0; r < counts_[static_cast<std::size_t>(s)]; ++r) {
            double h = height(d ? d->tableViewHeightForRowAtIndexPath(*this, {s, r}) : rowHeight_);
            g.rowTops.push_back(y);
            g.rowHeights.push_back(h);
            y += h;
        }
        g.footer = height(d ? d->tableViewHeightForFooterInSection(*this, s)
                            : sectionFooterHeight_ >= 0 ? sectionFooterHeight_ : automaticFooterHeight(s));
        y += g.footer;
        geometry_.push_back(std::move(g));
    }
    // Cleared before the content size is set, so anything that call sets off finds finished
    // geometry and can lay out again.
    preparing_ = false;
    setContentSize({width, y});
}

Rect TableView::rectForSection(long s) {
    ensureLayout();
    if (s < 0 || s >= static_cast<long>(geometry_.size())) return {};
    const auto& g = geometry_[static_cast<std::size_t>(s)];
    return {0, g.top, bounds().width(), g.bottom() - g.top};
}

Rect TableView::rectForHeaderInSection(long s) {
    ensureLayout();
    if (s < 0 || s >= static_cast<long>(geometry_.size())) return {};
    const auto& g = geometry_[static_cast<std::size_t>(s)];
    return {0, g.top, bounds().width(), g.header};
}

Rect TableView::rectForFooterInSection(long s) {
    ensureLayout();
    if (s < 0 || s >= static_cast<long>(geometry_.size())) return {};
    const auto& g = geometry_[static_cast<std::size_t>(s)];
    return {0, g.bottom() - g.footer, bounds().width(), g.footer};
}

// Gives an empty rectangle for a path out of range, and also for a row whose section is still
// being measured.
Rect TableView::rectForRowAtIndexPath(const IndexPath& p) {
    ensureLayout();
    if (p.section < 0 || p.section >= static_cast<long>(geometry_.size())) return {};
    const auto& g = geometry_[static_cast<std::size_t>(p.section)];
    if (p.row < 0 || p.row >= static_cast<long>(g.rowTops.size())) return {};
    auto r = static_cast<std::size_t>(p.row);
    return {0, g.rowTops[r], bounds().width(), g.rowHeights[r]};
}

// Lists the elements that meet the rectangle from top to bottom. It does not lay out by itself, so
// callers run ensureLayout first. Header rectangles do not depend on the scroll position: headers
// move along with their rows.
std::vector<std::pair<TableView::Key, Rect>> TableView::elementsIn(const Rect& visible) const {
    std::vector<std::pair<Key, Rect>> out;
    double width = bounds().width();
    for (std::size_t i = 0; i < geometry_.size(); ++i) {
        const auto& g = geometry_[i];
        long s = static_cast<long>(i);
        // Tops never decrease from one section to the next, so nothing after this one can be
        // visible.
        if (g.top >= visible.maxY()) break;
        if (g.bottom() < visible.minY()) continue;
        Rect header{0, g.top, width, g.header};
        // Headers and footers of zero height are left out, so no view is asked for them.
        if (g.header > 0 && frameMeetsRect(header, visible)) out.push_back({{s, Element::Header, 0}, header});
        for (std::size_t r = 0; r < g.rowTops.size(); ++r) {
            if (g.rowTops[r] >= visible.maxY()) break;
            Rect row{0, g.rowTops[r], width, g.rowHeights[r]};
            if (frameMeetsRect(row, visible)) out.push_back({{s, Element::Row, static_cast<long>(r)}, row});
        }
        Rect footer{0, g.bottom() - g.footer, width, g.footer};
        if (g.footer > 0 && frameMeetsRect(footer, visible)) out.push_back({{s, Element::Footer, 0}, footer});
    }
    return out;
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) {
    ensureLayout();
    // The search square can touch two rows: at y 43.5 it reaches 44.5 and may meet both the row
    // ending at 44 and the one starting there. The contains test settles which row holds the
    // point.
    for (auto& [key, rect] : elementsIn(Rect{p, {1, 1}}))
        if (key.element == Element::Row && rect.contains(p)) return IndexPath{key.section, key.row};
    return std::nullopt;
}

std::vector<IndexPath> TableView::indexPathsForRowsInRect(const Rect& r) {
    ensureLayout();
    std::vector<IndexPath> out;
    for (auto& [key, rect] : elementsIn(r))
        if (key.element == Element::Row) out.push_back({key.section, key.row});
    return out;
}

// Lets the queries below skip the update when neither the flags, the bounds nor the width have
// changed.
bool TableView::needsUpdate() const {
    return dirty_ || !layoutValid_ || lastVisible_ != bounds() || preparedWidth_ != bounds().width();
}

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    if (backgroundView_) backgroundView_->setFrame(bounds());
    updateVisibleCells();
}

// Runs on each offset change without waiting for a layout pass, so rows appear as they scroll in.
// The bounds move with the offset, so giving them to the background view holds it still on screen.
void TableView::contentOffsetDidChange() {
    if (backgroundView_) backgroundView_->setFrame(bounds());
    updateVisibleCells();
}

void TableView::insertManaged(const ViewRef& view) {
    if (view->superview().get() == this) return;
    // Inserts at the back, just above any background view, so that other subviews stay in front of
    // the cells.
    insertSubviewAtIndex(view, backgroundView_ ? 1 : 0);
}

// Only row cells go to the reuse queue; header and footer views are simply let go. An entry
// without a view stands for a section that has none.
void TableView::recycle(const Key& key, const Shown& shown) {
    if (!shown.view) return;
    shown.view->removeFromSuperview();
    if (key.element == Element::Row) queue_.enqueue(std::static_pointer_cast<TableViewCell>(shown.view));
}

void TableView::recycleAll() {
    // The map is emptied before any view is removed, so whatever a removal sets off does not find
    // half-recycled entries.
    auto shown = std::move(visible_);
    visible_.clear();
    for (auto& [key, s] : shown) recycle(key, s);
}

// The delegate's view comes first, then a label made from the section title. Null means the
// section shows nothing there.
ViewRef TableView::makeSectionView(long section, bool header) {
    auto d = delegate();
    ViewRef view = !d ? nullptr : header ? d->tableViewViewForHeaderInSection(*this, section)
                                        : d->tableViewViewForFooterInSection(*this, section);
    // The delegate call may have led to a new layout with fewer sections, so the index is checked
    // again.
    if (view || section >= static_cast<long>(geometry_.size())) return view;
    const auto& g = geometry_[static_cast<std::size_t>(section)];
    const std::string& title = header ? g.headerTitle : g.footerTitle;
    if (title.empty()) return nullptr;
    view = std::make_shared<View>();
    view->setBackgroundColor(Color::clearColor());
    // Insets the title by 15 on both sides, so a table 320 wide gives a label of 290; the maximum
    // keeps a very narrow table from producing a negative width.
    auto label = std::make_shared<Label>(Rect{15, 0, std::max(0.0, bounds().width() - 30), header ? g.header : g.footer});
    label->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    label->setText(title);
    label->setFont(header && style_ == TableViewStyle::Plain ? Font::boldSystemFontOfSize(17) : Font::systemFontOfSize(14));
    view->addSubview(label);
    return view;
}

// Places the element, asking for it when it is not on screen yet. False when that call changed
// what must be shown (a reload, new heights), so the round starts again.
bool TableView::placeElement(const Key& key, const Rect& rect) {
    // An element already on screen keeps its view and is only moved when its rectangle changed.
    if (auto it = visible_.find(key); it != visible_.end()) {
        if (it->second.view && it->second.rect != rect) it->second.view->setFrame(rect);
        it->second.rect = rect;
        return true;
    }
    // Cleared first, so that finding it set afterwards means the call below invalidated the table.
    dirty_ = false;
    if (key.element != Element::Row) {
        auto view = makeSectionView(key.section, key.element == Element::Header);
        if (dirty_ || !layoutValid_) return false;
        if (view) {
            view->setFrame(rect);
            insertManaged(view);
        }
        // A section without a view of its own is remembered too, so scrolling asks only once.
        visible_[key] = {view, rect};
        return true;
    }
    auto source = dataSource();
    if (!source) return true;
    IndexPath path{key.section, key.row};
    auto cell = source->tableViewCellForRowAtIndexPath(*this, path);
    if (dirty_ || !layoutValid_) {
        // The cell was made for a state that no longer holds, so it goes back for reuse and is not
        // shown.
        if (cell) queue_.enqueue(cell);
        return false;
    }
    if (!cell) {
        fnd::log("TableView: the data source gave no cell for " + toString(path));
        cell = std::make_shared<TableViewCell>();
    }
    cell->setFrame(rect);
    // A reused cell may still carry the selection state of its earlier row.
    cell->setSelected(selected_.count(path) > 0, false);
    insertManaged(cell);
    // Recorded before the delegate is told, so that indexPathForCell already finds the cell during
    // that call.
    visible_[key] = {cell, rect};
    if (auto d = delegate()) d->tableViewWillDisplayCellForRowAtIndexPath(*this, *cell, path);
    // The delegate may have reloaded the table too, which makes the rest of this round stale.
    return !dirty_ && layoutValid_;
}

// Each round lists the wanted elements, recycles the others and places the wanted ones. It ends
// early with false when placeElement reports that a callback changed the table.
void TableView::updateVisibleCells() {
    auto keep = selfAs<TableView>();
    updateVisibleInRounds(
        {updating_, dirty_, layoutValid_, lastVisible_}, [this] { ensureLayout(); },
        [this](const Rect& visible) {
            auto elements = elementsIn(visible);
            std::set<Key> wanted;
            for (auto& [key, rect] : elements) wanted.insert(key);
            // Recycling comes before placing, so that cells which have just left can be dequeued
            // for the rows coming in.
            recycleUnwanted(visible_, wanted, [this](const Key& key, const auto& shown) { recycle(key, shown); });
            for (auto& [key, rect] : elements)
                if (!placeElement(key, rect)) return false;
            return true;
        },
        [this] { return bounds(); });
}

// Cells go back to the queue and the selection is lost at once, but the data source is asked only
// at the next layout or query.
void TableView::reloadData() {
    recycleAll();
    selected_.clear();
    countsValid_ = false;
    layoutValid_ = false;
    dirty_ = true;
    setNeedsLayout();
}

void TableView::beginUpdates() {
    // Calls nest, and only the outermost one takes the counts. The cached counts serve as the
    // state before the changes; the data source is asked only when they are stale.
    if (updateDepth_++ > 0) return;
    if (!countsValid_) refreshCounts();
    countsBeforeUpdates_ = counts_;
    pendingAnimation_ = TableViewRowAnimation::None;
}

void TableView::endUpdates() {
    // An end without a begin is ignored. An inner end takes the depth from 2 to 1 and applies
    // nothing; the outermost takes it from 1 to 0 and applies the batch.
    if (updateDepth_ == 0 || --updateDepth_ > 0) return;
    applyUpdates(pendingAnimation_);
}

// Wraps a single change in its own begin and end, so it applies at once when made alone and waits
// when a batch is open. Within a batch the last animation other than None is used for everything.
void TableView::record(const std::function<void(IndexPathUpdates&)>& change, TableViewRowAnimation animation) {
    beginUpdates();
    change(pending_);
    if (animation != TableViewRowAnimation::None) pendingAnimation_ = animation;
    endUpdates();
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& p, TableViewRowAnimation a) {
    record([&](IndexPathUpdates& u) { u.reloadItems(p); }, a);
}
void TableView::reloadSections(const IndexSet& s, TableViewRowAnimation a) {
    record([&](IndexPathUpdates& u) { u.reloadSections(s); }, a);
}
void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& p, TableViewRowAnimation a) {
    record([&](IndexPathUpdates& u) { u.insertItems(p); }, a);
}
void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& p, TableViewRowAnimation a) {
    record([&](IndexPathUpdates& u) { u.deleteItems(p); }, a);
}
void TableView::insertSections(const IndexSet& s, TableViewRowAnimation a) {
    record([&](IndexPathUpdates& u) { u.insertSections(s); }, a);
}
void TableView::deleteSections(const IndexSet& s, TableViewRowAnimation a) {
    record([&](IndexPathUpdates& u) { u.deleteSections(s); }, a);
}

// Moves visible cells and the selection to their new paths, measures again, slides the cells into
// place and then fills the gaps.
void TableView::applyUpdates(TableViewRowAnimation animation) {
    auto keep = selfAs<TableView>();
    // Taken out first, so that changes recorded by callbacks from here on start a fresh list.
    IndexPathUpdates updates = std::move(pending_);
    pending_.clear();
    refreshCounts();
    // The old counts and the recorded changes must lead to the new counts: 3 rows with one deleted
    // and two inserted have to be 4 now. Otherwise old paths cannot be mapped, and a full reload
    // replaces the update.
    if (!updates.isConsistent(countsBeforeUpdates_, counts_)) {
        fnd::log("TableView: the row counts after the updates do not agree with them; reloading");
        reloadData();
        return;
    }
    std::map<Key, Shown> moved;
    for (auto& [key, shown] : visible_) {
        // Headers and footers are recycled in any case, as are rows that have no new path.
        auto to = key.element == Element::Row ? updates.newIndexPath({key.section, key.row}) : std::nullopt;
        if (to) moved[{to->section, Element::Row, to->row}] = shown;
        else recycle(key, shown);
    }
    visible_ = std::move(moved);
    std::set<IndexPath> selected;
    // Selected rows follow their new paths, and those without one drop out of the selection.
    for (auto& path : selected_)
        if (auto to = updates.newIndexPath(path)) selected.insert(*to);
    selected_ = std::move(selected);

    layoutValid_ = false;
    ensureLayout();
    // visible_ holds only rows at this point, so each key can be treated as a row path and each
    // entry has a view. The stored rectangles are still the old ones, which shows what has to
    // move.
    auto move = [this] {
        for (auto& [key, shown] : visible_) {
            Rect r = rectForRowAtIndexPath({key.section, key.row});
            if (r == shown.rect) continue;
            shown.view->setFrame(r);
            shown.rect = r;
        }
    };
    if (animation == TableViewRowAnimation::None) View::performWithoutAnimation(move);
    else View::animateWithDuration(kScrollAnimationDuration, move);
    // Gives views to the recycled headers and footers and to rows newly in view, and recycles
    // cells pushed out.
    updateVisibleCells();
}

std::vector<TableViewCellRef> TableView::visibleCells() {
    if (needsUpdate()) updateVisibleCells();
    std::vector<TableViewCellRef> out;
    for (auto& [key, shown] : visible_)
        if (key.element == Element::Row) out.push_back(std::static_pointer_cast<TableViewCell>(shown.view));
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    if (needsUpdate()) updateVisibleCells();
    std::vector<IndexPath> out;
    for (auto& [key, shown] : visible_)
        if (key.element == Element::Row) out.push_back({key.section, key.row});
    return out;
}

TableViewCellRef TableView::cellForRowAtIndexPath(const IndexPath& p) {
    if (needsUpdate()) updateVisibleCells();
    auto it = visible_.find({p.section, Element::Row, p.row});
    return it == visible_.end() ? nullptr : std::static_pointer_cast<TableViewCell>(it->second.view);
}

// Searches the cells now shown without updating them first; a cell that is not among them gives no
// path.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
    for (auto& [key, shown] : visible_)
        if (key.element == Element::Row && shown.view.get() == cell) return IndexPath{key.section, key.row};
    return std::nullopt;
}

// Null can mean that the header is off screen or that the section has no header view.
ViewRef TableView::headerViewForSection(long section) {
    if (needsUpdate()) updateVisibleCells();
    auto it = visible_.find({section, Element::Header, 0});
    return it == visible_.end() ? nullptr : it->second.view;
}

ViewRef TableView::footerViewForSection(long section) {
    if (needsUpdate()) updateVisibleCells();
    auto it = visible_.find({section, Element::Footer, 0});
    return it == visible_.end() ? nullptr : it->second.view;
}

void TableView::scrollToRowAtIndexPath(const IndexPath& path, TableViewScrollPosition position, bool animated) {
    if (!isValid(path)) return;
    Rect r = rectForRowAtIndexPath(path), b = bounds();
    if (position == TableViewScrollPosition::None) {
        scrollRectToVisible(r, animated);
        return;
    }
    // For a row from 440 to 484 in a table 400 high, Top gives 440, Middle 462 - 200 = 262 and
    // Bottom 84.
    double y = position == TableViewScrollPosition::Top      ? r.minY()
               : position == TableViewScrollPosition::Middle ? r.midY() - b.height() / 2
                                                             : r.maxY() - b.height();
    // Clamped so that rows near either end do not scroll the content past its limits.
    Point target{contentOffset().x, std::clamp(y, minimumContentOffset().y, maximumContentOffset().y)};
    if (target != contentOffset()) setContentOffset(target, animated);
}

// Selects without telling the delegate; userSelect does that for taps. A null path clears the
// whole selection, even when several rows may be selected.
void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& path, bool animated,
                                     TableViewScrollPosition position) {
    if (!allowsMultipleSelection || !path)
        for (auto& p : std::set<IndexPath>(selected_))
            if (!path || p != *path) deselectRowAtIndexPath(p, animated);
    if (!path) return;
    selected_.insert(*path);
    // A row without a cell is only recorded here; placeElement marks its cell when it comes on
    // screen.
    if (auto it = visible_.find({path->section, Element::Row, path->row}); it != visible_.end())
        std::static_pointer_cast<TableViewCell>(it->second.view)->setSelected(true, animated);
    if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*path, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& path, bool animated) {
    selected_.erase(path);
    if (auto it = visible_.find({path.section, Element::Row, path.row}); it != visible_.end())
        std::static_pointer_cast<TableViewCell>(it->second.view)->setSelected(false, animated);
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
    if (selected_.empty()) return std::nullopt;
    // With several rows selected this is the first in path order, not the one selected last.
    return *selected_.begin();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const { return {selected_.begin(), selected_.end()}; }

// Handles a tap with the delegate involved: it may refuse by giving no path, or redirect the tap
// by giving another one.
void TableView::userSelect(const IndexPath& path) {
    if (!allowsSelection) return;
    auto keep = selfAs<TableView>();
    auto d = delegate();
    auto deselect = [&](const IndexPath& p) {
        auto target = d ? d->tableViewWillDeselectRowAtIndexPath(*this, p) : std::optional<IndexPath>(p);
        if (!target) return;
        deselectRowAtIndexPath(*target, false);
        // The delegate is fetched again because the calls before this may have replaced it.
        if (auto again = delegate()) again->tableViewDidDeselectRowAtIndexPath(*this, *target);
    };
    // With multiple selection, tapping a selected row turns it off. With single selection the tap
    // goes on below and reports the row as selected again.
    if (allowsMultipleSelection && selected_.count(path)) {
        deselect(path);
        return;
    }
    auto target = d ? d->tableViewWillSelectRowAtIndexPath(*this, path) : std::optional<IndexPath>(path);
    // The path comes from the delegate, which may also have changed the data, so it is checked
    // before use.
    if (!target || !isValid(*target)) return;
    // Earlier rows are deselected and reported before the new one is selected. The loop runs over
    // a copy, because deselecting erases from selected_.
    if (!allowsMultipleSelection)
        for (auto& p : std::set<IndexPath>(selected_))
            if (p != *target) deselect(p);
    selectRowAtIndexPath(*target, false, TableViewScrollPosition::None);
    if (auto again = delegate()) again->tableViewDidSelectRowAtIndexPath(*this, *target);
}

void TableView::simulateTapOnRow(const IndexPath& path) {
    if (!isValid(path)) return;
    // Scrolls only when the row has no cell yet, so a row already shown leaves the offset as it
    // is.
    if (!cellForRowAtIndexPath(path)) scrollToRowAtIndexPath(path, TableViewScrollPosition::None, false);
    userSelect(path);
}

void TableView::touchesEnded(const TouchSet& touches, Event* event) {
    ScrollView::touchesEnded(touches, event);
    // A touch that dragged was scrolling and selects nothing. Otherwise the first touch decides,
    // and one outside the rows, such as on a header, is ignored.
    if (touchDragged() || touches.empty()) return;
    if (auto path = indexPathForRowAtPoint(touches.front()->locationInView(this))) userSelect(*path);
}

}  // namespace ui
