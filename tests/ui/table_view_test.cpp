// Table views: the viewport decides which rows are configured, heights of rows, headers and
// footers make the content size, rows are inserted and deleted in place, cells get their frames
// through their own setFrame, and taps select with the delegate's calls in the platform's order.
#include "tests/support/TestEnvironment.h"

#include "platform/ui/Nib.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using ui::IndexPath;
using ui::Rect;
using ui::TableView;
using ui::TableViewCell;

// A cell that keeps a 10-point margin on each side, as screens do by overriding setFrame.
class InsetCell : public TableViewCell {
public:
    // Counts constructions, which tells fresh cells from reused ones. Being static it outlives a
    // test, so SetUp sets it back to zero.
    static inline int made = 0;
    InsetCell(ui::TableViewCellStyle style, std::string identifier) : TableViewCell(style, std::move(identifier)) {
        ++made;
    }
    // Keeps the rectangle the table asked for before narrowing it: a row at x 0 with width 320
    // ends up at x 10 with width 300. Both are compared later, to show that the table goes through
    // this override.
    void setFrame(const Rect& frame) override {
        asked.push_back(frame);
        TableViewCell::setFrame(Rect{frame.x() + 10, frame.y(), frame.width() - 20, frame.height()});
    }
    std::vector<Rect> asked;
};

struct List : ui::TableViewDataSource, ui::TableViewDelegate {
    // One section of ten rows: the braces list one element, where parentheses would make ten
    // sections of zero rows.
    std::vector<long> rows{10};
    std::vector<std::string> headerTitles;
    double headerHeight = -1;   // negative: the delegate's default
    std::vector<IndexPath> configured;
    // The content height at the moment each cell is asked for. It shows whether the table had
    // measured its rows before it configured the first of them.
    std::vector<double> contentHeights;
    bool lastRowShown = false;
    std::vector<std::string> calls;
    std::optional<IndexPath> redirect;
    bool refuse = false;

    long numberOfSectionsInTableView(TableView&) override { return static_cast<long>(rows.size()); }
    long tableViewNumberOfRowsInSection(TableView&, long s) override { return rows[static_cast<std::size_t>(s)]; }
    // Asking with an index path always yields a cell, so the result is used without a null check.
    // The text written here is also what a test later taps on.
    ui::TableViewCellRef tableViewCellForRowAtIndexPath(TableView& tv, const IndexPath& p) override {
        configured.push_back(p);
        contentHeights.push_back(tv.contentSize().height);
        // Matches the last row of the last section only. The flag is never set back, so it tells
        // whether that row was ever asked for.
        if (p.section == static_cast<long>(rows.size()) - 1 && p.row == rows.back() - 1) lastRowShown = true;
        auto cell = tv.dequeueReusableCellWithIdentifier("Row", p);
        cell->textLabel()->setText("row " + std::to_string(p.row));
        return cell;
    }
    std::string tableViewTitleForHeaderInSection(TableView&, long s) override {
        // Sections beyond the end of the list get an empty title, which a plain table treats as
        // having no header. An empty list thus serves for any number of sections.
        return static_cast<std::size_t>(s) < headerTitles.size() ? headerTitles[static_cast<std::size_t>(s)] : "";
    }
    double tableViewHeightForHeaderInSection(TableView& tv, long s) override {
        // Zero counts as a height of its own; only a negative value falls back to the inherited
        // answer.
        return headerHeight >= 0 ? headerHeight : TableViewDelegate::tableViewHeightForHeaderInSection(tv, s);
    }
    std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView&, const IndexPath& p) override {
        calls.push_back("willSelect " + std::to_string(p.row));
        // Refusal is tested first and wins over a redirect; without either, the tapped row itself
        // is approved.
        if (refuse) return std::nullopt;
        return redirect ? redirect : p;
    }
    void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& p) override {
        calls.push_back("didSelect " + std::to_string(p.row));
    }
    std::optional<IndexPath> tableViewWillDeselectRowAtIndexPath(TableView&, const IndexPath& p) override {
        calls.push_back("willDeselect " + std::to_string(p.row));
        return p;
    }
    void tableViewDidDeselectRowAtIndexPath(TableView&, const IndexPath& p) override {
        calls.push_back("didDeselect " + std::to_string(p.row));
    }
};

class TableViewTest : public testsupport::AppTest {
protected:
    // The class is registered and the list filled before the table is first laid out, and tests
    // may still change the list until then. One object serves as data source and delegate, so its
    // log holds both sides of an exchange.
    void SetUp() override {
        AppTest::SetUp();
        InsetCell::made = 0;
        table = std::make_shared<TableView>(Rect{0, 0, 320, 200});
        table->registerClass<InsetCell>("Row");
        list = std::make_shared<List>();
        table->setDataSource(list);
        table->setDelegate(list);
    }

    // Drops the section, which is enough for the tests that use it because their list has one.
    std::vector<long> visibleRows() {
        std::vector<long> out;
        for (auto& p : table->indexPathsForVisibleRows()) out.push_back(p.row);
        return out;
    }

    std::shared_ptr<TableView> table;
    std::shared_ptr<List> list;
};

TEST_F(TableViewTest, TheLastRowIsConfiguredOnlyWhenScrolledIntoView) {
    // At 44 points a row, a height of 200 covers four rows and part of a fifth, so rows 0 to 4 are
    // configured.
    table->layoutIfNeeded();
    EXPECT_EQ(visibleRows(), (std::vector<long>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(list->lastRowShown);
    // A row outside the viewport has no cell, so the lookup gives null.
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 9}));
    // Ten rows of 44 make 440, and this was known from the first cell on: heights are not gathered
    // row by row as cells appear.
    for (double h : list->contentHeights) EXPECT_EQ(h, 440);

    // 240 is the furthest offset, 440 - 200. Row 5 spans 220 to 264, so it is still partly in view
    // and counts as visible.
    table->simulateScrollTo({0, 240});
    EXPECT_EQ(table->contentOffset(), (ui::Point{0, 240}));
    EXPECT_TRUE(list->lastRowShown);
    EXPECT_EQ(visibleRows(), (std::vector<long>{5, 6, 7, 8, 9}));
    auto last = std::static_pointer_cast<InsetCell>(table->cellForRowAtIndexPath({0, 9}));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->textLabel()->text(), "row 9");
    // The table hands the row's rectangle to the cell's own setFrame.
    EXPECT_EQ(last->asked.back(), (Rect{0, 396, 320, 44}));
    // Row 9 starts at 9 * 44 = 396. The cell keeps its own narrower frame, so the table has not
    // overwritten it afterwards.
    EXPECT_EQ(last->frame(), (Rect{10, 396, 300, 44}));
    // Cells that left were reused, not made anew.
    EXPECT_EQ(list->configured.size(), 10u);
    // Ten rows were configured with fewer than ten cells made, so at least one cell served two
    // rows.
    EXPECT_LT(InsetCell::made, 10);
}

TEST_F(TableViewTest, HeadersFootersAndRowsMakeTheContentSize) {
    struct Case {
        std::string name;
        ui::TableViewStyle style;
        std::vector<long> rows;
        std::vector<std::string> titles;
        double headerHeight;
        double content;
    };
    // Untitled plain sections add nothing to the rows' 132 points, and a title adds a header of
    // 22. A grouped table gives its two sections a header and a footer of 10 each, 40 in all. A
    // height from the delegate applies to every section, even the untitled and the empty one: 3 *
    // 60 + 2 * 44 = 268.
    const std::vector<Case> cases = {
        {"plain without titles", ui::TableViewStyle::Plain, {2, 1}, {}, -1, 3 * 44},
        {"plain with a title on the first section", ui::TableViewStyle::Plain, {2, 1}, {"A"}, -1, 22 + 3 * 44},
        {"grouped: untitled headers and footers of 10", ui::TableViewStyle::Grouped, {2, 1}, {}, -1, 4 * 10 + 3 * 44},
        {"delegate heights win", ui::TableViewStyle::Plain, {1, 1, 0}, {"A"}, 60, 3 * 60 + 2 * 44},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The style is fixed when a table is constructed, so every case gets its own table and
        // list.
        auto tv = std::make_shared<TableView>(Rect{0, 0, 320, 480}, c.style);
        auto l = std::make_shared<List>();
        l->rows = c.rows;
        l->headerTitles = c.titles;
        l->headerHeight = c.headerHeight;
        tv->setDataSource(l);
        tv->setDelegate(l);
        tv->layoutIfNeeded();
        EXPECT_EQ(tv->contentSize().height, c.content);
    }
    // Where a titled header sits, and the view made for its title.
    list->rows = {2, 2};
    list->headerTitles = {"", "Second"};
    // Tall enough to show both sections, so the second header is in view and has a header view to
    // return.
    table->setFrame(Rect{0, 0, 320, 480});
    table->reloadData();
    // The first section has no header, so its two rows fill 0 to 88. The titled header takes the
    // next 22 points, and the first row below it starts at 110.
    EXPECT_EQ(table->rectForHeaderInSection(1), (Rect{0, 88, 320, 22}));
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}), (Rect{0, 110, 320, 44}));
    ASSERT_TRUE(table->headerViewForSection(1));
    EXPECT_FALSE(table->headerViewForSection(0));
}

TEST_F(TableViewTest, InsertsAndDeletesMoveTheRowsThatStay) {
    list->rows = {3};
    table->layoutIfNeeded();
    // Holding the cell itself lets the checks below compare identity: the same object has to move,
    // not a new one with the same text.
    auto third = table->cellForRowAtIndexPath({0, 2});
    list->configured.clear();

    // The data source changes before the table is told, because the table compares its own rows
    // with the new counts.
    list->rows = {2};
    table->deleteRowsAtIndexPaths({{0, 0}}, ui::TableViewRowAnimation::Fade);
    // Without row 0 the old row 2 becomes row 1, at y 44, and two rows leave 88 points of content.
    // The empty list of configured rows shows that those which stay are moved without asking the
    // data source again.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1}), third);
    EXPECT_EQ(third->frame().y(), 44);
    EXPECT_TRUE(list->configured.empty());
    EXPECT_EQ(table->contentSize().height, 88);

    // Two inserts in one batch, configured once each.
    table->beginUpdates();
    // The source jumps from two rows to four, which agrees with the table only after both inserts,
    // hence the batch. The index paths name places in the final list: new, old 0, old 1, new. The
    // kept cell therefore moves from row 1 to row 2.
    list->rows = {4};
    table->insertRowsAtIndexPaths({{0, 0}}, ui::TableViewRowAnimation::None);
    table->insertRowsAtIndexPaths({{0, 3}}, ui::TableViewRowAnimation::None);
    table->endUpdates();
    EXPECT_EQ(list->configured, (std::vector<IndexPath>{{0, 0}, {0, 3}}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2}), third);

    // A reload of one row configures only that row.
    list->configured.clear();
    table->reloadRowsAtIndexPaths({{0, 1}}, ui::TableViewRowAnimation::Automatic);
    EXPECT_EQ(list->configured, (std::vector<IndexPath>{{0, 1}}));
}

TEST_F(TableViewTest, TapsSelectWithTheDelegatesCallsInOrder) {
    table->layoutIfNeeded();
    table->simulateTapOnRow({0, 1});
    table->simulateTapOnRow({0, 2});
    // When a selection moves, the new row is approved before the old one is let go, and the new
    // row is reported last. A refusal can therefore leave the old selection untouched.
    EXPECT_EQ(list->calls, (std::vector<std::string>{"willSelect 1", "didSelect 1", "willSelect 2", "willDeselect 1",
                                                     "didDeselect 1", "didSelect 2"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 2})->isSelected());
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->isSelected());

    // Deselecting in code tells nobody; a refused selection selects nothing.
    list->calls.clear();
    // Empties the selection first, so that nothing being selected afterwards proves that the
    // refused tap added nothing.
    table->deselectRowAtIndexPath({0, 2}, true);
    list->refuse = true;
    table->simulateTapOnRow({0, 3});
    EXPECT_EQ(list->calls, (std::vector<std::string>{"willSelect 3"}));
    EXPECT_FALSE(table->indexPathForSelectedRow());

    // The delegate may pick another row; a reload clears the selection.
    list->refuse = false;
    list->redirect = IndexPath{0, 0};
    // The tap lands on row 3 but the delegate answers row 0, and that answer is what gets
    // selected.
    table->simulateTapOnRow({0, 3});
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 0}));
    table->reloadData();
    EXPECT_FALSE(table->indexPathForSelectedRow());
}

TEST_F(TableViewTest, TouchesOnARowSelectItAndDragsScroll) {
    auto window = std::make_shared<ui::Window>(Rect{0, 0, 320, 480});
    window->addSubview(table);
    window->makeKeyAndVisible();
    ui::TestDriver driver(window);
    // Finds the row by the text its cell was given, so the touch goes through the window, not
    // straight to the table as in the test above.
    EXPECT_TRUE(driver.tapText("row 2"));
    EXPECT_EQ(list->calls, (std::vector<std::string>{"willSelect 2", "didSelect 2"}));
    // Both points lie within the table's 200 points of height. The finger rises by 100, so the
    // offset grows by 100, well short of the limit of 240.
    EXPECT_TRUE(driver.drag(table, {160, 150}, {160, 50}));
    EXPECT_EQ(table->contentOffset(), (ui::Point{0, 100}));
    EXPECT_EQ(list->calls.size(), 2u);   // a drag selects nothing
}

TEST_F(TableViewTest, DequeuingWithoutAnIndexPathMakesRegisteredCellsOnly) {
    int made = 0;
    // The cell comes from a builder that counts its calls and sets no identifier, so the one
    // checked below must come from the registration.
    table->registerNib(
        [&made] {
            ++made;
            return std::make_shared<TableViewCell>(ui::TableViewCellStyle::Subtitle);
        },
        "Sizing");
    auto sizing = table->dequeueReusableCellWithIdentifier("Sizing");
    ASSERT_TRUE(sizing);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(sizing->reuseIdentifier(), "Sizing");
    EXPECT_TRUE(sizing->detailTextLabel());
    // Without an index path an unregistered name gives null, so a caller has to check or register
    // first.
    EXPECT_FALSE(table->dequeueReusableCellWithIdentifier("Unknown"));
    // With an index path something always comes back, sized to the row.
    auto plain = table->dequeueReusableCellWithIdentifier("Unknown", {0, 3});
    ASSERT_TRUE(plain);
    // Row 3 starts at 3 * 44 = 132. The full width shows that this is not an InsetCell: the
    // registration for "Row" does not serve other names.
    EXPECT_EQ(plain->frame(), (Rect{0, 132, 320, 44}));
}

// A nib cell whose content view answers its own height from its text, as a builder that knows
// the constraints' margins does.
const ui::NibRegistrar workshopCell("TestWorkshopCell", [](ui::NibLoader& loader) {
    auto cell = loader.make<TableViewCell>(Rect{0, 0, 320, 60});
    auto details = loader.make<ui::Label>();
    details->setNumberOfLines(0);
    // The tag is how Workshops::fill finds this label again; the two numbers must stay the same.
    details->setTag(7);
    cell->contentView()->addSubview(details);
    // The proposed size is ignored and the content view's current width is used, so a caller has
    // to set the width and lay out the cell before asking. The weak pointer is locked without a
    // check, which relies on the label staying in the cell.
    cell->contentView()->setFittingFunction([weak = std::weak_ptr<ui::Label>(details)](ui::View& content, ui::Size) {
        auto label = weak.lock();
        // At a width of 320 the text wraps within 290 points. The height of 1e6 leaves it
        // practically unbounded, so the measured height is that of the whole text.
        double text = ui::boundingRectWithSize(label->text(), {content.bounds().width() - 30, 1e6},
                                               *label->effectiveFont())
                          .height();
        return ui::Size{content.bounds().width(), 10 + std::ceil(text) + 10};
    });
    loader.addTopLevel(cell);
});

struct Workshops : ui::TableViewDataSource, ui::TableViewDelegate {
    std::vector<std::string> texts;
    // Filled on the first height asked for and kept from then on, so measuring many rows costs one
    // extra cell.
    ui::TableViewCellRef sizing;

    // Measuring and showing share this function, so a row is measured with exactly the text it
    // displays. The unchecked cast relies on tag 7 being a label, as the nib builds it.
    static void fill(TableViewCell& cell, const std::string& text) {
        std::static_pointer_cast<ui::Label>(cell.viewWithTag(7))->setText(text);
    }
    long tableViewNumberOfRowsInSection(TableView&, long) override { return static_cast<long>(texts.size()); }
    ui::TableViewCellRef tableViewCellForRowAtIndexPath(TableView& tv, const IndexPath& p) override {
        auto cell = tv.dequeueReusableCellWithIdentifier("Workshop", p);
        fill(*cell, texts[static_cast<std::size_t>(p.row)]);
        return cell;
    }
    // One sizing cell, filled and laid out at the table's width for every height asked.
    double tableViewHeightForRowAtIndexPath(TableView& tv, const IndexPath& p) override {
        // Dequeued without an index path, so the cell is not placed as a row. That form gives null
        // for an unregistered name, hence "Workshop" must be registered before a height is asked
        // for.
        if (!sizing) sizing = tv.dequeueReusableCellWithIdentifier("Workshop");
        fill(*sizing, texts[static_cast<std::size_t>(p.row)]);
        // The width has to be set and passed on to the content view by a layout before the fitting
        // function reads it. The height of 0 is only a placeholder, as it plays no part in the
        // answer.
        sizing->setBounds(Rect{0, 0, tv.bounds().width(), 0});
        sizing->layoutIfNeeded();
        return sizing->contentView()->systemLayoutSizeFittingSize({0, 0}).height;
    }
};

TEST_F(TableViewTest, RowsSizedByASizingCellFitTheirText) {
    auto workshops = std::make_shared<Workshops>();
    // The short text comes again after the long one to show that the reused sizing cell carries no
    // height over from the row before.
    workshops->texts = {"Intro", std::string(200, 'x') + " photography basics for your new phone", "Intro"};
    table->setFrame(Rect{0, 0, 320, 480});
    // Ties the nib's name to the reuse identifier. It has to come before the layout, which asks
    // for heights and so for the sizing cell.
    table->registerNib("TestWorkshopCell", "Workshop");
    table->setDataSource(workshops);
    table->setDelegate(workshops);
    table->layoutIfNeeded();
    double one = table->rectForRowAtIndexPath({0, 0}).height();
    double tall = table->rectForRowAtIndexPath({0, 1}).height();
    // One line of text, rounded up to a whole point, plus the 10 points above and 10 below that
    // the fitting function adds.
    EXPECT_EQ(one, 20 + std::ceil(ui::Font::defaultFont()->lineHeight()));
    EXPECT_GT(tall, 2 * one);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 2}).height(), one);
    EXPECT_EQ(table->contentSize().height, 2 * one + tall);
    // The sizing cell is never one of the rows.
    for (auto& cell : table->visibleCells()) EXPECT_NE(cell, workshops->sizing);
    EXPECT_EQ(table->visibleCells().size(), 3u);
}

}  // namespace
