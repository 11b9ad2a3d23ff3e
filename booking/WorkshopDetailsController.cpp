/*
 * Fills the two labels from the workshop set before the load, if there is one, then starts
 * listening for schedules; the button only passes the request on to ScheduleRequester through
 * askForSchedules.
 */
#include "booking/WorkshopDetailsController.h"

#include "booking/BookingKind.h"
#include "booking/BookingTexts.h"

WorkshopDetailsController::WorkshopDetailsController() : ScheduleRequester(this, BookingKind::workshops()) {}

void WorkshopDetailsController::viewDidLoad() {
    InStoreBackController::viewDidLoad();
    if (selectedWorkshop) {
        if (auto label = lblTilte.lock()) label->setText(booking::displayText(selectedWorkshop->name));
        if (auto label = lblDetails.lock()) label->setText(booking::displayText(selectedWorkshop->details));
    }
    observeSchedules();
}

void WorkshopDetailsController::onScheduleWorkshop(ui::Button&) { askForSchedules(); }
