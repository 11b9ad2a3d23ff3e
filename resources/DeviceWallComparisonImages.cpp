// The bundle images of the full comparison and the filter screen: the operating-system icons, the
// two gauge shapes with their grey outlines, and the accordion's arrows.
#include "platform/ui/Image.h"

namespace {

struct DeviceWallComparisonImages {
    DeviceWallComparisonImages() {
        for (const char* icon : {"Icon-OS-Windows", "Icon-OS-Blackberry", "Icon-OS-Android", "Icon-OS-Apple"}) {
            ui::Image::registerNamed(icon, ui::Size{90, 90});
        }
        ui::Image::registerNamed("memoryCardMask", ui::Size{82, 70});
        ui::Image::registerNamed("memoryCardGrey", ui::Size{82, 70});
        ui::Image::registerNamed("batteryFillMask", ui::Size{70, 120});
        ui::Image::registerNamed("batteryGrey", ui::Size{70, 120});
        ui::Image::registerNamed("Header-Icon-Arrow-Up-Grey-16-Normal", ui::Size{16, 16});
        ui::Image::registerNamed("Header-Icon-Arrow-Down-Grey-16-Normal", ui::Size{16, 16});
    }
};

const DeviceWallComparisonImages registered;

}  // namespace
