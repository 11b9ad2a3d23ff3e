/*
 * Turns windows or a single view into an image: each draw function settles the scale, makes a
 * canvas, checks that it is usable, lets a Painter walk the tree on the canvas's cairo context and
 * returns the canvas's image. A canvas that is not ok gives a null image. The scale is settled
 * first because the canvas and the painter must be given the same value.
 */
#include "platform/render/Painter.h"

#include "platform/render/Canvas.h"
#include "platform/render/ViewPainter.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ScreenMetrics.h"

#include "platform/device/Screen.h"
#include "platform/foundation/Files.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

// The pixel scales a picture is drawn at; the screen's own is 2 or 3.
constexpr double kMinScale = 1, kMaxScale = 4;

double pictureScale(double scale) {
    // The negated test also catches NaN, so zero, negative and NaN all mean the screen's own
    // scale; an infinite one becomes 2. After the clamp, 0.5 gives 1 and 8 gives 4.
    if (!(scale > 0)) scale = dev::Screen::mainScreen().scale();
    if (!std::isfinite(scale)) scale = 2;
    return std::clamp(scale, kMinScale, kMaxScale);
}

// The screen's size in points, which bounds every picture.
ui::Size screenSize() {
    const ui::Rect s = ui::screenBounds();
    return {std::max(0.0, s.width()), std::max(0.0, s.height())};
}

// A canvas of the size at the scale, never larger than the screen.
Canvas screenCanvas(ui::Size size, double scale) {
    const ui::Size screen = screenSize();
    return Canvas({std::clamp(size.width, 0.0, screen.width), std::clamp(size.height, 0.0, screen.height)}, scale);
}

// The window's place on the screen, then its tree.
void paintWindowInto(cairo_t* cr, const ui::Window& window, double scale) {
    Painter painter(cr, scale);
    painter.paintView(window);
}

}  // namespace

ui::ImageRef drawScreen(double scale) {
    scale = pictureScale(scale);
    Canvas canvas(screenSize(), scale);
    if (!canvas.ok()) return nullptr;
    for (const auto& window : ui::Window::visibleWindows()) paintWindowInto(canvas.context(), *window, scale);
    // Painted after the windows so that the keyboard and the status bar lie over them.
    Painter chrome(canvas.context(), scale);
    if (ui::Keyboard::shared().isVisible()) chrome.paintKeyboard(ui::Keyboard::shared().frame());
    if (ui::statusBarHeight() > 0) chrome.paintStatusBar({0, 0, screenSize().width, ui::statusBarHeight()});
    return canvas.image();
}

ui::ImageRef drawWindow(const ui::Window& window, double scale) {
    scale = pictureScale(scale);
    Canvas canvas(screenSize(), scale);
    if (!canvas.ok()) return nullptr;
    paintWindowInto(canvas.context(), window, scale);
    return canvas.image();
}

ui::ImageRef drawView(const ui::View& view, double scale) {
    scale = pictureScale(scale);
    const ui::Rect b = view.bounds().standardized();
    // std::clamp would let a NaN through to the canvas size, so a size that is not finite ends
    // here.
    if (!std::isfinite(b.width()) || !std::isfinite(b.height())) return nullptr;
    Canvas canvas = screenCanvas(b.size, scale);
    if (!canvas.ok()) return nullptr;
    Painter painter(canvas.context(), scale);
    painter.paintViewAtOrigin(view);
    return canvas.image();
}

bool writePNG(const ui::Image& picture, const std::string& path) {
    const fnd::Bytes png = picture.pngRepresentation();
    // An empty encoding leaves whatever is at the path untouched.
    if (png.empty()) return false;
    return fnd::files::writeAtomically(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

}  // namespace render
