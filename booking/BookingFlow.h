// What every screen of a booking flow shares: the look of its frames and buttons, and leaving the
// flow, which removes all its screens at once. Main thread.
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace booking {

// The grey of the frames around rows and of a disabled button.
ui::ColorRef frameGrey();
// A border of width 1 in that grey.
void setGreyFrame(ui::View& view);
// The red of an enabled button and of a field or warning that needs fixing.
ui::ColorRef actionRed();

// The controller that presented the booking flow dismisses it, animated.
void closeFlow(ui::ViewController& screen);

}  // namespace booking
