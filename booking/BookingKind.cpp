#include "booking/BookingKind.h"

#include "booking/WebRequestHandler.h"

const BookingKind& BookingKind::workshops() {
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
                                  nullptr};
    return kind;
}

const BookingKind& BookingKind::appointments() {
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
                                  "Appointments"};
    return kind;
}
