// Points, sizes, rectangles, edge insets and affine transforms, in points (double precision).
// Rectangles follow the platform's rules: a rectangle with a negative size is standardised by the
// operations that read its edges, and an empty rectangle contains no point.
#pragma once

#include "platform/foundation/Value.h"

#include <cstddef>
#include <string>

namespace ui {

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

struct AffineTransform;

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point o, Size s) : origin(o), size(s) {}
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    bool operator==(const Rect&) const = default;

    static Rect zero() { return {}; }
    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    double minX() const;
    double minY() const;
    double maxX() const;
    double maxY() const;
    double midX() const;
    double midY() const;
    Point center() const { return {midX(), midY()}; }
    Rect standardized() const;
    bool isEmpty() const { return size.width == 0 || size.height == 0; }

    // Half-open on the far edges, as the platform: (x, y) inside [minX, maxX) x [minY, maxY).
    bool contains(Point p) const;
    bool contains(const Rect& r) const;
    bool intersects(const Rect& r) const;
    // The overlap, or a zero rectangle when there is none.
    Rect intersection(const Rect& r) const;
    Rect unionWith(const Rect& r) const;
    Rect insetBy(double dx, double dy) const;
    Rect offsetBy(double dx, double dy) const;
    Rect integral() const;
    // Bounding box of the rectangle's four corners under the transform.
    Rect applying(const AffineTransform& t) const;
};

struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const EdgeInsets&) const = default;
    Rect inset(const Rect& r) const {
        return {r.x() + left, r.y() + top, r.width() - left - right, r.height() - top - bottom};
    }
};

// [a b 0; c d 0; tx ty 1]: x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const AffineTransform&) const = default;

    static AffineTransform identity() { return {}; }
    static AffineTransform makeScale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform makeTranslation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform makeRotation(double radians);

    bool isIdentity() const { return *this == AffineTransform{}; }
    // this, then t (the platform's concat(this, t)).
    AffineTransform concat(const AffineTransform& t) const;
    AffineTransform scaled(double sx, double sy) const { return makeScale(sx, sy).concat(*this); }
    AffineTransform rotated(double radians) const { return makeRotation(radians).concat(*this); }
    AffineTransform translated(double x, double y) const { return makeTranslation(x, y).concat(*this); }
    // The inverse, or the transform unchanged when it cannot be inverted.
    AffineTransform inverted() const;
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Size apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
    // Scale factors along x and y, and the rotation angle.
    double xScale() const;
    double yScale() const;
    double rotation() const;
};

// The smallest rectangle holding the points (zero for none).
Rect boundingBox(const Point* points, std::size_t count);

// The platform's text forms: "{x, y}", "{w, h}", "{{x, y}, {w, h}}".
std::string toString(Point p);
std::string toString(Size s);
std::string toString(const Rect& r);

// Geometry that travels in a Value (keyboard frames in a notification's user info).
class GeometryValue : public fnd::Object {
public:
    explicit GeometryValue(Rect r) : rect(r) {}
    std::string description() const override { return "NSRect: " + toString(rect); }
    Rect rect;
};
fnd::Value valueWithRect(const Rect& r);
fnd::Value valueWithPoint(Point p);
// The rectangle (or the point, as a zero-size rectangle's origin) in a value; zero otherwise.
Rect rectValue(const fnd::Value& v);
Point pointValue(const fnd::Value& v);

}  // namespace ui
