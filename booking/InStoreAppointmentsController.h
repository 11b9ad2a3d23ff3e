// The booked appointments: the root of the appointment flow when the customer has booked
// appointments. Storyboard "Appointments", identifier "AppointmentsController". Main thread.
#pragma once

#include "booking/BookedListController.h"

#include "platform/ui/ScrollView.h"

#include "platform/foundation/Value.h"

#include <memory>
#include <utility>

class InStoreAppointmentsController : public BookedListController {
public:
    InStoreAppointmentsController() : BookedListController(BookingKind::appointments()) {}

    // The card's booked items, set before the screen loads.
    fnd::Value appointmentList = fnd::Value::array();
    void setAppointmentList(fnd::Value list) { appointmentList = std::move(list); }
    // Around the screen's content.
    std::weak_ptr<ui::ScrollView> scrollView;

    // Sizes the scroll view's content to the screen's view once it is on screen.
    void viewDidAppear(bool animated) override;

    void onMakeAnotherAppt() { startNewBooking(); }
    void onClose() { close(); }

protected:
    fnd::Value bookedItems() const override { return appointmentList; }
    void configureActionCell(ui::TableViewCell& cell) override;
};
