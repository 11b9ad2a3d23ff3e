/*
 * Frames the booked workshops' action row and points its button at the start of a new workshop
 * booking; a cell of another type is left untouched.
 */
#include "booking/InStoreWorkshopsViewController.h"

#include "booking/AppointmentCells.h"
#include "booking/BookingFlow.h"

void InStoreWorkshopsViewController::configureActionCell(ui::TableViewCell& cell) {
    auto row = dynamic_cast<WorkshopViewOtherCell*>(&cell);
    if (!row) return;
    booking::setGreyFrame(cell);
    if (auto button = row->btn.lock()) {
        button->removeTarget(this, ui::ControlEvent::TouchUpInside);
        button->addTarget(selfAs<InStoreWorkshopsViewController>(), &InStoreWorkshopsViewController::onViewOtherWorkshops,
                          ui::ControlEvent::TouchUpInside);
    }
}
