#include "platform/render/Painter.h"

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
    if (!(scale > 0)) scale = dev::Screen::mainScreen().scale();
    if (!std::isfinite(scale)) scale = 2;
    return std::clamp(scale, kMinScale, kMaxScale);
}

// The screen's size in points, which bounds every picture.
ui::Size screenSize() {
    const ui::Rect s = ui::screenBounds();
    return {std::max(0.0, s.width()), std::max(0.0, s.height())};
}

// Straight RGBA rows out of cairo's premultiplied native-endian pixels.
ui::ImageRef toImage(cairo_surface_t* surface, double scale) {
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        std::uint8_t* out = rgba.data() + static_cast<std::size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = row[x];
            const unsigned a = p >> 24;
            unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (a != 0 && a != 255) {
                r = (r * 255 + a / 2) / a;
                g = (g * 255 + a / 2) / a;
                b = (b * 255 + a / 2) / a;
            }
            out[4 * x] = static_cast<std::uint8_t>(std::min(r, 255u));
            out[4 * x + 1] = static_cast<std::uint8_t>(std::min(g, 255u));
            out[4 * x + 2] = static_cast<std::uint8_t>(std::min(b, 255u));
            out[4 * x + 3] = static_cast<std::uint8_t>(a);
        }
    }
    return std::make_shared<ui::Image>(w, h, scale, std::move(rgba));
}

// A canvas of w x h points at the scale; the surface never exceeds the screen's pixels.
struct Canvas {
    Canvas(ui::Size size, double scale) : scale(scale) {
        const ui::Size screen = screenSize();
        const double w = std::clamp(size.width, 0.0, screen.width), h = std::clamp(size.height, 0.0, screen.height);
        const int pw = static_cast<int>(std::ceil(w * scale)), ph = static_cast<int>(std::ceil(h * scale));
        if (pw <= 0 || ph <= 0) return;
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return;
        cr = cairo_create(surface);
        cairo_scale(cr, scale, scale);
    }
    ~Canvas() {
        if (cr) cairo_destroy(cr);
        if (surface) cairo_surface_destroy(surface);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    bool ok() const { return cr && cairo_status(cr) == CAIRO_STATUS_SUCCESS; }
    ui::ImageRef image() const { return ok() ? toImage(surface, scale) : nullptr; }

    double scale;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
};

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
    // The phone's wallpaper behind windows that leave parts of the screen uncovered.
    cairo_set_source_rgb(canvas.cr, 0, 0, 0);
    cairo_paint(canvas.cr);
    for (const auto& window : ui::Window::visibleWindows()) paintWindowInto(canvas.cr, *window, scale);
    Painter chrome(canvas.cr, scale);
    if (ui::Keyboard::shared().isVisible()) chrome.paintKeyboard(ui::Keyboard::shared().frame());
    if (ui::statusBarHeight() > 0) chrome.paintStatusBar({0, 0, screenSize().width, ui::statusBarHeight()});
    return canvas.image();
}

ui::ImageRef drawWindow(const ui::Window& window, double scale) {
    scale = pictureScale(scale);
    Canvas canvas(screenSize(), scale);
    if (!canvas.ok()) return nullptr;
    paintWindowInto(canvas.cr, window, scale);
    return canvas.image();
}

ui::ImageRef drawView(const ui::View& view, double scale) {
    scale = pictureScale(scale);
    const ui::Rect b = view.bounds().standardized();
    if (!std::isfinite(b.width()) || !std::isfinite(b.height())) return nullptr;
    Canvas canvas(b.size, scale);
    if (!canvas.ok()) return nullptr;
    Painter painter(canvas.cr, scale);
    painter.paintViewAtOrigin(view);
    return canvas.image();
}

bool writePNG(const ui::Image& picture, const std::string& path) {
    const fnd::Bytes png = picture.pngRepresentation();
    if (png.empty()) return false;
    return fnd::files::writeAtomically(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

}  // namespace render
