/*
 * Turns shapes into lists of corners and fills them through cairo. Path flattens curves as they
 * are added and gives its shapes one common direction, apart from those reversed on purpose to cut
 * holes. Canvas replays the corners as a cairo path and fills it with a colour or gradient under
 * the non-zero rule, which relies on those directions. A drawing function fills its paths in
 * order, later ones over earlier ones, and takes the image last.
 */
#include "resources/BundleArt.h"

#include <algorithm>
#include <cmath>

namespace bundleart {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Corners enough that a curve of the radius looks round at twice the point size.
int segmentsFor(double radius) { return std::clamp(static_cast<int>(std::ceil(radius * 6)), 16, 256); }

// The shoelace sum over each edge from corner j to corner i, starting with the edge from the last
// corner to the first. With y downwards a clockwise shape is positive: (0,0), (1,0), (1,1), (0,1)
// gives 1. An empty shape gives 0, as the loop never runs.
double signedArea(const std::vector<Pt>& shape) {
    double area = 0;
    for (std::size_t i = 0, j = shape.size() - 1; i < shape.size(); j = i++)
        area += shape[j].x * shape[i].y - shape[i].x * shape[j].y;
    return area / 2;
}

// Pieces of a stroke all run one way, so where they overlap they add up instead of cancelling.
std::vector<Pt> oneWay(std::vector<Pt> shape) {
    if (signedArea(shape) < 0) std::reverse(shape.begin(), shape.end());
    return shape;
}

// Returns n + 1 points including both ends, with steps in proportion to the angle. A quarter turn
// of radius 9 takes 54 / 4 = 13.5, cut to 13, plus 1: 14 steps and 15 points. A full turn repeats
// its first point at the end, so callers drop the last one.
std::vector<Pt> arcPoints(double cx, double cy, double rx, double ry, double from, double to) {
    const int n = std::max(2, static_cast<int>(segmentsFor(std::max(rx, ry)) * std::abs(to - from) / (2 * kPi)) + 1);
    std::vector<Pt> out;
    out.reserve(n + 1);
    for (int i = 0; i <= n; ++i) {
        const double a = from + (to - from) * i / n;
        out.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return out;
}

// The shapes as cairo's path, filled by the non-zero rule: where shapes running the same way
// overlap they stay filled, a shape running the other way inside one cuts a hole.
void addShapes(cairo_t* cr, const Path& path) {
    cairo_new_path(cr);
    for (const auto& shape : path.shapes()) {
        if (shape.empty()) continue;
        cairo_move_to(cr, shape.front().x, shape.front().y);
        for (std::size_t i = 1; i < shape.size(); ++i) cairo_line_to(cr, shape[i].x, shape[i].y);
        cairo_close_path(cr);
    }
    // With the even-odd rule, the overlaps between a stroke's discs and bars would become holes.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

}  // namespace

// Replaces the alpha rather than multiplying it; the colour is a copy, so the shared constants
// stay as they are.
Rgba withAlpha(Rgba colour, double alpha) {
    colour.a = alpha;
    return colour;
}

Path& Path::polygon(std::initializer_list<Pt> corners) { return polygon(std::vector<Pt>(corners)); }

Path& Path::polygon(std::vector<Pt> corners) {
    // Fewer than three corners enclose nothing and are dropped. The corners may come in either
    // order, so a polygon added here can't cut a hole.
    if (corners.size() >= 3) shapes_.push_back(oneWay(std::move(corners)));
    return *this;
}

Path& Path::rect(double x, double y, double w, double h) { return polygon({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}); }

Path& Path::roundedRect(double x, double y, double w, double h, double radius) {
    // Limits the radius to half the shorter side: 10 by 4 with radius 3 gets 2, which makes the
    // short ends semicircles. The sides must not be negative, since the clamp needs an upper bound
    // of at least 0.
    radius = std::clamp(radius, 0.0, std::min(w, h) / 2);
    if (radius <= 0) return rect(x, y, w, h);
    std::vector<Pt> corners;
    auto corner = [&](double cx, double cy, double from) {
        auto arc = arcPoints(cx, cy, radius, radius, from, from + kPi / 2);
        corners.insert(corners.end(), arc.begin(), arc.end());
    };
    // Quarter arcs clockwise from the top right corner; the straight sides arise from joining each
    // arc's end to the next one's start.
    corner(x + w - radius, y + radius, -kPi / 2);
    corner(x + w - radius, y + h - radius, 0);
    corner(x + radius, y + h - radius, kPi / 2);
    corner(x + radius, y + radius, kPi);
    return polygon(std::move(corners));
}

Path& Path::circle(double cx, double cy, double radius, bool reversed) {
    auto points = arcPoints(cx, cy, radius, radius, 0, 2 * kPi);
    points.pop_back();
    points = oneWay(std::move(points));
    if (reversed) std::reverse(points.begin(), points.end());
    // Stored directly, because polygon() would turn a reversed circle back and lose the hole.
    shapes_.push_back(std::move(points));
    return *this;
}

Path& Path::ellipse(double cx, double cy, double rx, double ry) {
    auto points = arcPoints(cx, cy, rx, ry, 0, 2 * kPi);
    points.pop_back();
    return polygon(std::move(points));
}

// Inside the inner circle the two directions cancel to zero, which leaves it unfilled. Another
// shape of the normal direction laid over the hole fills it again.
Path& Path::ring(double cx, double cy, double outer, double inner) {
    circle(cx, cy, outer);
    return circle(cx, cy, inner, true);
}

Path& Path::sector(double cx, double cy, double radius, double from, double to) {
    auto points = arcPoints(cx, cy, radius, radius, from, to);
    // With the centre as first corner, the closing edges become the slice's two straight sides.
    points.insert(points.begin(), Pt{cx, cy});
    return polygon(std::move(points));
}

Path& Path::stroke(std::initializer_list<Pt> points, double width) { return stroke(std::vector<Pt>(points), width); }

// Puts a disc on every point and a bar along every segment; the discs form the round joins and
// ends. A single point gives a dot, an empty list nothing.
Path& Path::stroke(const std::vector<Pt>& points, double width) {
    const double half = width / 2;
    for (std::size_t i = 0; i < points.size(); ++i) {
        circle(points[i].x, points[i].y, half);
        if (i + 1 == points.size()) break;
        const Pt a = points[i], b = points[i + 1];
        const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        // Two equal points have no direction, and the division by the length below would fail;
        // their discs are already enough.
        if (len <= 0) continue;
        // The segment's normal, half the width long. From (0,0) to (10,0) with width 2 it is
        // (0,1), so the bar spans y from -1 to 1.
        const double nx = -dy / len * half, ny = dx / len * half;
        polygon({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}});
    }
    return *this;
}

// The outer edge grows by half the width and the inner one shrinks by it. With x 10, w 20 and
// width 2, the outer edge runs from 9 to 31 and the inner from 11 to 29. The width must not exceed
// w or h.
Path& Path::roundedRectOutline(double x, double y, double w, double h, double radius, double width) {
    const double half = width / 2;
    roundedRect(x - half, y - half, w + width, h + width, radius + half);
    Path inner;
    inner.roundedRect(x + half, y + half, w - width, h - width, std::max(0.0, radius - half));
    // Built in a path of its own, since roundedRect always adds the normal direction; the reversed
    // copies then cut the hole.
    for (auto shape : inner.shapes()) {
        std::reverse(shape.begin(), shape.end());
        shapes_.push_back(std::move(shape));
    }
    return *this;
}

Canvas::Canvas(double width, double height, double scale) : canvas_(ui::Size{width, height}, scale) {}

void Canvas::fill(const Path& path, Rgba colour) {
    cairo_t* cr = canvas_.context();
    if (!cr) return;
    addShapes(cr, path);
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a);
    cairo_fill(cr);
}

void Canvas::fillGradient(const Path& path, const Gradient& gradient) {
    // False means no context or no stops, and then nothing is drawn.
    if (!setSource(gradient)) return;
    addShapes(canvas_.context(), path);
    cairo_fill(canvas_.context());
}

// Paints the whole canvas without a path, for backgrounds.
void Canvas::fillAll(const Gradient& gradient) {
    if (setSource(gradient)) cairo_paint(canvas_.context());
}

bool Canvas::setSource(const Gradient& gradient) {
    cairo_t* cr = canvas_.context();
    if (!cr || gradient.stops.empty()) return false;
    // Past its ends the gradient keeps the colours of its end stops.
    cairo_pattern_t* pattern = cairo_pattern_create_linear(gradient.from.x, gradient.from.y, gradient.to.x, gradient.to.y);
    for (const auto& [at, c] : gradient.stops) cairo_pattern_add_color_stop_rgba(pattern, at, c.r, c.g, c.b, c.a);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pattern);
    // The context holds its own reference to the pattern, so this one must be released or the
    // pattern leaks.
    cairo_pattern_destroy(pattern);
    return true;
}

ui::ImageRef Canvas::image() { return canvas_.image(); }

ui::ImageRef tickOnDisc(double side, Rgba disc) {
    Canvas canvas(side, side);
    // The mark is designed on a grid of 20 units: a side of 32 gives u = 1.6, a disc of radius
    // 14.4 and a tick 3.2 thick.
    const double u = side / 20;
    Path round;
    round.circle(10 * u, 10 * u, 9 * u);
    canvas.fill(round, disc);
    Path tick;
    tick.stroke({{5.5 * u, 10.5 * u}, {8.5 * u, 13.5 * u}, {14.5 * u, 7 * u}}, 2 * u);
    canvas.fill(tick, kWhite);
    return canvas.image();
}

void registerDrawn(std::initializer_list<const char*> names, std::function<ui::ImageRef()> draw) {
    // Every name gets the same function. It runs later, so it must not capture references to
    // locals of the caller.
    for (const char* name : names) ui::Image::registerNamed(name, draw);
}

}  // namespace bundleart
