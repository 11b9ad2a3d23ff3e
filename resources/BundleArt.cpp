#include "resources/BundleArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace bundleart {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Sub-rows per pixel row; across a row the coverage is exact.
constexpr int kSubRows = 8;

// Corners enough that a curve of the radius looks round at twice the point size.
int segmentsFor(double radius) { return std::clamp(static_cast<int>(std::ceil(radius * 6)), 16, 256); }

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

Rgba mix(Rgba a, Rgba b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba colourAt(const Gradient& g, double x, double y) {
    if (g.stops.empty()) return {};
    const double dx = g.to.x - g.from.x, dy = g.to.y - g.from.y, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - g.from.x) * dx + (y - g.from.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    if (t <= g.stops.front().first) return g.stops.front().second;
    for (std::size_t i = 1; i < g.stops.size(); ++i)
        if (t <= g.stops[i].first) {
            const double span = g.stops[i].first - g.stops[i - 1].first;
            return mix(g.stops[i - 1].second, g.stops[i].second, span > 0 ? (t - g.stops[i - 1].first) / span : 1);
        }
    return g.stops.back().second;
}

}  // namespace

Rgba withAlpha(Rgba colour, double alpha) {
    colour.a = alpha;
    return colour;
}

Path& Path::polygon(std::initializer_list<Pt> corners) { return polygon(std::vector<Pt>(corners)); }

Path& Path::polygon(std::vector<Pt> corners) {
    if (corners.size() >= 3) shapes_.push_back(oneWay(std::move(corners)));
    return *this;
}

Path& Path::rect(double x, double y, double w, double h) { return polygon({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}); }

Path& Path::roundedRect(double x, double y, double w, double h, double radius) {
    radius = std::clamp(radius, 0.0, std::min(w, h) / 2);
    if (radius <= 0) return rect(x, y, w, h);
    std::vector<Pt> corners;
    auto corner = [&](double cx, double cy, double from) {
        auto arc = arcPoints(cx, cy, radius, radius, from, from + kPi / 2);
        corners.insert(corners.end(), arc.begin(), arc.end());
    };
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
    shapes_.push_back(std::move(points));
    return *this;
}

Path& Path::ellipse(double cx, double cy, double rx, double ry) {
    auto points = arcPoints(cx, cy, rx, ry, 0, 2 * kPi);
    points.pop_back();
    return polygon(std::move(points));
}

Path& Path::ring(double cx, double cy, double outer, double inner) {
    circle(cx, cy, outer);
    return circle(cx, cy, inner, true);
}

Path& Path::sector(double cx, double cy, double radius, double from, double to) {
    auto points = arcPoints(cx, cy, radius, radius, from, to);
    points.insert(points.begin(), Pt{cx, cy});
    return polygon(std::move(points));
}

Path& Path::stroke(std::initializer_list<Pt> points, double width) { return stroke(std::vector<Pt>(points), width); }

Path& Path::stroke(const std::vector<Pt>& points, double width) {
    const double half = width / 2;
    for (std::size_t i = 0; i < points.size(); ++i) {
        circle(points[i].x, points[i].y, half);
        if (i + 1 == points.size()) break;
        const Pt a = points[i], b = points[i + 1];
        const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        if (len <= 0) continue;
        const double nx = -dy / len * half, ny = dx / len * half;
        polygon({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}});
    }
    return *this;
}

Path& Path::roundedRectOutline(double x, double y, double w, double h, double radius, double width) {
    const double half = width / 2;
    roundedRect(x - half, y - half, w + width, h + width, radius + half);
    Path inner;
    inner.roundedRect(x + half, y + half, w - width, h - width, std::max(0.0, radius - half));
    for (auto shape : inner.shapes()) {
        std::reverse(shape.begin(), shape.end());
        shapes_.push_back(std::move(shape));
    }
    return *this;
}

Canvas::Canvas(double width, double height, double scale)
    : width_(std::max(1, static_cast<int>(std::lround(width * scale)))),
      height_(std::max(1, static_cast<int>(std::lround(height * scale)))),
      scale_(scale),
      premultiplied_(static_cast<std::size_t>(width_) * height_ * 4, 0.0f) {}

void Canvas::fill(const Path& path, Rgba colour) { fillWith(path, nullptr, colour); }

void Canvas::fillGradient(const Path& path, const Gradient& gradient) { fillWith(path, &gradient, {}); }

void Canvas::fillAll(const Gradient& gradient) {
    Path all;
    all.rect(0, 0, width_ / scale_, height_ / scale_);
    fillGradient(all, gradient);
}

void Canvas::fillWith(const Path& path, const Gradient* gradient, Rgba colour) {
    struct Edge {
        double x0, y0, x1, y1;
        int dir;
    };
    std::vector<Edge> edges;
    double top = height_, bottom = 0, left = width_, right = 0;
    for (const auto& shape : path.shapes())
        for (std::size_t i = 0, j = shape.size() - 1; i < shape.size(); j = i++) {
            const Pt a{shape[j].x * scale_, shape[j].y * scale_}, b{shape[i].x * scale_, shape[i].y * scale_};
            top = std::min({top, a.y, b.y});
            bottom = std::max({bottom, a.y, b.y});
            left = std::min({left, a.x, b.x});
            right = std::max({right, a.x, b.x});
            if (a.y == b.y) continue;
            if (a.y < b.y) edges.push_back({a.x, a.y, b.x, b.y, 1});
            else edges.push_back({b.x, b.y, a.x, a.y, -1});
        }
    const int y0 = std::max(0, static_cast<int>(std::floor(top))), y1 = std::min(height_, static_cast<int>(std::ceil(bottom)));
    const int x0 = std::max(0, static_cast<int>(std::floor(left))), x1 = std::min(width_, static_cast<int>(std::ceil(right)));
    if (y0 >= y1 || x0 >= x1) return;
    // A gradient that runs straight down has one colour a row.
    const bool perRow = !gradient || gradient->from.x == gradient->to.x;
    // Coverage of each pixel of the row, kept as differences: a span adds its partial ends to its
    // end pixels and one step to the pixels it covers whole.
    std::vector<double> delta(static_cast<std::size_t>(x1 - x0) + 2), coverage(static_cast<std::size_t>(x1 - x0));
    std::vector<std::pair<double, int>> crossings;
    const double step = 1.0 / kSubRows;
    for (int y = y0; y < y1; ++y) {
        std::fill(delta.begin(), delta.end(), 0.0);
        std::fill(coverage.begin(), coverage.end(), 0.0);
        for (int sub = 0; sub < kSubRows; ++sub) {
            const double sy = y + (sub + 0.5) * step;
            crossings.clear();
            for (const Edge& e : edges)
                if (sy >= e.y0 && sy < e.y1) crossings.push_back({e.x0 + (sy - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
            std::sort(crossings.begin(), crossings.end());
            int winding = 0;
            for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
                winding += crossings[i].second;
                if (winding == 0) continue;
                const double a = std::clamp<double>(crossings[i].first, x0, x1) - x0;
                const double b = std::clamp<double>(crossings[i + 1].first, x0, x1) - x0;
                if (b <= a) continue;
                const int pa = static_cast<int>(a), pb = static_cast<int>(b);
                if (pa == pb) {
                    coverage[pa] += (b - a) * step;
                    continue;
                }
                coverage[pa] += (pa + 1 - a) * step;
                if (pb < x1 - x0) coverage[pb] += (b - pb) * step;
                delta[pa + 1] += step;
                delta[pb] -= step;
            }
        }
        // Raw pointers in the loops over every pixel: unoptimised test builds pay for each call.
        double running = 0;
        Rgba c = colour;
        if (gradient && perRow) c = colourAt(*gradient, x0 / scale_, (y + 0.5) / scale_);
        float* p = &premultiplied_[(static_cast<std::size_t>(y) * width_ + x0) * 4];
        const double* d = delta.data();
        const double* partial = coverage.data();
        for (int x = x0; x < x1; ++x, p += 4, ++d, ++partial) {
            running += *d;
            double covered = *partial + running;
            if (covered <= 1e-9) continue;
            if (covered > 1) covered = 1;
            if (!perRow) c = colourAt(*gradient, (x + 0.5) / scale_, (y + 0.5) / scale_);
            const float sa = static_cast<float>(c.a * covered), keep = 1 - sa;
            p[0] = static_cast<float>(c.r) * sa + p[0] * keep;
            p[1] = static_cast<float>(c.g) * sa + p[1] * keep;
            p[2] = static_cast<float>(c.b) * sa + p[2] * keep;
            p[3] = sa + p[3] * keep;
        }
    }
}

ui::ImageRef Canvas::image() const {
    std::vector<std::uint8_t> rgba(premultiplied_.size());
    const float* from = premultiplied_.data();
    std::uint8_t* to = rgba.data();
    for (std::size_t i = 0; i < premultiplied_.size(); i += 4, from += 4, to += 4) {
        const float a = from[3];
        if (a <= 0) continue;
        const float unmultiply = 255 / a;
        for (int k = 0; k < 3; ++k) {
            const float v = from[k] * unmultiply + 0.5f;
            to[k] = static_cast<std::uint8_t>(v >= 255 ? 255 : v <= 0 ? 0 : v);
        }
        const float alpha = a * 255 + 0.5f;
        to[3] = static_cast<std::uint8_t>(alpha >= 255 ? 255 : alpha);
    }
    return std::make_shared<ui::Image>(width_, height_, scale_, std::move(rgba));
}

ui::ImageRef tickOnDisc(double side, Rgba disc) {
    Canvas canvas(side, side);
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
    for (const char* name : names) ui::Image::registerNamed(name, draw);
}

}  // namespace bundleart
