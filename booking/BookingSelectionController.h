// The selection screens of a booking: the store's workshops, or its appointment types, as the
// offer list gave them, under a header row. A root of the booking flow fills them before it pushes
// one. A workshop row opens the workshop's details; an appointment-type row asks for its slots at
// once. Rows size themselves to their texts, measured on one sizing cell per kind of row for the
// whole process. Main thread.
#pragma once

#include "booking/ScheduleRequester.h"
#include "booking/SelectionCells.h"
#include "booking/WorkshopModel.h"

#include "instore/InStoreBackAndCloseControllers.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <utility>

class BookingSelectionController : public InStoreBackController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate {
public:
    std::weak_ptr<ui::TableView> tableView;
    // A heading whose text is the layout's.
    std::weak_ptr<ui::Label> lblTitle;

    // Of WorkshopModel, in reply order.
    fnd::Value mList = fnd::Value::array();
    // The store-address line of the offer list's location, handed on to the slot screens.
    std::string storeLocation;
    // The offer of the last tapped row.
    WorkshopModelRef selectedWorkshop;

    void setMList(fnd::Value list) { mList = std::move(list); }
    void setStoreLocation(std::string location) { storeLocation = std::move(location); }

    void viewDidLoad() override;

    // One section: the header, then one row per offer.
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    ui::TableViewCellRef basicCellAtIndexPath(const ui::IndexPath& indexPath);
    // Fills an offer's row: its button (tag: the row) and frame, its name and description.
    void configureBasicCell(WorkshopSelectionCell& cell, const ui::IndexPath& indexPath);
    // The height of a filled sizing cell laid out at the table's width.
    double calculateHeightForConfiguredSizingCell(ui::TableViewCell& sizingCell);

    // A row's button, whose tag is its row.
    virtual void onTouchItem(ui::Button& sender) = 0;

protected:
    // The offer shown by a row; null for the header or a row past the list.
    WorkshopModelRef itemAtRow(long row) const;
    // The sizing cell of a kind of row, made from this screen's table on first use.
    static ui::TableViewCellRef sizingCell(ui::TableViewCellRef& cell, ui::TableView& tableView, const char* identifier);

    virtual ui::TableViewCellRef headerCell(ui::TableView& tableView, const ui::IndexPath& indexPath) = 0;
    virtual double headerHeight(ui::TableView& tableView) = 0;
    // The process-wide sizing cell of this class's offer rows.
    virtual ui::TableViewCellRef& rowSizingCell() const = 0;
};

// Storyboard "InStoreWorkshops", identifier "WorkshopSelectionController".
class WorkshopSelectionController : public BookingSelectionController {
public:
    static constexpr const char* kPrompt = "Please select the workshop you would like to attend from the list below.";

    // Opens the tapped workshop's details.
    void onTouchItem(ui::Button& sender) override;

protected:
    ui::TableViewCellRef headerCell(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double headerHeight(ui::TableView& tableView) override;
    ui::TableViewCellRef& rowSizingCell() const override;
};

// Storyboard "Appointments", identifier "AppointmentSelectionController".
class AppointmentSelectionController : public BookingSelectionController, public ScheduleRequester {
public:
    static constexpr double kHeaderHeight = 105;

    AppointmentSelectionController();

    void viewDidLoad() override;
    ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // Asks for the tapped type's slots.
    void onTouchItem(ui::Button& sender) override;

protected:
    ui::TableViewCellRef headerCell(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double headerHeight(ui::TableView&) override { return kHeaderHeight; }
    ui::TableViewCellRef& rowSizingCell() const override;
    WorkshopModelRef scheduledItem() const override { return selectedWorkshop; }
    std::string scheduledStoreLocation() const override { return storeLocation; }
};
