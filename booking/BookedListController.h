// The booked-list root of a booking flow: the customer's booked items of one kind under a count
// header, each row opening its summary, and a last row that starts a new booking. The items are
// set by the card before the screen loads and do not change while it lives. Main thread.
#pragma once

#include "booking/BookingRootController.h"

#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"

#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <utility>

class BookedListController : public BookingRootController,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate {
public:
    static constexpr double kTopRowHeight = 165;
    static constexpr double kCheckedInRowHeight = 188;
    static constexpr double kInProgressRowHeight = 148;
    static constexpr double kActionRowHeight = 76;

    using BookingRootController::BookingRootController;

    // The card's "displaytitle": the screen's title.
    std::string displayTitle;
    void setDisplayTitle(std::string title) { displayTitle = std::move(title); }
    // The current store's address line, built at load.
    std::string storeAddressLine;
    std::weak_ptr<ui::TableView> tableView;

    void viewDidLoad() override;

    // One section: the count header, one row per booked item, the action row.
    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // A booked row's button, whose tag is its row: pushes that item's summary.
    void onTouchItem(ui::Button& sender);

    // "ischeckedin" is "Y" in any case, or missing.
    static bool isCheckedIn(const fnd::Value& item);

protected:
    // The booked items ("aptname", "aptdate", "starttime", "endtime", "ischeckedin").
    virtual fnd::Value bookedItems() const = 0;
    // Wires the action row's button and puts the grey frame where the kind's layout wants it.
    virtual void configureActionCell(ui::TableViewCell& cell) = 0;

    std::string screenTitle() const override { return displayTitle; }
    std::string noScheduleText() const override { return kind().noScheduleOnList; }
};
