// Drawing the bundle's own pictures: shapes filled with smooth edges in solid colours or linear
// gradients, and polylines stroked with round joins, into an RGBA image of a size in points at twice
// that many pixels. Coordinates are points, y downwards. Used while the bundle's images are drawn,
// on the main thread.
#pragma once

#include "platform/render/Canvas.h"
#include "platform/ui/Image.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace bundleart {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};

// Colours of the bundle's pictures.
inline constexpr Rgba kRed{0.929, 0.110, 0.141, 1};
inline constexpr Rgba kWhite{1, 1, 1, 1};
inline constexpr Rgba kGrey{0.56, 0.56, 0.56, 1};
inline constexpr Rgba kDarkGrey{0.33, 0.33, 0.33, 1};
inline constexpr Rgba kLightGrey{0.85, 0.85, 0.85, 1};
inline constexpr Rgba kGreen{0.29, 0.604, 0.302, 1};

Rgba withAlpha(Rgba colour, double alpha);

struct Pt {
    double x = 0, y = 0;
};

// Closed shapes, each a list of corners; curves are flattened when they are added.
class Path {
public:
    Path& polygon(std::initializer_list<Pt> corners);
    Path& polygon(std::vector<Pt> corners);
    Path& rect(double x, double y, double w, double h);
    Path& roundedRect(double x, double y, double w, double h, double radius);
    // `reversed` runs the other way round: inside a shape of the normal direction it cuts a hole.
    Path& circle(double cx, double cy, double radius, bool reversed = false);
    Path& ellipse(double cx, double cy, double rx, double ry);
    Path& ring(double cx, double cy, double outer, double inner);
    // The pie slice from angle `from` to `to` (radians, clockwise from the right).
    Path& sector(double cx, double cy, double radius, double from, double to);
    // The outline of a polyline of the width, with round joins and ends.
    Path& stroke(std::initializer_list<Pt> points, double width);
    Path& stroke(const std::vector<Pt>& points, double width);
    // The ring of width `width` around a rounded rectangle, its middle on the rectangle's outline.
    Path& roundedRectOutline(double x, double y, double w, double h, double radius, double width);

    const std::vector<std::vector<Pt>>& shapes() const { return shapes_; }

private:
    std::vector<std::vector<Pt>> shapes_;
};

struct Gradient {
    Pt from, to;
    std::vector<std::pair<double, Rgba>> stops;  // positions 0 to 1, in order
};

class Canvas {
public:
    Canvas(double width, double height, double scale = 2);

    void fill(const Path& path, Rgba colour);
    void fillGradient(const Path& path, const Gradient& gradient);
    void fillAll(const Gradient& gradient);
    // The picture drawn; the canvas is spent.
    ui::ImageRef image();

private:
    // The gradient as the fill's source; false when there is nothing to fill with.
    bool setSource(const Gradient& gradient);

    render::Canvas canvas_;
};

// A white tick on a disc of the colour filling a square of the side.
ui::ImageRef tickOnDisc(double side, Rgba disc);

// Registers a picture drawn at its first use under each name.
void registerDrawn(std::initializer_list<const char*> names, std::function<ui::ImageRef()> draw);

}  // namespace bundleart
