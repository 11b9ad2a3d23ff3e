/*
 * Does the arithmetic of rectangles and affine transforms, prints them, and wraps them in values.
 * Rectangle operations read edges through minX to maxY, which put a negative size in order, so
 * stored rectangles need not be standardised first. Transforming a rectangle sends its corners
 * through the matrix and takes their bounding box.
 */
#include "platform/ui/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ui {

// With origin x 10 and width -4, minX is 6 and maxX is 10.
double Rect::minX() const { return std::min(origin.x, origin.x + size.width); }
double Rect::minY() const { return std::min(origin.y, origin.y + size.height); }
double Rect::maxX() const { return std::max(origin.x, origin.x + size.width); }
double Rect::maxY() const { return std::max(origin.y, origin.y + size.height); }
double Rect::midX() const { return origin.x + size.width / 2; }
double Rect::midY() const { return origin.y + size.height / 2; }

Rect Rect::standardized() const {
    return {minX(), minY(), std::fabs(size.width), std::fabs(size.height)};
}

bool Rect::contains(Point p) const {
    // Only a size of exactly zero is empty; a negative one still contains points between its
    // ordered edges.
    if (isEmpty()) return false;
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& r) const {
    if (isEmpty() || r.isEmpty()) return false;
    // Far edges count here, unlike for points, so a non-empty rectangle contains itself.
    return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
}

bool Rect::intersects(const Rect& r) const {
    if (isEmpty() || r.isEmpty()) return false;
    // Strict comparisons: spans 0 to 10 and 10 to 20 only touch, and do not intersect.
    return r.minX() < maxX() && minX() < r.maxX() && r.minY() < maxY() && minY() < r.maxY();
}

Rect Rect::intersection(const Rect& r) const {
    // Without this test, rectangles lying apart would give a negative size below.
    if (!intersects(r)) return {};
    double x0 = std::max(minX(), r.minX()), y0 = std::max(minY(), r.minY());
    double x1 = std::min(maxX(), r.maxX()), y1 = std::min(maxY(), r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::unionWith(const Rect& r) const {
    // An empty rectangle adds nothing, not even its origin: a zero rectangle joined with {50, 50,
    // 10, 10} gives the latter, not a box reaching back to 0.
    if (isEmpty()) return r.standardized();
    if (r.isEmpty()) return standardized();
    double x0 = std::min(minX(), r.minX()), y0 = std::min(minY(), r.minY());
    double x1 = std::max(maxX(), r.maxX()), y1 = std::max(maxY(), r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::insetBy(double dx, double dy) const {
    // Standardised first, so a positive inset moves the edges inward even when the stored size is
    // negative.
    Rect s = standardized();
    return {s.x() + dx, s.y() + dy, s.width() - 2 * dx, s.height() - 2 * dy};
}

Rect Rect::offsetBy(double dx, double dy) const {
    return {origin.x + dx, origin.y + dy, size.width, size.height};
}

Rect Rect::integral() const {
    Rect s = standardized();
    double x0 = std::floor(s.minX()), y0 = std::floor(s.minY());
    // Rounds the edges outward, not the width: x 0.5 with width 1 spans 0.5 to 1.5 and becomes 0
    // to 2. Rounding the width alone would cut off the right part.
    return {x0, y0, std::ceil(s.maxX()) - x0, std::ceil(s.maxY()) - y0};
}

Rect Rect::applying(const AffineTransform& t) const {
    Rect s = standardized();
    // All four corners are needed, since a rotation can make any of them the extreme one.
    Point corners[4] = {t.apply(Point{s.minX(), s.minY()}), t.apply(Point{s.maxX(), s.minY()}),
                        t.apply(Point{s.minX(), s.maxY()}), t.apply(Point{s.maxX(), s.maxY()})};
    return boundingBox(corners, 4);
}

Rect boundingBox(const Point* points, std::size_t count) {
    if (count == 0) return {};
    // Starts from the first point; starting from zero would stretch the box to the origin.
    double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (std::size_t i = 1; i < count; ++i) {
        x0 = std::min(x0, points[i].x);
        x1 = std::max(x1, points[i].x);
        y0 = std::min(y0, points[i].y);
        y1 = std::max(y1, points[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

AffineTransform AffineTransform::makeRotation(double radians) {
    double cs = std::cos(radians), sn = std::sin(radians);
    // A positive angle turns the x axis towards the y axis: a quarter turn sends (1, 0) to about
    // (0, 1), with rounding error, so exact comparison of rotations is unreliable.
    return {cs, sn, -sn, cs, 0, 0};
}

AffineTransform AffineTransform::concat(const AffineTransform& t) const {
    // Order matters: scaling by 2 and then moving by 5 takes x = 1 to 7, while moving first gives
    // 12.
    return {a * t.a + b * t.c,           a * t.b + b * t.d,
            c * t.a + d * t.c,           c * t.b + d * t.d,
            tx * t.a + ty * t.c + t.tx,  tx * t.b + ty * t.d + t.ty};
}

AffineTransform AffineTransform::inverted() const {
    double det = a * d - b * c;
    if (det == 0) return *this;
    // For scale 2 and tx 5, det is 4 and the new tx is -10 / 4 = -2.5, so 7 goes back to 0.5 * 7 -
    // 2.5 = 1.
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

// The length of the transformed x unit vector, so the sign is lost: a scale of -1 gives 1.
double AffineTransform::xScale() const { return std::sqrt(a * a + b * b); }
double AffineTransform::yScale() const { return std::sqrt(c * c + d * d); }
double AffineTransform::rotation() const { return std::atan2(b, a); }

namespace {
std::string number(double v) {
    char buf[32];
    // Six significant digits at most: 1234567 prints as 1.23457e+06.
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}
}  // namespace

std::string toString(Point p) { return "{" + number(p.x) + ", " + number(p.y) + "}"; }
std::string toString(Size s) { return "{" + number(s.width) + ", " + number(s.height) + "}"; }
std::string toString(const Rect& r) { return "{" + toString(r.origin) + ", " + toString(r.size) + "}"; }

fnd::Value valueWithRect(const Rect& r) { return fnd::Value(std::make_shared<GeometryValue>(r)); }
// Stored as a zero-size rectangle, so both readers below accept it, and pointValue of a stored
// rectangle gives its origin.
fnd::Value valueWithPoint(Point p) { return valueWithRect(Rect{p, Size{}}); }

Rect rectValue(const fnd::Value& v) {
    auto g = v.objectAs<GeometryValue>();
    return g ? g->rect : Rect{};
}
Point pointValue(const fnd::Value& v) { return rectValue(v).origin; }

}  // namespace ui
