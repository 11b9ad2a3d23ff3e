// One booked workshop or appointment, read-only: what, when, where and for whom, as the booked
// list's item and the visit's customer record give them. Pushed by a booked list; it sends and
// observes nothing. Storyboard "InStoreWorkshops" identifier "WorkshopSummaryController", and
// "Appointments" identifier "AppointmentSummaryController". Main thread.
#pragma once

#include "booking/RegistrationData.h"

#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <utility>

class WorkshopSummaryController : public ui::ViewController {
public:
    RegistrationDataRef registrationData;
    void setRegistrationData(RegistrationDataRef data) { registrationData = std::move(data); }
    std::string displayTitle;
    void setDisplayTitle(std::string title) { displayTitle = std::move(title); }

    std::weak_ptr<ui::Label> lblTitle, lblDate, lblTime, lblLocation, lblAtendee, lblMdn, lblEmail;

    void viewDidLoad() override;
};
