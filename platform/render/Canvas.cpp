/*
 * Lets cairo draw into a zeroed pixel buffer that the canvas owns, then hands that same buffer
 * over as an image without copying it. The constructor gives up early on an unusable size or a
 * failed surface and leaves the context null, which ok() reports. image() ends the drawing, so
 * ok() is false afterwards and a second call gives null.
 */
#include "platform/render/Canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace render {

Canvas::Canvas(ui::Size size, double scale) : scale_(scale) {
    // The negated comparisons also turn away NaN, which would pass a plain "<= 0" test.
    if (!(size.width > 0) || !(size.height > 0) || !std::isfinite(size.width * scale) || !std::isfinite(size.height * scale))
        return;
    // Rounding up keeps a partly covered last pixel: 10.2 points at scale 2 are 20.4 pixels and
    // become 21.
    width_ = static_cast<int>(std::ceil(size.width * scale));
    height_ = static_cast<int>(std::ceil(size.height * scale));
    if (width_ <= 0 || height_ <= 0) return;
    // Zero bytes are clear pixels. The surface points straight into this buffer, so the vector
    // must not be resized while the surface exists.
    pixels_.assign(static_cast<std::size_t>(width_) * height_ * 4, 0);
    surface_ = cairo_image_surface_create_for_data(pixels_.data(), CAIRO_FORMAT_ARGB32, width_, height_, width_ * 4);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) return;
    cr_ = cairo_create(surface_);
    cairo_scale(cr_, scale, scale);
}

Canvas::~Canvas() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
}

bool Canvas::ok() const { return cr_ && cairo_status(cr_) == CAIRO_STATUS_SUCCESS; }

// cairo's premultiplied native-endian pixels turned, in place, into straight RGBA rows. Opaque and
// clear pixels, nearly all of a screen, only move their bytes; the rest divide by their alpha
// through a table.
ui::ImageRef Canvas::image() {
    if (!ok()) return nullptr;
    cairo_surface_flush(surface_);
    static const std::array<std::uint32_t, 256> kReciprocal = [] {
        std::array<std::uint32_t, 256> t{};
        // A 16.16 fixed-point value of 255 / a, plus one so that truncation does not lose a step.
        // For a = 7 the table holds 2387383, and 7 * 2387383 >> 16 is 255; without the one it
        // would be 254. The largest product, 255 * 16711681, still fits in 32 bits.
        for (unsigned a = 1; a < 256; ++a) t[a] = (255u << 16) / a + 1;
        return t;
    }();
    std::uint8_t* data = pixels_.data();
    const std::size_t count = static_cast<std::size_t>(width_) * height_;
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
    // The context and the surface go first, because the surface still points into the pixels that
    // are moved away below.
    cairo_destroy(cr_);
    cr_ = nullptr;
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    return std::make_shared<ui::Image>(width_, height_, scale_, std::move(pixels_));
}

}  // namespace render
