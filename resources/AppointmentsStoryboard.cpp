// Storyboard "Appointments": the roots of the appointment flow (the booked appointments, in a
// scroll view, and the empty screen), the summary of a booked appointment, and a booking's screens:
// the appointment-type selection, the schedule, the attendee form and the review.
#include "resources/BookingFlowScenes.h"
#include "resources/BookingScenes.h"

#include "booking/AppointmentCells.h"
#include "booking/BookingSelectionController.h"
#include "booking/InStoreAppointmentsController.h"
#include "booking/NoBookingController.h"
#include "booking/WorkshopSummaryController.h"

#include "platform/ui/ScrollView.h"
#include "platform/ui/Storyboard.h"

namespace {

// Builds the row that makeBookedTable receives as a factory. It is made without a loader or a
// controller, so a new row can be built whenever the table needs one. The box insets 10 points
// from each side and spans y 8 to 68; the button spans 16 to 60, which leaves 8 points of box
// above and below it.
ui::TableViewCellRef makeAnotherApptCell() {
    auto cell = std::make_shared<MakeAnotherApptCell>(
        ui::Rect{0, 0, bookingscenes::kRowWidth, BookedListController::kActionRowHeight});
    auto box = std::make_shared<ui::View>(ui::Rect{10, 8, bookingscenes::kRowWidth - 20, 60});
    auto button = std::make_shared<ui::Button>(ui::Rect{20, 16, 280, 44});
    button->setTitle("Make another appointment");
    cell->contentView()->addSubview(box);
    cell->contentView()->addSubview(button);
    // The factory knows no controller and attaches no action, so these outlets are how other code
    // reaches the box and the button.
    cell->box = box;
    cell->btnMakeAnotherAppt = button;
    return cell;
}

// The cast is unchecked: this builder may be registered only with a scene whose factory makes an
// InStoreAppointmentsController.
ui::ViewRef buildAppointmentsView(ui::ViewController& controller, ui::NibLoader& loader) {
    auto& list = static_cast<InStoreAppointmentsController&>(controller);
    ui::ViewRef root = bookingscenes::makeRoot(loader);
    auto scroll = loader.make<ui::ScrollView>(root->bounds());
    scroll->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    root->addSubview(scroll);
    // The table goes inside the scroll view, so its frame is given in the scroll view's own
    // bounds. The row factory is passed on here, not called.
    scroll->addSubview(bookingscenes::makeBookedTable(list, loader, scroll->bounds(), makeAnotherApptCell));
    list.scrollView = scroll;
    bookingscenes::putCloseButton(list, &InStoreAppointmentsController::onClose);
    return root;
}

// makeEmptyScreen lays out the whole screen and returns its parts; what remains here is to store
// the subtitle outlet and connect the two actions to this controller's own methods.
ui::ViewRef buildNoAppointmentsView(ui::ViewController& controller, ui::NibLoader& loader) {
    auto& empty = static_cast<InStoreNoAppointmentsController&>(controller);
    bookingscenes::EmptyScreenParts parts = bookingscenes::makeEmptyScreen(empty, loader);
    empty.subtitle = parts.subtitle;
    parts.button->addTarget(empty.selfAs<InStoreNoAppointmentsController>(),
                            &InStoreNoAppointmentsController::onMakeAppointment, ui::ControlEvent::TouchUpInside);
    bookingscenes::putCloseButton(empty, &InStoreNoAppointmentsController::onClose);
    return parts.root;
}

// Constructed during static initialization, so the scene is registered without a call from
// elsewhere. The first function makes the controller and the second builds its view; the two must
// stay paired, because the builder casts without a check.
ui::StoryboardRegistrar appointmentsScene("Appointments", "AppointmentsController",
                                          {[](ui::NibLoader& loader) { return loader.make<InStoreAppointmentsController>(); },
                                           buildAppointmentsView,
                                           {}});

ui::StoryboardRegistrar noAppointmentsScene(
    "Appointments", "NoAppointmentsController",
    {[](ui::NibLoader& loader) { return loader.make<InStoreNoAppointmentsController>(); }, buildNoAppointmentsView, {}});

ui::StoryboardRegistrar summaryScene("Appointments", "AppointmentSummaryController",
                                     {[](ui::NibLoader& loader) { return loader.make<WorkshopSummaryController>(); },
                                      bookingscenes::buildSummaryView,
                                      {}});

// The shared builder takes the controller as a BookingSelectionController, so the class made here
// has to derive from it. The builder also picks the appointment header row.
ui::StoryboardRegistrar selectionScene("Appointments", "AppointmentSelectionController",
                                       {[](ui::NibLoader& loader) { return loader.make<AppointmentSelectionController>(); },
                                        bookingscenes::buildAppointmentSelectionView,
                                        {}});

// buildScheduleView adds its category and store labels just for a WorkshopScheduleController; for
// any other class the table starts at the top.
ui::StoryboardRegistrar scheduleScene("Appointments", "AppointmentScheduleController",
                                      {[](ui::NibLoader& loader) { return loader.make<AppointmentScheduleController>(); },
                                       bookingscenes::buildScheduleView,
                                       {}});

ui::StoryboardRegistrar registrationScene(
    "Appointments", "AppointmentRegistrationController",
    {[](ui::NibLoader& loader) { return loader.make<AppointmentRegistrationController>(); },
     bookingscenes::buildRegistrationView,
     {}});

// This class makes the shared review builder connect the check box to onToggleNotification.
ui::StoryboardRegistrar reviewScene("Appointments", "AppointmentReviewController",
                                    {[](ui::NibLoader& loader) { return loader.make<AppointmentReviewController>(); },
                                     bookingscenes::buildReviewView,
                                     {}});

}  // namespace
