// The time slots of one offer, as the store-time filter left them, under a header with the offer's
// name and the store's address; a tap on a slot starts a booking for it and pushes the attendee
// form. The list is the one the offer held when the screen loaded: a later slot reply gives the
// offer a new list and leaves this screen as it is. Main thread.
#pragma once

#include "booking/BookingKind.h"
#include "booking/WorkshopModel.h"

#include "instore/InStoreBackAndCloseControllers.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <utility>

class BookingScheduleController : public InStoreBackController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
public:
    static constexpr double kTopRowHeight = 198;
    static constexpr double kSlotRowHeight = 80;

    explicit BookingScheduleController(const BookingKind& kind) : kind_(kind) {}
    const BookingKind& kind() const { return kind_; }

    std::weak_ptr<ui::TableView> tableView;

    // Set by the screen that asked for the slots, before the push.
    WorkshopModelRef workshop;
    std::string storeLocation;
    void setWorkshop(WorkshopModelRef item) { workshop = std::move(item); }
    void setStoreLocation(std::string location) { storeLocation = std::move(location); }

    // Of ScheduleItem: the offer's slot list at load.
    fnd::Value mList = fnd::Value::array();

    void viewDidLoad() override;

    // One section: the header, then one row per slot.
    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // A slot row's button, whose tag is its row: a new booking of that slot, and its form.
    void onTouchItem(ui::Button& sender);

private:
    const BookingKind& kind_;
};

// Storyboard "InStoreWorkshops", identifier "WorkshopScheduleController".
class WorkshopScheduleController : public BookingScheduleController {
public:
    WorkshopScheduleController() : BookingScheduleController(BookingKind::workshops()) {}

    // Set by the details screen: the workshop's name.
    std::string categoryName;
    void setCategoryName(std::string name) { categoryName = std::move(name); }
    std::weak_ptr<ui::Label> lblCategory, store;

    void viewDidLoad() override;
};

// Storyboard "Appointments", identifier "AppointmentScheduleController".
class AppointmentScheduleController : public BookingScheduleController {
public:
    AppointmentScheduleController() : BookingScheduleController(BookingKind::appointments()) {}
};
