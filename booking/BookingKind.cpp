/*
 * Fills one constant table for each kind of booking and opens scenes from that kind's storyboard.
 * The screens read commands, notification names, identifiers and texts from the table they were
 * given, so the same controller code serves both flows. Each table is built at the first call of
 * its function and shared by all later callers.
 */
#include "booking/BookingKind.h"

#include "booking/WebRequestHandler.h"

#include "platform/ui/Storyboard.h"

const BookingKind& BookingKind::workshops() {
    // The values are matched to the members by position, in the order BookingKind declares them.
    // Nearly all are plain strings, so two swapped entries still compile and show up as a wrong
    // scene, command or text. A new member needs its value at the same place in both tables.
    static const BookingKind kind{"InStoreWorkshops",
                                  "getScheduledWorkshops",
                                  WebRequestHandler::kWorkshopSuccess,
                                  WebRequestHandler::kWorkshopFailed,
                                  "WorkshopCheckedCell",
                                  "WorkshopInProgressCell",
                                  "WorkshopViewOtherCell",
                                  "WorkshopSelectionController",
                                  "WorkshopSummaryController",
                                  "No scheduled workshops found for this store.",
                                  "No scheduled appointments found for this store.",
                                  nullptr,
                                  WebRequestHandler::kWorkshopListSuccess,
                                  WebRequestHandler::kWorkshopListFailed,
                                  "WorkshopScheduleController",
                                  "WorkshopRegistrationController",
                                  "WorkshopReviewController",
                                  "registerWorkshop",
                                  "cancelWorkshop",
                                  WebRequestHandler::kWorkshopRegistrationSuccess,
                                  WebRequestHandler::kWorkshopRegistrationFailed,
                                  WebRequestHandler::kWorkshopCancelSuccess,
                                  WebRequestHandler::kWorkshopCancelFailed,
                                  "You have been succeesfully enrolled in the following workshop."};
    // A static object, so the reference stays valid for the controllers that keep it as a member.
    return kind;
}

const BookingKind& BookingKind::appointments() {
    // Same order as the workshops' table. The summary title is set here, while the workshops pass
    // null there and so get the booked list's own title.
    static const BookingKind kind{"Appointments",
                                  "getScheduledApointments",
                                  WebRequestHandler::kApointmentSuccess,
                                  WebRequestHandler::kApointmentFailed,
                                  "ApptCheckedCell",
                                  "ApptProgressCell",
                                  "MakeAnotherApptCell",
                                  "AppointmentSelectionController",
                                  "AppointmentSummaryController",
                                  "No scheduled appointments found for this store.",
                                  "No scheduled appointments found for this store.",
                                  "Appointments",
                                  WebRequestHandler::kApointmentListSuccess,
                                  WebRequestHandler::kApointmentListFailed,
                                  "AppointmentScheduleController",
                                  "AppointmentRegistrationController",
                                  "AppointmentReviewController",
                                  "registerApointment",
                                  "cancelApointment",
                                  WebRequestHandler::kApointmentRegistrationSuccess,
                                  WebRequestHandler::kApointmentRegistrationFailed,
                                  WebRequestHandler::kApointmentCancelSuccess,
                                  WebRequestHandler::kApointmentCancelFailed,
                                  "You have been succeesfully enrolled in the following appointment."};
    return kind;
}

// The identifier is looked up in this kind's storyboard alone, so it should come from the same
// table. It must not be a null pointer, because the call turns it into a std::string. Callers cast
// the result to the screen they expect and test it, which covers a null scene and one of another
// class alike.
ui::ViewControllerRef BookingKind::instantiate(const std::string& identifier) const {
    auto scenes = ui::Storyboard::storyboardWithName(storyboard);
    return scenes ? scenes->instantiateViewControllerWithIdentifier(identifier) : nullptr;
}
