// The pick-one alert: its table's size and rows, a tapped row, and Cancel.
#include "services/AlertTableView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

#include "tests/support/TestEnvironment.h"
#include "tests/support/ValuePrinter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Runs AlertTableView through building, showing, tapping and cancelling, and checks both what the
// caller hears and what the alert leaves behind. The fixture makes a caller, a context value and a
// sort button afresh for each test, and showAlert hands all three to a new alert. Chooser stores
// the answers in order, so a test can tell one report from two. The sort button's image name shows
// whether the alert touched the button on its way out.
struct Chooser : AlertTableViewDelegate {
    std::vector<std::pair<long, fnd::Value>> choices;
    void didSelectRowAtIndex(long row, const fnd::Value& withContext) override { choices.emplace_back(row, withContext); }
};

class AlertTableTest : public testsupport::AppTest {
protected:
    // Both images are registered before the button asks for one by name. The button starts on the
    // Up image, so a switch to the Down image on Cancel can be seen.
    void SetUp() override {
        AppTest::SetUp();
        ui::Image::registerNamed("Search-Sort-Up-10", ui::Size{10, 10});
        ui::Image::registerNamed("Search-Sort-Down-10", ui::Size{10, 10});
        sortButton->setImage(ui::Image::named("Search-Sort-Up-10"));
    }
    AlertTableViewRef showAlert(std::vector<std::string> rows) {
        auto alert = AlertTableView::initWithCaller(chooser, std::move(rows), "Sort by", context, sortButton);
        alert->show();
        return alert;
    }
    std::string sortImage() const { return sortButton->imageForState(ui::ControlStateBits::Normal)->name(); }

    std::shared_ptr<Chooser> chooser = std::make_shared<Chooser>();
    fnd::Value context = fnd::Value::dictionary({{"screen", "search"}});
    std::shared_ptr<ui::Button> sortButton = std::make_shared<ui::Button>();
};

TEST_F(AlertTableTest, TheTableIsFortyThreePointsARowUpToFiveRowsThenScrolls) {
    // Up to five rows the height is 43 times the count: 3 rows give 129 and 5 give 215. From six
    // rows on it stays at 207, a little less than five full rows, so the height does not simply
    // grow up to a cap.
    struct Case {
        std::size_t rows;
        long height;
    } cases[] = {{0, 0}, {1, 43}, {3, 129}, {5, 215}, {6, 207}, {20, 207}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        // The alert is not shown here: the table must have its size and rows from initialisation
        // alone.
        auto alert = AlertTableView::initWithCaller(chooser, std::vector<std::string>(c.rows, "row"), "t", context, sortButton);
        EXPECT_EQ(alert->tableHeight, c.height);
        // The alert places its accessory; the table keeps its size.
        EXPECT_EQ(alert->myTableView->frame().size, (ui::Size{261, double(c.height)}));
        EXPECT_EQ(alert->myTableView->numberOfRowsInSection(0), long(c.rows));
    }
}

TEST_F(AlertTableTest, TheAlertShowsItsRowsUnderItsTitleWithOneCancelButton) {
    auto alert = showAlert({"Price: Low to High", "Price: High to Low", "Rating"});
    EXPECT_EQ(ui::AlertView::topAlertView(), alert);
    EXPECT_EQ(alert->title(), "Sort by");
    EXPECT_EQ(alert->message(), "");
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "Cancel");
    EXPECT_EQ(alert->accessoryView(), alert->myTableView);
    EXPECT_EQ(alert->transform(), ui::AffineTransform::makeTranslation(0, 10));

    auto cells = alert->myTableView->visibleCells();
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[2]->textLabel()->text(), "Rating");
    EXPECT_EQ(cells[0]->reuseIdentifier(), "ABC");
    EXPECT_EQ(cells[0]->frame().height(), 43);
    EXPECT_EQ(cells[0]->selectionStyle, ui::TableViewCellSelectionStyle::Blue);
    auto font = cells[0]->textLabel()->font();
    EXPECT_EQ(font->fontName, "OrvaneSorel-Medium");
    EXPECT_EQ(font->pointSize, 12);
    EXPECT_DOUBLE_EQ(cells[0]->textLabel()->textColor()->red, 0.2);
}

TEST_F(AlertTableTest, ATappedRowIsReportedOnceAndLeavesTheSortButtonAlone) {
    auto alert = showAlert({"a", "b", "c"});
    std::weak_ptr<Chooser> caller = chooser;
    alert->myTableView->simulateTapOnRow(ui::IndexPath::indexPathForRow(1, 0));
    // Fatal on purpose of the next lines, which index the first choice.
    ASSERT_EQ(chooser->choices.size(), 1u);
    EXPECT_EQ(chooser->choices[0].first, 1);
    EXPECT_TRUE(chooser->choices[0].second.sameAs(context));
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(sortImage(), "Search-Sort-Up-10");
    // Gone, it lets go of the caller, context and rows.
    EXPECT_FALSE(alert->caller);
    EXPECT_TRUE(alert->context.isAbsent());
    EXPECT_TRUE(alert->data.empty());
}

TEST_F(AlertTableTest, CancelReportsMinusOneAndResetsTheSortButton) {
    auto alert = showAlert({"a", "b"});
    // Index 0 is Cancel, the alert's one button.
    ASSERT_TRUE(alert->pressButtonAtIndex(0));
    ASSERT_EQ(chooser->choices.size(), 1u);
    // No row can have index -1, so the caller can tell a cancel from a choice; the context still
    // comes along.
    EXPECT_EQ(chooser->choices[0].first, -1);
    EXPECT_TRUE(chooser->choices[0].second.sameAs(context));
    EXPECT_EQ(sortImage(), "Search-Sort-Down-10");
    EXPECT_FALSE(alert->isVisible());
    EXPECT_FALSE(alert->caller);
}

}  // namespace
