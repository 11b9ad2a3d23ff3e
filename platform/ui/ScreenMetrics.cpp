/*
 * Reads the device layer anew on each call and caches nothing, so a change there shows in the next
 * call's result.
 */
#include "platform/ui/ScreenMetrics.h"

#include "platform/device/Application.h"
#include "platform/device/Device.h"
#include "platform/device/Screen.h"

namespace ui {

Rect screenBounds() {
    dev::Rect r = dev::Screen::mainScreen().bounds();
    return {r.x, r.y, r.width, r.height};
}

bool isPadIdiom() { return dev::Device::userInterfaceIdiom() == dev::UserInterfaceIdiom::Pad; }

double statusBarHeight() { return dev::Application::sharedApplication().statusBarFrame().height; }

}  // namespace ui
