/*
 * Holds no state: the colours come from fixed components, and closing a flow does nothing on a
 * screen that has no presenter.
 */
#include "booking/BookingFlow.h"

namespace booking {

ui::ColorRef frameGrey() { return ui::Color::colorWithRed(0.714, 0.714, 0.714, 1); }

void setGreyFrame(ui::View& view) {
    view.layer()->setBorderColor(frameGrey());
    view.layer()->setBorderWidth(1);
}

ui::ColorRef actionRed() { return ui::Color::colorWithRed(1, 0, 0, 1); }

void closeFlow(ui::ViewController& screen) {
    if (auto presenter = screen.presentingViewController()) presenter->dismissViewControllerAnimated(true);
}

}  // namespace booking
