/*
 * Stores nothing itself: size and scale are read from the device facts on each call and written
 * back through Device::update().
 */
#include "platform/device/Screen.h"

#include "platform/device/Device.h"

namespace dev {

Screen& Screen::mainScreen() {
    static Screen screen;
    return screen;
}

Rect Screen::bounds() const {
    // Taken once, so width and height come from the same set of facts.
    DeviceFacts f = Device::facts();
    return Rect{0, 0, f.screenWidth, f.screenHeight};
}

double Screen::scale() const { return Device::facts().screenScale; }

void Screen::setSize(double width, double height) {
    Device::update([&](DeviceFacts& f) {
        f.screenWidth = width;
        f.screenHeight = height;
    });
}

void Screen::setScale(double scale) {
    Device::update([&](DeviceFacts& f) { f.screenScale = scale; });
}

void Screen::usePreset(ScreenPreset preset) {
    struct Spec { double w, h, scale; };
    // Same values as Phone47; they stay in force for a value outside the enum.
    Spec s{375, 667, 2};
    switch (preset) {
    case ScreenPreset::Phone35: s = {320, 480, 2}; break;
    case ScreenPreset::Phone4: s = {320, 568, 2}; break;
    case ScreenPreset::Phone47: s = {375, 667, 2}; break;
    case ScreenPreset::Phone55: s = {414, 736, 3}; break;
    case ScreenPreset::Tablet: s = {768, 1024, 2}; break;
    }
    // Size and scale go in together, so Phone55 sets 414 x 736 and scale 3 in one update.
    Device::update([&](DeviceFacts& f) {
        f.screenWidth = s.w;
        f.screenHeight = s.h;
        f.screenScale = s.scale;
    });
}

}  // namespace dev
