// The last screen of a booking: the booking as entered, the registration sent from here, its
// outcome, and afterwards the cancellation of the registration or leaving the flow.
//
// The state lives in the button tags, as the layout starts them (0): New (submit 0, cancel 0),
// Registered (1, 1) and Failed (2, 0). Main thread. The four reply notifications are observed from
// load; only the reply to this screen's own pending request is acted on, so a late reply of an
// earlier review cannot book or cancel on this one.
#pragma once

#include "booking/BookingKind.h"
#include "booking/BookingRequester.h"
#include "booking/RegistrationData.h"

#include "instore/InStoreBackAndCloseControllers.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <utility>

class BookingReviewController : public InStoreBackController, public BookingRequester, public ui::AlertViewDelegate {
public:
    // Submit button tags.
    static constexpr long kNew = 0;
    static constexpr long kRegistered = 1;
    static constexpr long kFailed = 2;
    static constexpr const char* kFailureText = "Unable to process.";
    static constexpr const char* kCancelFailureText = "Can not cancel the workshop. Please try again later.";
    // The cancel reply's "eventStatus" of a cancelled registration.
    static constexpr const char* kCancelledStatus = "WKSP202";

    explicit BookingReviewController(const BookingKind& kind);
    const BookingKind& kind() const { return kind_; }

    // Set by the attendee form before the push.
    RegistrationDataRef registrationData;
    void setRegistrationData(RegistrationDataRef data) { registrationData = std::move(data); }

    std::weak_ptr<ui::Label> lblHeader, lblHeaderDetails, lblWorkshopTitle, lblAtendeName, lblAtendeMDN, lblEmail,
        lblDate, lblTime, lblLocation;
    std::weak_ptr<ui::Button> btnSubmit, btnCancel, btnCheckBox;
    std::weak_ptr<ui::ScrollView> scrollView;

    void viewDidLoad() override;

    // Registers (New, Failed), or asks to cancel the registration (Registered).
    void onSubmit(ui::Button& sender);
    // Leaves the flow (Registered, Failed), or asks whether to (New).
    void onCancel(ui::Button& sender);
    void doCancel();
    // The confirmation's "OK": cancels the registration when there is one, else leaves the flow.
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alertView, long buttonIndex) override;

    // Outcomes (object: the reply's "response", or absent).
    void requestSucccess(const fnd::Value& object);
    void requestFailed(const fnd::Value& object);
    void cancelSucccess(const fnd::Value& object);
    void cancelFailed(const fnd::Value& object);
    void showCancelFailure();

private:
    long submitState() const;
    void scrollToTop();

    const BookingKind& kind_;
};

// Storyboard "InStoreWorkshops", identifier "WorkshopReviewController". Its check box is drawn only.
class WorkshopReviewController : public BookingReviewController {
public:
    WorkshopReviewController() : BookingReviewController(BookingKind::workshops()) {}
};

// Storyboard "Appointments", identifier "AppointmentReviewController".
class AppointmentReviewController : public BookingReviewController {
public:
    static constexpr const char* kCheckImage = "Icon-Check-Red-16.png";

    AppointmentReviewController() : BookingReviewController(BookingKind::appointments()) {}

    // The SMS check box: a tap ticks or clears it (tag 1 or 0). The request does not send it.
    void onToggleNotification(ui::Button& sender);
};
