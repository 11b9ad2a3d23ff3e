// The launch images of the bundle at their screens' sizes (the carrier's red with its ring mark
// above the spinner's place), and the splash screen's spinner.
#include "resources/BundleArt.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace bundleart;

constexpr double kPi = 3.14159265358979323846;

// At one pixel a point: a screen-sized picture drawn at every launch stays cheap, and a gradient
// with one large mark loses nothing by it.
ui::ImageRef launchImage(double width, double height) {
    Canvas canvas(width, height, 1);
    canvas.fillAll({{0, 0}, {0, height}, {{0, kRed}, {1, {0.74, 0.06, 0.09, 1}}}});
    // The mark sits above the splash spinner, whose top is 190 points down on every screen.
    const double radius = std::min(48.0, std::min(width, height) * 0.15), cy = 190 - 24 - radius;
    Path mark;
    mark.ring(width / 2, cy, radius, radius * 0.62);
    canvas.fill(mark, kWhite);
    return canvas.image();
}

// Twelve spokes, brighter round the turn.
ui::ImageRef splashSpinner() {
    Canvas canvas(40, 40);
    for (int spoke = 0; spoke < 12; ++spoke) {
        const double a = -kPi / 2 + spoke * kPi / 6, c = std::cos(a), s = std::sin(a);
        Path path;
        path.stroke({{20 + 9 * c, 20 + 9 * s}, {20 + 16 * c, 20 + 16 * s}}, 3.2);
        canvas.fill(path, withAlpha(kWhite, 0.25 + 0.75 * spoke / 11));
    }
    return canvas.image();
}

struct LaunchImages {
    LaunchImages() {
        struct Launch {
            const char* name;
            double width, height;
        };
        for (Launch launch : {Launch{"Default.png", 320, 480}, Launch{"Default-568h.png", 320, 568},
                              Launch{"Default-667h.png", 375, 667}, Launch{"Default-736h.png", 414, 736},
                              Launch{"Default-Landscape7~ipad.png", 1024, 768}, Launch{"splash_landscape.png", 480, 320}})
            registerDrawn({launch.name}, [launch] { return launchImage(launch.width, launch.height); });
        registerDrawn({"splash_spinner.png"}, splashSpinner);
    }
};

const LaunchImages registered;

}  // namespace
