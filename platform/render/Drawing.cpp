/*
 * Draws colours, paths, images and text on a cairo context and replays recorded drawing commands
 * through the same functions. Images are converted once to premultiplied surfaces, kept in a
 * process-wide cache, and painted whole, in nine parts or as a mask for a tint. Images and text
 * are cut to the visible part of the clip first, so hidden ones cost little and huge rectangles
 * stay within cairo's coordinate range. The image cache has no lock, so image drawing must stay on
 * one thread.
 */
#include "platform/render/Drawing.h"

#include "platform/render/text/FontLibrary.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace render {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Converted images, kept while the image lives, up to some reasonable total.
constexpr std::size_t kImageCacheBytes = 96u << 20;

// An entry owns its surface but not its image; the weak reference tells whether the address used
// as the key still belongs to the same image.
struct CachedSurface {
    std::weak_ptr<const fnd::Object> image;
    cairo_surface_t* surface = nullptr;
    std::size_t bytes = 0;
};

// The byte count is the sum over the entries. Removing an entry through erase() keeps that sum
// right and frees the surface.
struct ImageCache {
    std::map<const ui::Image*, CachedSurface> entries;
    std::size_t bytes = 0;
    ~ImageCache() {
        for (auto& [key, e] : entries) cairo_surface_destroy(e.surface);
    }
    void erase(std::map<const ui::Image*, CachedSurface>::iterator it) {
        bytes -= it->second.bytes;
        cairo_surface_destroy(it->second.surface);
        entries.erase(it);
    }
};

ImageCache& imageCache() {
    static ImageCache cache;
    return cache;
}

// Turns straight RGBA into cairo's premultiplied pixels; the caller owns the surface. Adding 127
// rounds to the nearest value: a channel of 3 at alpha 128 is 1.506 and becomes 2, where plain
// division would give 1.
cairo_surface_t* convert(const ui::Image& image) {
    const int w = image.pixelWidth(), h = image.pixelHeight();
    if (w <= 0 || h <= 0) return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        // cairo reports failure with an error surface, not with null, so it is released like any
        // other.
        cairo_surface_destroy(s);
        return nullptr;
    }
    const auto& rgba = image.rgba();
    // When the buffer's length does not match the size, the surface is left fully transparent and
    // the buffer is not read.
    const bool hasPixels = rgba.size() == static_cast<std::size_t>(w) * h * 4;
    unsigned char* data = cairo_image_surface_get_data(s);
    // cairo chooses the row length in bytes, so rows are found by the stride and not by w * 4.
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            if (!hasPixels) {
                row[x] = 0;
                continue;
            }
            const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * w + x) * 4;
            const unsigned a = p[3];
            const unsigned r = (p[0] * a + 127) / 255, g = (p[1] * a + 127) / 255, b = (p[2] * a + 127) / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    // The pixels were written behind cairo's back; this makes it drop anything it holds from
    // before.
    cairo_surface_mark_dirty(s);
    return s;
}

// The image as a cairo surface (borrowed from the cache; valid until the next call).
cairo_surface_t* surfaceFor(const ui::Image& image) {
    ImageCache& cache = imageCache();
    auto it = cache.entries.find(&image);
    if (it != cache.entries.end()) {
        // A new image may be allocated at the address of a dead one. Only a live reference to this
        // very object proves a hit; a stale entry is removed and the image converted afresh.
        auto alive = it->second.image.lock();
        if (alive.get() == &image) return it->second.surface;
        cache.erase(it);
    }
    cairo_surface_t* s = convert(image);
    if (!s) return nullptr;
    const std::size_t bytes = static_cast<std::size_t>(image.pixelWidth()) * image.pixelHeight() * 4;
    // Entries of dead images go first, then live ones in key order, not by last use; an evicted
    // image is simply converted again when next drawn. The limit is 100663296 bytes, so six images
    // of 2000 by 2000 pixels (16000000 each) fit and a seventh needs room. An image above the
    // limit on its own empties the cache and is still stored.
    if (cache.bytes + bytes > kImageCacheBytes) trimImageCache();
    while (cache.bytes + bytes > kImageCacheBytes && !cache.entries.empty()) cache.erase(cache.entries.begin());
    CachedSurface entry;
    entry.image = image.weak_from_this();
    entry.surface = s;
    entry.bytes = bytes;
    if (entry.image.expired()) {
        // An image on the stack: nothing to key the cache by; the caller's draw is the only use.
        static cairo_surface_t* transient = nullptr;
        // The caller still draws with the surface after the return, so it is freed only when the
        // next uncached image arrives; at most one is held.
        if (transient) cairo_surface_destroy(transient);
        transient = s;
        return s;
    }
    cache.bytes += bytes;
    cache.entries[&image] = entry;
    return s;
}

// Paints the part src of the surface, in image pixels, stretched over dest, in user space. Empty
// parts are skipped, which also keeps the divisions below from dividing by zero.
void paintSurface(cairo_t* cr, cairo_surface_t* s, const ui::Rect& src, const ui::Rect& dest, double alpha) {
    if (!(src.width() > 0) || !(src.height() > 0) || !(dest.width() > 0) || !(dest.height() > 0)) return;
    const ui::Rect visible = visiblePart(cr, dest);
    if (visible.isEmpty()) return;
    cairo_save(cr);
    // The clip limits the painting to dest; without it cairo_paint would cover the whole clip
    // region with the padded pattern.
    cairo_rectangle(cr, visible.x(), visible.y(), visible.width(), visible.height());
    cairo_clip(cr);
    // After these steps one unit is one image pixel and src's corner lies on dest's corner. With
    // src from 10, 20 wide, and dest from 100, 40 wide, pixel 10 lands at 100 and pixel 30 at 140.
    cairo_translate(cr, dest.x(), dest.y());
    cairo_scale(cr, dest.width() / src.width(), dest.height() / src.height());
    cairo_set_source_surface(cr, s, -src.x(), -src.y());
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // Repeats the border pixels outward, so smoothing at the image's edge does not mix in
    // transparency and leave a soft rim.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    if (alpha >= 1) cairo_paint(cr);
    else cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

}  // namespace

bool isVisibleColor(const ui::ColorRef& c) { return c && c->alpha > 0; }

void setColor(cairo_t* cr, const ui::Color& c, double alpha) {
    // Out-of-range channels are clamped and non-finite ones become 0. The two alphas multiply: 0.5
    // and 0.5 give 0.25.
    auto ch = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
    cairo_set_source_rgba(cr, ch(c.red), ch(c.green), ch(c.blue), ch(c.alpha) * ch(alpha));
}

void setColor(cairo_t* cr, const ui::ColorRef& c, double alpha) {
    if (c) setColor(cr, *c, alpha);
    else cairo_set_source_rgba(cr, 0, 0, 0, 0);
}

bool isFiniteRect(const ui::Rect& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// Intersects the rectangle with the clip's extents in current user space; a non-finite or hidden
// one gives an empty rectangle. With a clip from 0 to 320, a rectangle from -1000 that is 5000
// wide comes back as 0 to 320.
ui::Rect visiblePart(cairo_t* cr, const ui::Rect& input) {
    const ui::Rect r = input.standardized();
    if (!isFiniteRect(r)) return {};
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    const double left = std::max(r.x(), x1), top = std::max(r.y(), y1);
    const double right = std::min(r.x() + r.width(), x2), bottom = std::min(r.y() + r.height(), y2);
    if (!(right > left) || !(bottom > top)) return {};
    return {left, top, right - left, bottom - top};
}

void addRoundedRect(cairo_t* cr, const ui::Rect& input, ui::Size radii, unsigned corners) {
    const ui::Rect r = input.standardized();
    if (!isFiniteRect(r)) return;
    // Each radius is held to half its side: radii of 30 on a 100 by 20 rectangle become 30 across
    // and 10 down. A zero radius takes the plain rectangle branch.
    const double rx = std::clamp(std::isfinite(radii.width) ? radii.width : 0.0, 0.0, r.width() / 2);
    const double ry = std::clamp(std::isfinite(radii.height) ? radii.height : 0.0, 0.0, r.height() / 2);
    if (rx <= 0 || ry <= 0 || corners == 0) {
        // Huge rectangles are cut to a little beyond what shows (cairo's fixed-point coordinates
        // end near 2^23), keeping their edges where they show.
        double x1, y1, x2, y2;
        cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
        const double left = std::max(r.x(), x1 - 2), top = std::max(r.y(), y1 - 2);
        const double right = std::min(r.maxX(), x2 + 2), bottom = std::min(r.maxY(), y2 + 2);
        if (right > left && bottom > top) cairo_rectangle(cr, left, top, right - left, bottom - top);
        return;
    }
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    // Adds a quarter ellipse as a unit arc in a space scaled by rx and ry. The restore undoes the
    // scaling but not the arc, because the path is not part of cairo's saved state. With y
    // downwards, growing angles run clockwise: the top-left corner starts at its left end (kPi)
    // and ends at the top.
    auto corner = [&](double cx, double cy, double from) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, from, from + kPi / 2);
        cairo_restore(cr);
    };
    // Drops the current point; otherwise the first arc would be joined by a line to whatever was
    // drawn before.
    cairo_new_sub_path(cr);
    if (corners & ui::BezierPath::TopLeft) corner(x + rx, y + ry, kPi);
    else cairo_move_to(cr, x, y);
    if (corners & ui::BezierPath::TopRight) corner(x + w - rx, y + ry, -kPi / 2);
    else cairo_line_to(cr, x + w, y);
    if (corners & ui::BezierPath::BottomRight) corner(x + w - rx, y + h - ry, 0);
    else cairo_line_to(cr, x + w, y + h);
    if (corners & ui::BezierPath::BottomLeft) corner(x + rx, y + h - ry, kPi / 2);
    else cairo_line_to(cr, x, y + h);
    cairo_close_path(cr);
}

// Only appends to the current path: it neither clears what is there nor paints, so the caller
// starts a new path when it needs one.
void addPath(cairo_t* cr, const ui::BezierPath& path) {
    switch (path.kind) {
    case ui::BezierPath::Kind::Empty:
        return;
    case ui::BezierPath::Kind::Rect:
        addRoundedRect(cr, path.rect, {0, 0});
        return;
    case ui::BezierPath::Kind::RoundedRect:
        addRoundedRect(cr, path.rect, path.cornerRadii, path.corners);
        return;
    case ui::BezierPath::Kind::Oval: {
        const ui::Rect r = path.rect.standardized();
        if (!isFiniteRect(r) || r.width() <= 0 || r.height() <= 0) return;
        cairo_save(cr);
        cairo_translate(cr, r.midX(), r.midY());
        // Scaling to the half sides makes the unit circle below an ellipse that fills the
        // rectangle. The empty sizes turned away above would make this matrix impossible to
        // invert.
        cairo_scale(cr, r.width() / 2, r.height() / 2);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        cairo_close_path(cr);
        return;
    }
    case ui::BezierPath::Kind::Lines:
        for (std::size_t i = 0; i < path.points.size(); ++i) {
            const ui::Point p = path.points[i];
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
            if (i == 0) cairo_move_to(cr, p.x, p.y);
            else cairo_line_to(cr, p.x, p.y);
        }
        if (path.closed) cairo_close_path(cr);
        return;
    }
}

// The destination is in points and the source in pixels. Without cap insets the whole image is
// stretched over the destination.
void drawImage(cairo_t* cr, const ui::Image& image, const ui::Rect& input, double alpha) {
    const ui::Rect dest = input.standardized();
    if (!isFiniteRect(dest) || dest.isEmpty()) return;
    cairo_surface_t* s = surfaceFor(image);
    if (!s) return;
    const double pw = image.pixelWidth(), ph = image.pixelHeight(), scale = image.scale() > 0 ? image.scale() : 1;
    const ui::EdgeInsets caps = image.capInsets();
    if (caps == ui::EdgeInsets{}) {
        paintSurface(cr, s, {0, 0, pw, ph}, dest, alpha);
        return;
    }
    // Nine parts: the corners keep their size, the edges stretch along, the middle both ways.
    const double l = std::clamp(caps.left, 0.0, pw / scale), r = std::clamp(caps.right, 0.0, pw / scale - l);
    // The left and top caps are served first, and the others get what is left: on an image 20
    // points wide, caps of 15 and 10 become 15 and 5, so the cuts stay in order.
    const double t = std::clamp(caps.top, 0.0, ph / scale), b = std::clamp(caps.bottom, 0.0, ph / scale - t);
    // Source cuts are in pixels, destination cuts in points. A 40 pixel wide image at scale 2 with
    // side caps of 5 is cut at 0, 10, 30 and 40; drawn 100 wide from 0, the cuts fall at 0, 5, 95
    // and 100.
    const double sx[] = {0, l * scale, pw - r * scale, pw};
    const double sy[] = {0, t * scale, ph - b * scale, ph};
    // In a destination narrower than its caps each cap gets at most half, so the columns never
    // overlap; a middle left without width is skipped by paintSurface.
    const double dl = std::min(l, dest.width() / 2), dr = std::min(r, dest.width() / 2);
    const double dt = std::min(t, dest.height() / 2), db = std::min(b, dest.height() / 2);
    const double dx[] = {dest.x(), dest.x() + dl, dest.maxX() - dr, dest.maxX()};
    const double dy[] = {dest.y(), dest.y() + dt, dest.maxY() - db, dest.maxY()};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            paintSurface(cr, s, {sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]},
                         {dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]}, alpha);
}

// Works out where the image goes for the mode and leaves the painting to drawImage. Nothing here
// clips to the bounds, so a mode that overflows them needs a clip set by the caller.
void drawImageInMode(cairo_t* cr, const ui::Image& image, const ui::Rect& bounds, ui::ContentMode mode, double alpha) {
    const ui::Size size = image.size();
    if (!(size.width > 0) || !(size.height > 0)) return;
    const ui::Rect b = bounds.standardized();
    ui::Rect dest = b;
    switch (mode) {
    case ui::ContentMode::ScaleToFill:
    case ui::ContentMode::Redraw:
        break;
    case ui::ContentMode::ScaleAspectFit:
    case ui::ContentMode::ScaleAspectFill: {
        const double sx = b.width() / size.width, sy = b.height() / size.height;
        // Fit takes the smaller factor, fill the larger. A 100 by 50 image in 100 by 100 is placed
        // at 100 by 50, 25 down, for fit, and at 200 by 100, starting 50 to the left, for fill.
        const double s = mode == ui::ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        const double w = size.width * s, h = size.height * s;
        dest = {b.x() + (b.width() - w) / 2, b.y() + (b.height() - h) / 2, w, h};
        break;
    }
    default: {
        const double w = size.width, h = size.height;
        // Starts centred both ways; the tests below then replace only the axis the mode pins, so
        // Top stays centred across.
        double x = b.x() + (b.width() - w) / 2, y = b.y() + (b.height() - h) / 2;
        using M = ui::ContentMode;
        if (mode == M::Left || mode == M::TopLeft || mode == M::BottomLeft) x = b.x();
        if (mode == M::Right || mode == M::TopRight || mode == M::BottomRight) x = b.maxX() - w;
        if (mode == M::Top || mode == M::TopLeft || mode == M::TopRight) y = b.y();
        if (mode == M::Bottom || mode == M::BottomLeft || mode == M::BottomRight) y = b.maxY() - h;
        dest = {x, y, w, h};
        break;
    }
    }
    drawImage(cr, image, dest, alpha);
}

// Paints the tint through the image's alpha; the image's own colours have no effect. Cap insets
// are not used: the whole image is stretched over the rectangle.
void drawTemplateImage(cairo_t* cr, const ui::Image& image, const ui::Rect& input, const ui::Color& tint) {
    const ui::Rect dest = input.standardized();
    if (!isFiniteRect(dest) || dest.isEmpty() || image.pixelWidth() <= 0 || image.pixelHeight() <= 0) return;
    cairo_surface_t* s = surfaceFor(image);
    if (!s) return;
    const ui::Rect visible = visiblePart(cr, dest);
    if (visible.isEmpty()) return;
    cairo_save(cr);
    cairo_rectangle(cr, visible.x(), visible.y(), visible.width(), visible.height());
    cairo_clip(cr);
    setColor(cr, tint);
    cairo_translate(cr, dest.x(), dest.y());
    cairo_scale(cr, dest.width() / image.pixelWidth(), dest.height() / image.pixelHeight());
    cairo_mask_surface(cr, s, 0, 0);
    cairo_restore(cr);
}

// Drops only the surfaces whose image is gone, so calling it never costs a live image a new
// conversion.
void trimImageCache() {
    ImageCache& cache = imageCache();
    for (auto it = cache.entries.begin(); it != cache.entries.end();) {
        // Taken before the erase, which makes the current iterator invalid.
        auto next = std::next(it);
        if (it->second.image.expired()) cache.erase(it);
        it = next;
    }
}

// cairo puts the context into an error state, after which it draws nothing more, when a length is
// negative or all are zero. Bad lengths are therefore dropped ({4, -1, 2} becomes {4, 2}), and a
// list without a positive length means a solid line.
void setDash(cairo_t* cr, const std::vector<double>& lengths, double phase) {
    std::vector<double> dashes;
    for (double d : lengths)
        if (std::isfinite(d) && d >= 0) dashes.push_back(d);
    if (std::none_of(dashes.begin(), dashes.end(), [](double d) { return d > 0; })) dashes.clear();
    cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), std::isfinite(phase) ? phase : 0);
}

void drawLayout(cairo_t* cr, const text::TextLayout& layout, const ui::Rect& input, const ui::Color& color,
                ui::TextAlignment alignment, bool centreVertically) {
    const ui::Rect box = input.standardized();
    if (!layout.pango() || !isFiniteRect(box) || box.isEmpty()) return;
    const ui::Rect visible = visiblePart(cr, box);
    if (visible.isEmpty()) return;
    const text::Extent size = layout.size();
    double x = box.x(), y = box.y();
    // Only a layout without a width is placed across here; one that has a width starts at the
    // box's left edge.
    if (!layout.hasWidth()) {
        if (alignment == ui::TextAlignment::Center) x += (box.width() - size.width) / 2;
        else if (alignment == ui::TextAlignment::Right) x += box.width() - size.width;
    }
    // Text 20 high in a box 50 high moves down by 15; text taller than the box stays at the top,
    // so its beginning shows.
    if (centreVertically && size.height < box.height()) y += (box.height() - size.height) / 2;
    cairo_save(cr);
    cairo_rectangle(cr, visible.x(), visible.y(), visible.width(), visible.height());
    cairo_clip(cr);
    cairo_move_to(cr, x, y);
    setColor(cr, color);
    {
        // Pango draws under the font library's lock, held just for this call.
        std::lock_guard<std::mutex> guard(text::FontLibrary::shared().lock());
        pango_cairo_show_layout(cr, layout.pango());
    }
    cairo_restore(cr);
}

void drawText(cairo_t* cr, const std::string& s, const ui::Font& font, const ui::Color& color, const ui::Rect& box,
              ui::TextAlignment alignment, int maxLines, ui::LineBreakMode mode, bool centreVertically) {
    if (s.empty()) return;
    // The layout is built anew on every call; a caller that already has a TextLayout can go
    // straight to drawLayout.
    text::TextLayout layout(s, ui::textStyle(font, mode, maxLines, box.width(), alignment));
    drawLayout(cr, layout, box, color, alignment, centreVertically);
}

namespace {

// The state of a replayed context that cairo does not keep: colours and antialiasing.
struct ReplayState {
    ui::ColorRef fill = ui::Color::blackColor(), stroke = ui::Color::blackColor();
    double alpha = 1;
    ui::ColorRef shadow;
    ui::Size shadowOffset;
};

// Adds the colour stops to p and returns the same pattern, still the caller's to destroy. Stop
// positions follow the geometry in the numbers, from index first; a missing or non-finite one
// falls back to even spacing, so three colours sit at 0, 0.5 and 1. A null colour is skipped but
// still counts in the spacing.
cairo_pattern_t* gradient(const ui::GraphicsContext::Command& c, std::size_t first, cairo_pattern_t* p) {
    const std::size_t n = c.colors.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!c.colors[i]) continue;
        double at = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0;
        if (first + i < c.numbers.size() && std::isfinite(c.numbers[first + i])) at = c.numbers[first + i];
        const ui::Color& col = *c.colors[i];
        cairo_pattern_add_color_stop_rgba(p, std::clamp(at, 0.0, 1.0), col.red, col.green, col.blue, col.alpha);
    }
    // Beyond the ends of the gradient the end colours continue.
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    return p;
}

// True when the first n numbers exist and are finite. It doubles as the bounds check for the
// indexing in replay(); further numbers are not looked at.
bool finite(const std::vector<double>& v, std::size_t n) {
    if (v.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

void paintWithShadow(cairo_t* cr, const ReplayState& st, void (*op)(cairo_t*)) {
    if (isVisibleColor(st.shadow)) {
        cairo_save(cr);
        cairo_translate(cr, st.shadowOffset.width, st.shadowOffset.height);
        setColor(cr, *st.shadow, st.alpha);
        cairo_path_t* path = cairo_copy_path(cr);
        cairo_new_path(cr);
        cairo_append_path(cr, path);
        op(cr);
        cairo_restore(cr);
        cairo_new_path(cr);
        cairo_append_path(cr, path);
        cairo_path_destroy(path);
    }
}

}  // namespace

// Runs the recorded commands in order. A command with missing or non-finite numbers is skipped, so
// it cannot put the context into an error state for those that follow. Graphics state lives in two
// stacks, cairo's own and the ReplayState vector, which must be pushed and popped together.
void replay(cairo_t* cr, const ui::GraphicsContext& drawing) {
    using Op = ui::GraphicsContext::Op;
    std::vector<ReplayState> stack(1);
    int depth = 0;
    cairo_save(cr);
    // The path is not covered by cairo_save, so a path the caller had begun is lost here.
    cairo_new_path(cr);
    for (const auto& c : drawing.commands()) {
        ReplayState& st = stack.back();
        const auto& n = c.numbers;
        switch (c.op) {
        case Op::SaveGState:
            cairo_save(cr);
            // The push may move the vector's storage and leave st dangling, so st must not be used
            // after it in this case.
            stack.push_back(stack.back());
            ++depth;
            break;
        case Op::RestoreGState:
            // A restore without a matching save is ignored; otherwise it would undo the save made
            // before the loop and later commands would change the caller's state.
            if (depth > 0) {
                cairo_restore(cr);
                stack.pop_back();
                --depth;
            }
            break;
        case Op::SetFillColor: st.fill = c.color; break;
        case Op::SetStrokeColor: st.stroke = c.color; break;
        case Op::SetLineWidth:
            if (finite(n, 1) && n[0] >= 0) cairo_set_line_width(cr, n[0]);
            break;
        case Op::SetLineDash:
            // The first number is the phase and the rest are the lengths: {2, 4, 3} means dashes
            // of 4 and gaps of 3, starting 2 in. No numbers mean a solid line.
            setDash(cr, n.empty() ? std::vector<double>{} : std::vector<double>(n.begin() + 1, n.end()), n.empty() ? 0 : n[0]);
            break;
        case Op::SetShouldAntialias:
            if (finite(n, 1)) cairo_set_antialias(cr, n[0] != 0 ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
            break;
        case Op::SetAlpha:
            // Kept here and not in cairo, which has no overall alpha; each painting command
            // multiplies it in.
            if (finite(n, 1)) st.alpha = std::clamp(n[0], 0.0, 1.0);
            break;
        case Op::SetShadow:
            st.shadow = c.color;
            if (finite(n, 2)) st.shadowOffset = {n[0], n[1]};
            break;
        case Op::TranslateCTM:
            if (finite(n, 2)) cairo_translate(cr, n[0], n[1]);
            break;
        case Op::ScaleCTM:
            // A zero factor would make the matrix impossible to invert, and cairo would then
            // refuse all further drawing.
            if (finite(n, 2) && n[0] != 0 && n[1] != 0) cairo_scale(cr, n[0], n[1]);
            break;
        case Op::RotateCTM:
            if (finite(n, 1)) cairo_rotate(cr, n[0]);
            break;
        case Op::BeginPath: cairo_new_path(cr); break;
        case Op::MoveToPoint:
            if (finite(n, 2)) cairo_move_to(cr, n[0], n[1]);
            break;
        case Op::AddLineToPoint:
            if (finite(n, 2)) {
                if (cairo_has_current_point(cr)) cairo_line_to(cr, n[0], n[1]);
                else cairo_move_to(cr, n[0], n[1]);
            }
            break;
        case Op::AddCurveToPoint:
            if (finite(n, 6)) {
                // Without a current point the curve begins at its first control point.
                if (!cairo_has_current_point(cr)) cairo_move_to(cr, n[0], n[1]);
                cairo_curve_to(cr, n[0], n[1], n[2], n[3], n[4], n[5]);
            }
            break;
        case Op::AddArc:
            if (finite(n, 6) && n[2] >= 0) {
                // A non-zero last number draws towards growing angles, which is clockwise with y
                // downwards.
                if (n[5] != 0) cairo_arc(cr, n[0], n[1], n[2], n[3], n[4]);
                else cairo_arc_negative(cr, n[0], n[1], n[2], n[3], n[4]);
            }
            break;
        case Op::AddPath: addPath(cr, c.path); break;
        case Op::ClosePath: cairo_close_path(cr); break;
        case Op::FillPath:
        case Op::EOFillPath:
            // The fill rule stays set in cairo, so each fill and clip chooses its own and does not
            // inherit the last one.
            cairo_set_fill_rule(cr, c.op == Op::EOFillPath ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            paintWithShadow(cr, st, &cairo_fill_preserve);
            setColor(cr, st.fill, st.alpha);
            // Filling also clears the path, so the next shape starts empty.
            cairo_fill(cr);
            break;
        case Op::StrokePath:
            paintWithShadow(cr, st, &cairo_stroke_preserve);
            setColor(cr, st.stroke, st.alpha);
            cairo_stroke(cr);
            break;
        case Op::Clip:
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            // Clips only ever narrow the region; a wider one comes back only with RestoreGState.
            // The path is used up as well.
            cairo_clip(cr);
            break;
        case Op::ClipToRect:
            if (finite(n, 4)) {
                cairo_new_path(cr);
                // A rectangle wholly outside the visible part adds nothing to the path, and
                // clipping to an empty path hides all that follows, as it should.
                addRoundedRect(cr, {n[0], n[1], n[2], n[3]}, {0, 0});
                cairo_clip(cr);
            }
            break;
        case Op::FillRect:
        case Op::StrokeRect:
        case Op::ClearRect:
            if (finite(n, 4)) {
                cairo_save(cr);
                // Drops any path being built; the restore below does not bring it back.
                cairo_new_path(cr);
                const ui::Rect r{n[0], n[1], n[2], n[3]};
                if (c.op == Op::StrokeRect) {
                    // The rectangle goes in uncut: addRoundedRect may cut its edges just outside
                    // the clip, and a wide line along such a cut could show.
                    cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
                    setColor(cr, st.stroke, st.alpha);
                    cairo_stroke(cr);
                } else {
                    addRoundedRect(cr, r, {0, 0});
                    // The clear operator erases to transparent whatever the colour, so the black
                    // set below has no effect. The surrounding save and restore keep the operator
                    // from reaching later commands.
                    if (c.op == Op::ClearRect) cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
                    else paintWithShadow(cr, st, &cairo_fill_preserve);
                    setColor(cr, c.op == Op::ClearRect ? ui::Color::blackColor() : st.fill, st.alpha);
                    cairo_fill(cr);
                }
                cairo_restore(cr);
            }
            break;
        case Op::DrawLinearGradient:
            if (finite(n, 4) && !c.colors.empty()) {
                cairo_pattern_t* p = gradient(c, 4, cairo_pattern_create_linear(n[0], n[1], n[2], n[3]));
                cairo_set_source(cr, p);
                // Fills the whole clip region and ignores the path, so a gradient meant for one
                // shape needs a Clip before it.
                cairo_paint_with_alpha(cr, st.alpha);
                // The context holds its own reference to the pattern, so ours can go at once.
                cairo_pattern_destroy(p);
            }
            break;
        case Op::DrawRadialGradient:
            if (finite(n, 6) && !c.colors.empty() && n[2] >= 0 && n[5] >= 0) {
                cairo_pattern_t* p =
                    gradient(c, 6, cairo_pattern_create_radial(n[0], n[1], n[2], n[3], n[4], n[5]));
                cairo_set_source(cr, p);
                cairo_paint_with_alpha(cr, st.alpha);
                cairo_pattern_destroy(p);
            }
            break;
        case Op::DrawImage:
            if (finite(n, 4) && c.image) drawImage(cr, *c.image, {n[0], n[1], n[2], n[3]}, st.alpha);
            break;
        case Op::DrawText:
            if (finite(n, 4) && c.font && st.fill) {
                // Text takes the fill colour with the replay's alpha folded in: a fill alpha of
                // 0.5 under a SetAlpha of 0.5 draws at 0.25.
                const ui::Color col = *st.fill->colorWithAlphaComponent(st.fill->alpha * st.alpha);
                drawText(cr, c.text, *c.font, col, {n[0], n[1], n[2], n[3]}, c.alignment, 0, c.lineBreakMode, false);
            }
            break;
        }
    }
    while (depth-- > 0) cairo_restore(cr);
    // Matches the save made before the loop. Saves the commands left open were undone just before,
    // so the caller's graphics state returns however the recording ended.
    cairo_restore(cr);
}

}  // namespace render
