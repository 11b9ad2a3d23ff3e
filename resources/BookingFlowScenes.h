// The screens of a booking after its root, shared by the two booking storyboards ("InStoreWorkshops"
// and "Appointments"): the offer selection with its rows, the workshop details, the slot schedule,
// the attendee form and the review. Each builder makes the screen's view tree at the design width,
// connects the outlets and wires the actions.
#pragma once

#include "booking/BookingRegistrationController.h"
#include "booking/BookingReviewController.h"
#include "booking/BookingScheduleController.h"
#include "booking/BookingSelectionController.h"
#include "booking/WorkshopDetailsController.h"

#include "platform/ui/Nib.h"
#include "platform/ui/View.h"

namespace bookingscenes {

// The list with its heading; the header prototype is the kind's.
ui::ViewRef buildWorkshopSelectionView(ui::ViewController& controller, ui::NibLoader& loader);
ui::ViewRef buildAppointmentSelectionView(ui::ViewController& controller, ui::NibLoader& loader);
ui::ViewRef buildDetailsView(ui::ViewController& controller, ui::NibLoader& loader);
// The workshop schedule has the category and store headings above its list.
ui::ViewRef buildScheduleView(ui::ViewController& controller, ui::NibLoader& loader);
ui::ViewRef buildRegistrationView(ui::ViewController& controller, ui::NibLoader& loader);
// The appointment review's check box toggles; the workshop's is drawn only.
ui::ViewRef buildReviewView(ui::ViewController& controller, ui::NibLoader& loader);

}  // namespace bookingscenes
