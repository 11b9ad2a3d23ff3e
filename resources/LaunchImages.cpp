// The launch images of the bundle, as placeholders of their screens' sizes.
#include "platform/ui/Image.h"

namespace {

struct LaunchImages {
    LaunchImages() {
        ui::Image::registerNamed("Default.png", ui::Size{320, 480});
        ui::Image::registerNamed("Default-568h.png", ui::Size{320, 568});
        ui::Image::registerNamed("Default-667h.png", ui::Size{375, 667});
        ui::Image::registerNamed("Default-736h.png", ui::Size{414, 736});
        ui::Image::registerNamed("Default-Landscape7~ipad.png", ui::Size{1024, 768});
        ui::Image::registerNamed("splash_landscape.png", ui::Size{480, 320});
    }
};

const LaunchImages registered;

}  // namespace
