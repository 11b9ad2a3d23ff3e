// What the UI layer reads from the simulated device: the main screen's bounds, the idiom and the
// status bar. Kept in one place so the device layer is the only source.
#pragma once

#include "platform/ui/Geometry.h"

namespace ui {

Rect screenBounds();
bool isPadIdiom();
// The status bar's height while it shows (0 while hidden).
double statusBarHeight();

}  // namespace ui
