#include "platform/render/Painter.h"

#include "platform/render/ViewPainter.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ScreenMetrics.h"

#include "platform/device/Screen.h"
#include "platform/foundation/Files.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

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

// A canvas of w x h points at the scale, drawn into the pixel buffer the picture keeps; never larger
// than the screen.
struct Canvas {
    Canvas(ui::Size size, double scale) : scale(scale) {
        const ui::Size screen = screenSize();
        const double w = std::clamp(size.width, 0.0, screen.width), h = std::clamp(size.height, 0.0, screen.height);
        width = static_cast<int>(std::ceil(w * scale));
        height = static_cast<int>(std::ceil(h * scale));
        if (width <= 0 || height <= 0) return;
        pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
        surface = cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_ARGB32, width, height, width * 4);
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

    // The picture: cairo's premultiplied native-endian pixels turned, in place, into straight RGBA
    // rows. Opaque and clear pixels, nearly all of a screen, only move their bytes; the rest divide
    // by their alpha through a table.
    ui::ImageRef image() {
        if (!ok()) return nullptr;
        cairo_surface_flush(surface);
        static const std::array<std::uint32_t, 256> kReciprocal = [] {
            std::array<std::uint32_t, 256> t{};
            for (unsigned a = 1; a < 256; ++a) t[a] = (255u << 16) / a + 1;
            return t;
        }();
        std::uint8_t* data = pixels.data();
        const std::size_t count = static_cast<std::size_t>(width) * height;
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t p;
            std::memcpy(&p, data + 4 * i, 4);
            const std::uint32_t a = p >> 24;
            std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (a != 255 && a != 0) {
                const std::uint32_t k = kReciprocal[a];
                r = std::min<std::uint32_t>(255, (r * k) >> 16);
                g = std::min<std::uint32_t>(255, (g * k) >> 16);
                b = std::min<std::uint32_t>(255, (b * k) >> 16);
            }
            const std::uint32_t straight = r | (g << 8) | (b << 16) | (a << 24);   // R, G, B, A in memory
            std::memcpy(data + 4 * i, &straight, 4);
        }
        cairo_destroy(cr);
        cr = nullptr;
        cairo_surface_destroy(surface);
        surface = nullptr;
        return std::make_shared<ui::Image>(width, height, scale, std::move(pixels));
    }

    double scale;
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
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
