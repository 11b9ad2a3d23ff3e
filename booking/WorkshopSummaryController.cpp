/*
 * Copies one booking's values into the labels once, when the view loads; show skips an outlet
 * whose label is gone.
 */
#include "booking/WorkshopSummaryController.h"

#include "booking/BookingTexts.h"

namespace {

void show(const std::weak_ptr<ui::Label>& outlet, const std::string& text) {
    if (auto label = outlet.lock()) label->setText(text);
}

}  // namespace

void WorkshopSummaryController::viewDidLoad() {
    InStoreBackController::viewDidLoad();
    // Checked after the base class has loaded, so without a record the screen still opens and its
    // labels keep what they had.
    if (!registrationData) return;
    const RegistrationData& r = *registrationData;
    using booking::displayText;
    show(lblTitle, displayText(r.name));
    show(lblDate, displayText(r.date));
    show(lblTime, booking::joinedText({displayText(r.startTime), displayText(r.endTime)}, " - "));
    show(lblLocation, displayText(r.location));
    show(lblAtendee, booking::joinedText({displayText(r.firstName), displayText(r.lastName)}, " "));
    show(lblMdn, displayText(r.mdn));
    show(lblEmail, displayText(r.email));
}
