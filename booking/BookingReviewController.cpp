/*
 * Shows the finished booking, registers it and, once registered, can cancel it. The tag of the
 * submit button holds the state (new, registered or failed), and both buttons and the alert
 * handler read it to choose between sending a request and closing the flow. Requests go out with a
 * token, and their replies come back as notifications to the four handlers, which remove the
 * overlay, scroll up and then update the screen or show an alert.
 */
#include "booking/BookingReviewController.h"

#include "booking/BookingFlow.h"
#include "booking/BookingTexts.h"
#include "booking/WebRequestHandler.h"

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"

#include "platform/foundation/Format.h"

#include <vector>

namespace {

void show(const std::weak_ptr<ui::Label>& outlet, const std::string& text) {
    if (auto label = outlet.lock()) label->setText(text);
}

}  // namespace

BookingReviewController::BookingReviewController(const BookingKind& kind) : BookingRequester(this), kind_(kind) {}

void BookingReviewController::viewDidLoad() {
    InStoreBackController::viewDidLoad();
    if (registrationData) {
        using booking::displayText;
        const RegistrationData& r = *registrationData;
        show(lblWorkshopTitle, displayText(r.name));
        show(lblAtendeName, fnd::format("%@ %@", displayText(r.firstName), displayText(r.lastName)));
        show(lblAtendeMDN, displayText(r.mdn));
        show(lblEmail, displayText(r.email));
        show(lblDate, displayText(r.date));
        show(lblTime, fnd::format("%@ - %@", displayText(r.startTime), displayText(r.endTime)));
        show(lblLocation, displayText(r.location));
    }
    // Registered at load, before a button can send anything. The four share one pending token, so
    // the first matching reply ends the request, whether it reports success or failure.
    observeReply(kind_.registrationSuccessNotification, &BookingReviewController::requestSucccess);
    observeReply(kind_.registrationFailureNotification, &BookingReviewController::requestFailed);
    observeReply(kind_.cancelSuccessNotification, &BookingReviewController::cancelSucccess);
    observeReply(kind_.cancelFailureNotification, &BookingReviewController::cancelFailed);
    if (auto box = btnCheckBox.lock()) booking::setGreyFrame(*box);
}

long BookingReviewController::submitState() const {
    auto button = btnSubmit.lock();
    // Without the button the booking counts as new, so a confirmed cancel just closes the flow.
    return button ? button->tag() : kNew;
}

void BookingReviewController::scrollToTop() {
    if (auto scroll = scrollView.lock()) scroll->setContentOffset({0, 0}, true);
}

void BookingReviewController::onSubmit(ui::Button&) {
    // The same button registers first and cancels later. After a failure the state is not
    // kRegistered, so another tap sends the registration again.
    if (submitState() == kRegistered) {
        doCancel();
        return;
    }
    // The overlay and the token are both in place before registerItem runs, so even a reply posted
    // during that call would be matched and would remove the overlay.
    startIndicator();
    (void)WebRequestHandler::getManager().registerItem(registrationData, kind_.registerCommand, newRequestToken());
}

void BookingReviewController::onCancel(ui::Button&) {
    auto cancel = btnCancel.lock();
    // Tag 1 marks the button as "Done", which leaves and keeps the booking. After a failed
    // registration there is nothing to cancel, so the flow closes without asking.
    if ((cancel && cancel->tag() == 1) || submitState() == kFailed) {
        booking::closeFlow(*this);
        return;
    }
    doCancel();
}

void BookingReviewController::doCancel() {
    auto confirmation = std::make_shared<ui::AlertView>("Cancel Booking", "Are you sure you want to cancel this booking?",
                                                        selfAs<ui::AlertViewDelegate>(), "Cancel",
                                                        std::vector<std::string>{"OK"});
    confirmation->show();
}

void BookingReviewController::alertViewDidDismissWithButtonIndex(ui::AlertView& alertView, long buttonIndex) {
    // The failure alert's one button, and the confirmation's "Cancel", change nothing.
    if (&alertView == alert.get() || buttonIndex == alertView.cancelButtonIndex()) return;
    // The confirmation serves both buttons. An unregistered booking needs no request and just
    // closes; a registered one is cancelled by request, and the flow stays open until the reply.
    if (submitState() != kRegistered) {
        booking::closeFlow(*this);
        return;
    }
    startIndicator();
    (void)WebRequestHandler::getManager().cancelItem(registrationData, kind_.cancelCommand, newRequestToken());
}

void BookingReviewController::requestSucccess(const fnd::Value& object) {
    logOutcome("Success");
    stopIndicator();
    scrollToTop();
    // Kept in the shared record, which is the one cancelItem is given later.
    if (registrationData) registrationData->setRegistrationId(object["registrantID"]);
    // Components run from 0 to 1: 89.0 / 255 is about 0.35. The decimal point matters, as
    // whole-number division would give 0.
    const ui::ColorRef green = ui::Color::colorWithRed(89.0 / 255, 167.0 / 255, 95.0 / 255, 1);
    if (auto label = lblHeader.lock()) {
        label->setText("Congratulations");
        label->setTextColor(green);
    }
    if (auto label = lblHeaderDetails.lock()) {
        label->setText(kind_.enrolledText);
        label->setTextColor(green);
    }
    if (auto button = btnSubmit.lock()) {
        button->setTitle("Cancel Enrollment");
        // From here on this button asks to cancel, and a confirmed alert sends the cancel request.
        button->setTag(kRegistered);
    }
    if (auto button = btnCancel.lock()) {
        button->setTitle("Done");
        button->setTag(1);
    }
}

void BookingReviewController::requestFailed(const fnd::Value& object) {
    logOutcome("Failed");
    stopIndicator();
    scrollToTop();
    // Lets Cancel close at once.
    if (auto button = btnSubmit.lock()) button->setTag(kFailed);
    std::string message = booking::displayText(object["statusmessage"]);
    // Keeps the alert from showing blank when the reply brings no text.
    if (message.empty()) message = kFailureText;
    showFailure(message, selfAs<ui::AlertViewDelegate>());
}

void BookingReviewController::cancelSucccess(const fnd::Value& object) {
    logOutcome("Cancell Success");
    stopIndicator();
    scrollToTop();
    const fnd::Value status = object["eventStatus"];
    // A success notification is not enough: the status must be exactly this string, case included.
    // Otherwise the screen stays registered and the user can try again.
    if (status.isString() && status.str() == kCancelledStatus) booking::closeFlow(*this);
    else showCancelFailure();
}

void BookingReviewController::cancelFailed(const fnd::Value&) {
    logOutcome("Cancel Failed");
    stopIndicator();
    scrollToTop();
    showCancelFailure();
}

void BookingReviewController::showCancelFailure() {
    // Has no delegate, so dismissing it does not reach the handler above, which would read the
    // registered state.
    std::make_shared<ui::AlertView>("Cancel Booking", kCancelFailureText, nullptr, "OK")->show();
}

void AppointmentReviewController::onToggleNotification(ui::Button& sender) {
    // The tag is the check mark's state: 1 turns to 0 and drops the image, anything else turns to
    // 1 and shows it.
    const bool checked = sender.tag() != 1;
    sender.setTag(checked ? 1 : 0);
    sender.setImage(checked ? ui::Image::named(kCheckImage) : nullptr);
}
