// The attendee form of a booking: first name, last name and e-mail address, prefilled from the
// visit's customer. Review checks the address, completes the booking with the attendee and pushes
// the review; Cancel offers to leave the booking flow. The form sends nothing. Main thread.
#pragma once

#include "booking/BookingKind.h"
#include "booking/RegistrationData.h"

#include "instore/InStoreBackAndCloseControllers.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

#include <memory>
#include <string>
#include <utility>

class BookingRegistrationController : public InStoreBackController,
                                      public ui::TextFieldDelegate,
                                      public ui::AlertViewDelegate {
public:
    static constexpr const char* kEmailPattern = ".+@([A-Za-z0-9-]+\\.)+[A-Za-z]{2}[A-Za-z]*";
    static constexpr const char* kFillText = "Please fill all the Fields";
    static constexpr const char* kInvalidEmailText = "Please provide a valid email address";
    static constexpr const char* kErrorImage = "Input-Text-Icon-30-Error";

    explicit BookingRegistrationController(const BookingKind& kind) : kind_(kind) {}
    const BookingKind& kind() const { return kind_; }

    std::weak_ptr<ui::TextField> firstName, lastName, email;
    std::weak_ptr<ui::Label> warning;
    std::weak_ptr<ui::Button> btnReview;

    // Set by the schedule screen before the push: the booking with its slot and offer.
    RegistrationDataRef registrationData;
    void setRegistrationData(RegistrationDataRef data) { registrationData = std::move(data); }

    void viewDidLoad() override;

    // After every edit of a field: Review is enabled (red) while the first name and the e-mail
    // address are both filled in, else disabled (grey).
    void onChangedText(ui::TextField& sender);
    bool textFieldShouldBeginEditing(ui::TextField&) override { return true; }
    bool textFieldShouldReturn(ui::TextField& textField) override;

    // The whole text is an address: something, an at sign, then labels each followed by a dot and
    // at least two letters.
    static bool checkValidEmail(const std::string& text);
    // Invalid: a red border and the error icon at the field's right; valid: neither.
    void validateVisual(ui::TextField& textField, bool isValid);

    void onReview(ui::Button& sender);
    void onCancel(ui::Button& sender);
    // The cancel confirmation: "OK" leaves the booking flow.
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alertView, long buttonIndex) override;

private:
    const BookingKind& kind_;
};

// Storyboard "InStoreWorkshops", identifier "WorkshopRegistrationController".
class WorkshopRegistrationController : public BookingRegistrationController {
public:
    WorkshopRegistrationController() : BookingRegistrationController(BookingKind::workshops()) {}
};

// Storyboard "Appointments", identifier "AppointmentRegistrationController".
class AppointmentRegistrationController : public BookingRegistrationController {
public:
    AppointmentRegistrationController() : BookingRegistrationController(BookingKind::appointments()) {}
};
