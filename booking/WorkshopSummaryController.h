// One booked workshop or appointment, read-only: what, when, where and for whom, as the booked
// list's item and the visit's customer record give them. Pushed by a booked list; it sends and
// observes nothing. Storyboard "InStoreWorkshops" identifier "WorkshopSummaryController", and
// "Appointments" identifier "AppointmentSummaryController". Main thread.
#pragma once

#include "booking/RegistrationData.h"

#include "instore/InStoreBackAndCloseControllers.h"

#include "platform/ui/Label.h"

#include <memory>
#include <string>
#include <utility>

class WorkshopSummaryController : public InStoreBackController {
public:
    RegistrationDataRef registrationData;
    void setRegistrationData(RegistrationDataRef data) { registrationData = std::move(data); }

    std::weak_ptr<ui::Label> lblTitle, lblDate, lblTime, lblLocation, lblAtendee, lblMdn, lblEmail;

    void viewDidLoad() override;
};
