// Table views: rows in sections, with section headers and footers, in the plain or grouped
// style. Cells are built only for the rows within the table's bounds (the viewport) and reused
// by identifier.
//
// Order of work: the counts, every row's height and the header and footer heights are asked for
// first, and the content size is set, so a screen can read it from cellForRow; then the rows in
// view are asked for top to bottom. When the bounds change (a scroll, a resize), rows that came
// into view are asked for in turn and those that left go to the reuse queue. reloadData takes
// effect at the next layout pass or query of the visible rows; it clears the selection and never
// scrolls. Main thread only.
#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/ReuseQueue.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ui {

class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic = 100 };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual long numberOfSectionsInTableView(TableView& tableView) {
        (void)tableView;
        return 1;
    }
    virtual long tableViewNumberOfRowsInSection(TableView& tableView, long section) = 0;
    // Normally a cell dequeued by identifier.
    virtual TableViewCellRef tableViewCellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) = 0;
    // "" for none.
    virtual std::string tableViewTitleForHeaderInSection(TableView& tableView, long section) {
        (void)tableView;
        (void)section;
        return {};
    }
    virtual std::string tableViewTitleForFooterInSection(TableView& tableView, long section) {
        (void)tableView;
        (void)section;
        return {};
    }
};

class TableViewDelegate : public virtual ScrollViewDelegate {
public:
    // Defaults: the table's row height; its header and footer heights (automatic ones: see
    // TableView::sectionHeaderHeight).
    virtual double tableViewHeightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath);
    virtual double tableViewHeightForHeaderInSection(TableView& tableView, long section);
    virtual double tableViewHeightForFooterInSection(TableView& tableView, long section);
    // A view of its own for the header or footer; none shows the title, if any.
    virtual ViewRef tableViewViewForHeaderInSection(TableView& tableView, long section) {
        (void)tableView;
        (void)section;
        return nullptr;
    }
    virtual ViewRef tableViewViewForFooterInSection(TableView& tableView, long section) {
        (void)tableView;
        (void)section;
        return nullptr;
    }
    virtual void tableViewWillDisplayCellForRowAtIndexPath(TableView& tableView, TableViewCell& cell,
                                                           const IndexPath& indexPath) {
        (void)tableView;
        (void)cell;
        (void)indexPath;
    }
    // The row to select instead, or none to select nothing.
    virtual std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
        (void)tableView;
        return indexPath;
    }
    virtual void tableViewDidSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
        (void)tableView;
        (void)indexPath;
    }
    virtual std::optional<IndexPath> tableViewWillDeselectRowAtIndexPath(TableView& tableView,
                                                                         const IndexPath& indexPath) {
        (void)tableView;
        return indexPath;
    }
    virtual void tableViewDidDeselectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
        (void)tableView;
        (void)indexPath;
    }
};

class TableView : public ScrollView {
public:
    using CellFactory = std::function<TableViewCellRef()>;
    static constexpr double kAutomaticDimension = -1;
    static constexpr double kDefaultRowHeight = 44;

    explicit TableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);

    TableViewStyle style() const { return style_; }

    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<TableViewDataSource>& dataSource);
    std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(const std::shared_ptr<TableViewDelegate>& delegate);

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    // kAutomaticDimension (the default): a header or footer with a title is 22 points high in a
    // plain table and 38 in a grouped one; without a title it is 0 in a plain table and 10 in a
    // grouped one.
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double height);
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double height);
    // The height a header or footer takes when nothing sets it.
    double automaticHeaderHeight(long section);
    double automaticFooterHeight(long section);

    TableViewCellSeparatorStyle separatorStyle = TableViewCellSeparatorStyle::SingleLine;
    ColorRef separatorColor;
    EdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(const EdgeInsets& inset) { separatorInset_ = inset; }
    // Fills the table behind the cells, staying put as the content scrolls.
    ViewRef backgroundView() const { return backgroundView_; }
    void setBackgroundView(ViewRef view);

    // Cells by reuse identifier: a class (made with the default style), or a factory (a nib's or
    // a storyboard prototype's builder).
    template <class T>
    void registerClass(const std::string& identifier) {
        registerNib(CellFactory(classFactory<T, TableViewCell>(TableViewCellStyle::Default, identifier)), identifier);
    }
    void registerNib(CellFactory factory, const std::string& identifier);
    // A nib of the registry whose first cell is the row.
    void registerNib(const std::string& nibName, const std::string& identifier) {
        registerNib(CellFactory(nibFactory<TableViewCell>(nibName)), identifier);
    }
    // A waiting cell of the identifier (prepareForReuse called), else a new one from its
    // registration, else null.
    TableViewCellRef dequeueReusableCellWithIdentifier(const std::string& identifier);
    // The same, never null (a default-style cell when nothing is registered), sized to the row.
    TableViewCellRef dequeueReusableCellWithIdentifier(const std::string& identifier, const IndexPath& indexPath);

    // Data.
    void reloadData();
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void reloadSections(const IndexSet& sections, TableViewRowAnimation animation);
    // Inserts and deletes between beginUpdates and endUpdates are applied together at the end
    // (the data source already changed); alone, each is applied at once. Rows that stay move to
    // their places over 0.3 s unless the animation is None. Counts that do not agree with the
    // updates reload everything.
    void beginUpdates();
    void endUpdates();
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void insertSections(const IndexSet& sections, TableViewRowAnimation animation);
    void deleteSections(const IndexSet& sections, TableViewRowAnimation animation);

    long numberOfSections();
    long numberOfRowsInSection(long section);

    // Geometry, in content coordinates; zero for what does not exist.
    Rect rectForSection(long section);
    Rect rectForHeaderInSection(long section);
    Rect rectForFooterInSection(long section);
    Rect rectForRowAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForRowAtPoint(Point point);
    std::vector<IndexPath> indexPathsForRowsInRect(const Rect& rect);

    // What is on screen, top to bottom; brought up to date first.
    std::vector<TableViewCellRef> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    // The cell showing the row, or null when it is not in view.
    TableViewCellRef cellForRowAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
    ViewRef headerViewForSection(long section);
    ViewRef footerViewForSection(long section);

    void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);

    // Selection. Setting it in code tells the delegate nothing; a person's tap does.
    bool allowsSelection = true;
    bool allowsMultipleSelection = false;
    void selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const;
    std::vector<IndexPath> indexPathsForSelectedRows() const;
    // A person taps the row (it is scrolled into view first when it is not).
    void simulateTapOnRow(const IndexPath& indexPath);

    void layoutSubviews() override;
    void touchesEnded(const TouchSet& touches, Event* event) override;

protected:
    void contentOffsetDidChange() override;

private:
    struct SectionGeometry {
        double top = 0, header = 0, footer = 0;
        std::vector<double> rowTops, rowHeights;
        std::string headerTitle, footerTitle;
        double bottom() const;
    };
    struct Shown {
        ViewRef view;
        Rect rect;
    };
    enum class Element { Header, Row, Footer };
    struct Key {
        long section;
        Element element;
        long row;
        auto operator<=>(const Key&) const = default;
    };

    void refreshCounts();
    void ensureLayout();
    bool needsUpdate() const;
    void updateVisibleCells();
    std::vector<std::pair<Key, Rect>> elementsIn(const Rect& visible) const;
    bool placeElement(const Key& key, const Rect& rect);
    ViewRef makeSectionView(long section, bool header);
    void insertManaged(const ViewRef& view);
    void recycle(const Key& key, const Shown& shown);
    void recycleAll();
    void record(const std::function<void(IndexPathUpdates&)>& change, TableViewRowAnimation animation);
    void applyUpdates(TableViewRowAnimation animation);
    void userSelect(const IndexPath& indexPath);
    bool isValid(const IndexPath& indexPath);

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    double rowHeight_ = kDefaultRowHeight;
    double sectionHeaderHeight_ = kAutomaticDimension, sectionFooterHeight_ = kAutomaticDimension;
    EdgeInsets separatorInset_{0, 15, 0, 0};
    ViewRef backgroundView_;

    ReuseQueue<TableViewCell> queue_;
    std::map<Key, Shown> visible_;
    std::set<IndexPath> selected_;

    std::vector<long> counts_;
    std::vector<SectionGeometry> geometry_;
    bool countsValid_ = false, layoutValid_ = false, preparing_ = false;
    bool dirty_ = true, updating_ = false;
    Rect lastVisible_;
    double preparedWidth_ = -1;
    int updateDepth_ = 0;
    std::vector<long> countsBeforeUpdates_;
    IndexPathUpdates pending_;
    TableViewRowAnimation pendingAnimation_ = TableViewRowAnimation::None;
};
using TableViewRef = std::shared_ptr<TableView>;

}  // namespace ui
