// A cairo context that draws into the pixels of a picture: a size in points at a pixel scale
// (pixels rounded up), user space in points, y downwards. The painter draws screens with it, the
// bundle its own images. Main thread only.
#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

#include <cairo.h>

#include <cstdint>
#include <vector>

namespace render {

class Canvas {
public:
    Canvas(ui::Size size, double scale);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Whether there is anything to draw into (a size of no pixels has not).
    bool ok() const;
    cairo_t* context() const { return cr_; }
    // The picture drawn, as straight RGBA rows; the canvas is spent. None when it was not ok.
    ui::ImageRef image();

private:
    double scale_;
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> pixels_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

}  // namespace render
