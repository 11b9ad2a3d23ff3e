// A pick-one alert: a short list of texts in a table in place of the message, with one "Cancel"
// button. A tapped row closes the alert and reports its row; Cancel reports -1 and puts the
// caller's sort button back to its resting image. Either way the choice is reported once, with
// the caller's context, and the alert then lets go of its caller, context and rows.
//
// It is its own alert delegate and the table's delegate and data source. Main thread only.
#pragma once

#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"

#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

class AlertTableViewDelegate {
public:
    virtual ~AlertTableViewDelegate() = default;
    // `row` is -1 when the person cancelled.
    virtual void didSelectRowAtIndex(long row, const fnd::Value& withContext) = 0;
};

class AlertTableView : public ui::AlertView,
                       public ui::AlertViewDelegate,
                       public ui::TableViewDataSource,
                       public ui::TableViewDelegate {
public:
    static constexpr double kTableWidth = 261;
    static constexpr double kRowHeight = 43;
    static constexpr long kMaxRowsWithoutScrolling = 5;
    static constexpr double kScrollingTableHeight = 207;

    // The prepared alert, not yet shown.
    static std::shared_ptr<AlertTableView> initWithCaller(std::shared_ptr<AlertTableViewDelegate> caller,
                                                          std::vector<std::string> data, const std::string& title,
                                                          fnd::Value andContext, std::shared_ptr<ui::Button> sortButton);
    // 43 points a row up to 5 rows; a scrolling 207 points beyond.
    static long tableHeightForRows(std::size_t rows);

    std::shared_ptr<AlertTableViewDelegate> caller;
    fnd::Value context;
    std::vector<std::string> data;
    std::shared_ptr<ui::Button> btnSort;
    ui::TableViewRef myTableView;
    long tableHeight = 0;

    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alertView, long buttonIndex) override;

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
};
using AlertTableViewRef = std::shared_ptr<AlertTableView>;
