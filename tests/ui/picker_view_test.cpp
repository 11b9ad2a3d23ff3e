// Picker views: selection in code and by a person's spin, what a reload does to the selection,
// titles shown around the selected row, and row views handed back for reuse.
#include "tests/support/TestEnvironment.h"

#include "platform/ui/PickerView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using ui::PickerView;

// Serves as both data source and delegate, and records what the picker reports. Tests change
// components directly, and the picker takes that up at the next reload.
struct Months : ui::PickerViewDataSource, ui::PickerViewDelegate {
    std::vector<std::vector<std::string>> components{{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul"}};
    std::vector<std::pair<long, long>> selections;   // (row, component)
    bool customViews = false;
    std::vector<ui::ViewRef> handedBack;

    long numberOfComponentsInPickerView(PickerView&) override { return static_cast<long>(components.size()); }
    long pickerViewNumberOfRowsInComponent(PickerView&, long c) override {
        return static_cast<long>(components[static_cast<std::size_t>(c)].size());
    }
    std::string pickerViewTitleForRowForComponent(PickerView&, long row, long c) override {
        return components[static_cast<std::size_t>(c)][static_cast<std::size_t>(row)];
    }
    ui::ViewRef pickerViewViewForRowForComponentReusingView(PickerView&, long row, long c,
                                                            const ui::ViewRef& reusing) override {
        // A null view makes the picker fall back to the row's title.
        if (!customViews) return nullptr;
        if (reusing) handedBack.push_back(reusing);
        // Casting a null pointer gives null, so one test covers both nothing to reuse and a view
        // of another type.
        auto label = std::dynamic_pointer_cast<ui::Label>(reusing);
        if (!label) label = std::make_shared<ui::Label>();
        // The text is set on reused labels too, which still carry their old row's text. The
        // brackets tell custom views from plain titles.
        label->setText("[" + components[static_cast<std::size_t>(c)][static_cast<std::size_t>(row)] + "]");
        return label;
    }
    void pickerViewDidSelectRowInComponent(PickerView&, long row, long c) override { selections.push_back({row, c}); }
};

class PickerViewTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        picker = std::make_shared<PickerView>();
        months = std::make_shared<Months>();
        picker->setDataSource(months);
        picker->setDelegate(months);
        // Lays the wheel out now, so that row views exist when a test first asks for them.
        picker->layoutIfNeeded();
    }
    // Gives "(none)" for a row outside the visible part of the wheel, which has no view.
    std::string shown(long row) {
        auto label = std::dynamic_pointer_cast<ui::Label>(picker->viewForRowForComponent(row, 0));
        return label ? label->text() : "(none)";
    }
    std::shared_ptr<PickerView> picker;
    std::shared_ptr<Months> months;
};

TEST_F(PickerViewTest, SelectingInCodeIsSilentAndASpinIsReported) {
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    // 216 points of wheel with 32-point rows: the selected row and three below it show.
    EXPECT_EQ(shown(0), "Jan");
    EXPECT_EQ(shown(3), "Apr");
    // Half the wheel is 108 points and the selected row takes 16 of them. Row 3 covers 80 to 112
    // and is partly seen; row 4 would start at 112, out of sight.
    EXPECT_EQ(shown(4), "(none)");

    picker->selectRow(5, 0, true);
    EXPECT_EQ(picker->selectedRowInComponent(0), 5);
    EXPECT_EQ(shown(5), "Jun");
    EXPECT_EQ(shown(0), "(none)");
    EXPECT_TRUE(months->selections.empty());

    picker->simulateSpinToRow(2, 0);
    picker->simulateSpinToRow(99, 0);   // the wheel stops at its last row
    // Only the two spins are listed, and row 99 was cut to 6, the last of seven.
    EXPECT_EQ(months->selections, (std::vector<std::pair<long, long>>{{2, 0}, {6, 0}}));
    // A component that does not exist has no selection, reported as -1.
    EXPECT_EQ(picker->selectedRowInComponent(5), -1);
}

TEST_F(PickerViewTest, ReloadingKeepsTheSelectionWithinTheRows) {
    picker->selectRow(6, 0, false);
    months->components = {{"2026", "2027"}, {}};
    picker->reloadAllComponents();
    EXPECT_EQ(picker->numberOfComponents(), 2);
    // Row 6 no longer exists among two rows, so the selection moves to the last one, 1. The empty
    // component has none until a later reload gives it rows; then it starts at 0.
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
    EXPECT_EQ(shown(1), "2027");
    EXPECT_EQ(picker->selectedRowInComponent(1), -1);
    picker->simulateSpinToRow(0, 1);   // nothing to spin to
    EXPECT_TRUE(months->selections.empty());
    months->components[1] = {"a", "b"};
    picker->reloadAllComponents();
    EXPECT_EQ(picker->selectedRowInComponent(1), 0);
}

TEST_F(PickerViewTest, RowViewsThatLeaveAreHandedBackForReuse) {
    months->customViews = true;
    picker->reloadAllComponents();
    // Holding this reference keeps the view alive, so the search at the end compares the same
    // object and not a new one at a reused address.
    auto first = picker->viewForRowForComponent(0, 0);
    EXPECT_EQ(shown(0), "[Jan]");
    // The reload may have handed views back already; only those released by the jump below should
    // count.
    months->handedBack.clear();
    // With row 6 selected only rows 3 to 6 are in sight, so the view of row 0 must leave.
    picker->selectRow(6, 0, false);
    EXPECT_EQ(shown(6), "[Jul]");
    EXPECT_FALSE(months->handedBack.empty());
    EXPECT_NE(std::find(months->handedBack.begin(), months->handedBack.end(), first), months->handedBack.end());
}

}  // namespace
