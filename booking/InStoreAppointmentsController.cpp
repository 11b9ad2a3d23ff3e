/*
 * Fits the scroll content to the screen's view on each appearance and wires the action row's
 * button to start a new appointment booking.
 */
#include "booking/InStoreAppointmentsController.h"

#include "booking/AppointmentCells.h"
#include "booking/BookingFlow.h"

void InStoreAppointmentsController::viewDidAppear(bool animated) {
    BookedListController::viewDidAppear(animated);
    if (auto scroll = scrollView.lock()) {
        // Pending layout is settled first, so that it does not run after the content size is set.
        scroll->layoutIfNeeded();
        scroll->setContentSize(view()->bounds().size);
    }
}

void InStoreAppointmentsController::configureActionCell(ui::TableViewCell& cell) {
    auto row = dynamic_cast<MakeAnotherApptCell*>(&cell);
    if (!row) return;
    if (auto box = row->box.lock()) booking::setGreyFrame(*box);
    if (auto button = row->btnMakeAnotherAppt.lock()) {
        // Clears this screen's earlier registration, since the same cell can be configured more
        // than once.
        button->removeTarget(this, ui::ControlEvent::TouchUpInside);
        button->addTarget(selfAs<InStoreAppointmentsController>(), &InStoreAppointmentsController::onMakeAnotherAppt,
                          ui::ControlEvent::TouchUpInside);
    }
}
