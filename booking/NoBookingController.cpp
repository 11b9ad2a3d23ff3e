/*
 * Fills the empty screen's labels and button once, at load, so texts set on the controller later
 * do not reach them.
 */
#include "booking/NoBookingController.h"

void NoBookingController::viewDidLoad() {
    BookingRootController::viewDidLoad();
    if (auto label = displayTitle.lock()) label->setText(titleText);
    if (auto label = subtitleLabel()) label->setText(subtitleText);
    setTitle(titleText);
    if (auto button = btnAttend.lock()) {
        if (btnLevel) button->setTitle(*btnLevel);
        else button->setHidden(true);
    }
}
