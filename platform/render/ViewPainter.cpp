/*
 * Paints a tree by recursion: paintView and paintLayer save the cairo state, move into the layer's
 * own space, drop the layer if nothing of it can show, and hand it to paintLayerBody, whose
 * paintContent calls them again for sublayers and subviews. The cairo context carries the state
 * between these steps: its matrix is the current layer's space and its clip is what the ancestors
 * let through, so a save needs its restore and a pushed group its pop on every path. The body
 * paints shadow, content and border in that order, through an off-screen group when a layer is
 * masked, or translucent and more than a plain fill.
 */
#include "platform/render/ViewPainter.h"

#include "platform/render/Drawing.h"

#include "platform/ui/CaptureVideoPreviewLayer.h"

#include "platform/device/Camera.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace render {

namespace {

bool finitePoint(ui::Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool finiteTransform(const ui::AffineTransform& t) {
    return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
           std::isfinite(t.tx) && std::isfinite(t.ty);
}

double opacityOf(const ui::Layer& layer) {
    const double o = layer.opacity();
    // A value that is not finite counts as 0, which makes the paint methods skip the layer with
    // its whole subtree.
    return std::isfinite(o) ? std::clamp(o, 0.0, 1.0) : 0.0;
}

double cornerRadiusOf(const ui::Layer& layer) {
    const double r = layer.cornerRadius();
    return std::isfinite(r) && r > 0 ? r : 0;
}

// Room a layer's own drawing takes beyond its bounds: its shadow.
double overhang(const ui::Layer& layer) {
    if (!(layer.shadowOpacity() > 0) || !layer.shadowColor()) return 1;
    const ui::Size o = layer.shadowOffset();
    const double r = layer.shadowRadius();
    // The larger offset axis is used for all four sides, so the margin may be too wide but still
    // holds the shadow: radius 3 and offset (0, -3) give 1 + 3 + 3 = 7.
    return 1 + (std::isfinite(r) ? std::max(0.0, r) : 0) +
           std::max(std::isfinite(o.width) ? std::fabs(o.width) : 0, std::isfinite(o.height) ? std::fabs(o.height) : 0);
}

// A layer that draws nothing but its background and border: a plain view or layer with nothing in it.
bool isPlainFill(const ui::Layer& layer, const ui::View* view) {
    // The exact type test turns away subclasses such as ShapeLayer, which draw more than a
    // background and border.
    if (!layer.sublayers().empty() || layer.contents() || typeid(layer) != typeid(ui::Layer)) return false;
    return !view || (view->subviews().empty() && !view->drawing() && typeid(*view) == typeid(ui::View));
}

// The rectangle, in the layer's own space, that the layer and what it holds can draw in: its bounds
// with its sublayers' and subviews' reach, as far as the tree can be followed within some
// reasonable depth (deeper than that, the whole clip).
ui::Rect extent(const ui::Layer& layer, int depth) {
    constexpr int kMaxDepth = 32;
    ui::Rect r = layer.bounds().standardized();
    if (depth > kMaxDepth) return {-1e7, -1e7, 2e7, 2e7};
    auto add = [&](const ui::Layer& child) {
        if (child.isHidden()) return;
        const double m = overhang(child);
        // A clipping child shows none of its descendants beyond its bounds, so the recursion can
        // stop there.
        const ui::Rect inner = child.masksToBounds() ? child.bounds().standardized() : extent(child, depth + 1);
        // The child's space to this one: the part of its reach inside its bounds maps like its frame.
        const ui::Rect b = child.bounds();
        const ui::Rect f = child.frame();
        if (!isFiniteRect(inner) || !isFiniteRect(f)) return;
        // A child with a zero side has no ratio of frame to bounds; 1 avoids the division and
        // still lets its descendants count.
        const double sx = b.width() != 0 ? f.width() / std::fabs(b.width()) : 1, sy = b.height() != 0 ? f.height() / std::fabs(b.height()) : 1;
        // With child bounds (0, 0, 10, 10) and frame (5, 5, 20, 20) the ratio is 2, so a reach
        // starting at x = -1 maps to 5 + (-1 - 0) * 2 = 3, less the margin.
        const ui::Rect mapped{f.x() + (inner.x() - b.x()) * sx - m, f.y() + (inner.y() - b.y()) * sy - m,
                              inner.width() * sx + 2 * m, inner.height() * sy + 2 * m};
        r = r.unionWith(mapped);
    };
    for (const auto& sub : layer.sublayers())
        if (sub) add(*sub);
    if (const ui::View* view = layer.delegateView())
        for (const auto& sub : view->subviews())
            if (sub) add(*sub->layer());
    return r;
}

}  // namespace

void Painter::paintView(const ui::View& view) {
    const ui::Layer& layer = *view.layer();
    if (layer.isHidden() || !(opacityOf(layer) > 0)) return;
    cairo_save(cr_);
    // The order matters: culled measures the layer's bounds through the matrix that
    // enterLayerSpace has just set. The surrounding save and restore undo that matrix, also when
    // either test fails.
    if (enterLayerSpace(layer) && !culled(layer)) paintLayerBody(layer, &view);
    cairo_restore(cr_);
}

void Painter::paintViewAtOrigin(const ui::View& view) {
    const ui::Layer& layer = *view.layer();
    if (layer.isHidden() || !(opacityOf(layer) > 0)) return;
    const ui::Rect b = layer.bounds();
    if (!isFiniteRect(b)) return;
    cairo_save(cr_);
    // Puts the smaller corner of the bounds at the origin, even when a side is negative: x = 10
    // with width -4 shifts by -6. The layer's position and transform are left out on purpose of
    // this path, as the view is drawn in its own space.
    cairo_translate(cr_, -std::min(b.x(), b.x() + b.width()), -std::min(b.y(), b.y() + b.height()));
    paintLayerBody(layer, &view);
    cairo_restore(cr_);
}

void Painter::paintLayer(const ui::Layer& layer) {
    if (layer.isHidden() || !(opacityOf(layer) > 0)) return;
    cairo_save(cr_);
    if (enterLayerSpace(layer) && !culled(layer)) paintLayerBody(layer, layer.delegateView());
    cairo_restore(cr_);
}

bool Painter::enterLayerSpace(const ui::Layer& layer) {
    const ui::Rect b = layer.bounds();
    const ui::Point p = layer.position(), a = layer.anchorPoint();
    const ui::AffineTransform t = layer.affineTransform();
    // A matrix that is not finite or cannot be inverted would put the cairo context into an error
    // state, which is sticky: everything painted after it would be lost too, not just this layer.
    if (!isFiniteRect(b) || !finitePoint(p) || !finitePoint(a) || !finiteTransform(t)) return false;
    const double det = t.a * t.d - t.b * t.c;
    if (!(std::fabs(det) > 1e-9)) return false;
    cairo_translate(cr_, p.x, p.y);
    if (!t.isIdentity()) {
        cairo_matrix_t m;
        cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
        cairo_transform(cr_, &m);
    }
    // Position, transform and this shift must stay in this order, so that the transform turns and
    // scales about the anchor point. With bounds (0, 0, 100, 50), anchor (0.5, 0.5), position (60,
    // 45) and no transform, the layer's origin lands at (60 - 50, 45 - 25) = (10, 20).
    cairo_translate(cr_, -a.x * b.width() - b.x(), -a.y * b.height() - b.y());
    return cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
}

bool Painter::culled(const ui::Layer& layer) const {
    const ui::Rect b = layer.bounds().standardized();
    const double m = overhang(layer);
    const bool outside = visiblePart(cr_, b.insetBy(-m, -m)).isEmpty();
    if (!outside) return false;
    // What does not clip can show its sublayers and subviews beyond its bounds.
    if (layer.masksToBounds()) return true;
    // A layer outside the clip is still walked when it has children; each of them is then tested
    // on its own.
    const ui::View* view = layer.delegateView();
    return layer.sublayers().empty() && (!view || view->subviews().empty());
}

void Painter::paintLayerBody(const ui::Layer& layer, const ui::View* view) {
    const double opacity = opacityOf(layer);
    // Comes before the group and before paintContent's clip, so neither the mask nor masksToBounds
    // cuts the shadow off.
    paintShadow(layer);
    const ui::LayerRef mask = layer.mask();
    if (opacity < 1 && !mask && isPlainFill(layer, view)) {
        // A translucent plain rectangle needs no group: its fill and border take the opacity.
        const ui::Rect b = layer.bounds().standardized();
        const double radius = cornerRadiusOf(layer);
        if (isVisibleColor(layer.backgroundColor())) {
            cairo_new_path(cr_);
            addRoundedRect(cr_, b, {radius, radius});
            setColor(cr_, layer.backgroundColor(), opacity);
            cairo_fill(cr_);
        }
        if (layer.borderWidth() > 0 && isVisibleColor(layer.borderColor())) {
            // paintBorder sets its colour without the layer's opacity, so the border goes through
            // a group that is then painted at that opacity.
            cairo_push_group(cr_);
            paintBorder(layer);
            cairo_pop_group_to_source(cr_);
            cairo_paint_with_alpha(cr_, opacity);
        }
        return;
    }
    // Overlapping parts of a translucent layer must not show through each other, so they are
    // painted opaque into a group and faded once as a whole.
    const bool group = opacity < 1 || mask;
    if (group) {
        // The group's surface covers only what can show: the part of the clip that the layer's
        // subtree reaches (its bounds when it clips or is masked).
        const ui::Rect reach = layer.masksToBounds() || mask ? layer.bounds().standardized() : extent(layer, 0);
        const double m = overhang(layer);
        const ui::Rect v = visiblePart(cr_, reach.insetBy(-m, -m));
        // Nothing has been pushed yet, so leaving here keeps pushes and pops balanced. The clip
        // set below lasts until the calling method's cairo_restore.
        if (v.isEmpty()) return;
        cairo_rectangle(cr_, v.x(), v.y(), v.width(), v.height());
        cairo_clip(cr_);
        cairo_push_group(cr_);
    }
    paintContent(layer, view);
    // paintContent has restored its clip by now, so the border lies over the children and is not
    // trimmed by the rounded corners.
    paintBorder(layer);
    if (!group) return;
    // The popped pattern belongs to this method and is destroyed at its end.
    cairo_pattern_t* content = cairo_pop_group(cr_);
    if (mask) {
        // Only the mask's alpha counts: its opaque pixels let the content through.
        cairo_push_group_with_content(cr_, CAIRO_CONTENT_ALPHA);
        // The mask is placed in the masked layer's own space. A hidden or fully transparent mask
        // paints nothing, which leaves the alpha empty and the content invisible.
        paintLayer(*mask);
        cairo_pattern_t* alpha = cairo_pop_group(cr_);
        // cairo_mask takes no opacity of its own, so the masked result goes through one more group
        // to be faded.
        if (opacity < 1) cairo_push_group(cr_);
        cairo_set_source(cr_, content);
        cairo_mask(cr_, alpha);
        if (opacity < 1) {
            cairo_pop_group_to_source(cr_);
            cairo_paint_with_alpha(cr_, opacity);
        }
        cairo_pattern_destroy(alpha);
    } else {
        cairo_set_source(cr_, content);
        cairo_paint_with_alpha(cr_, opacity);
    }
    cairo_pattern_destroy(content);
}

void Painter::paintContent(const ui::Layer& layer, const ui::View* view) {
    const ui::Rect b = layer.bounds().standardized();
    const double radius = cornerRadiusOf(layer);
    cairo_save(cr_);
    // This clip holds for everything up to the restore at the end, sublayers and subviews
    // included.
    if (layer.masksToBounds()) {
        cairo_new_path(cr_);
        addRoundedRect(cr_, b, {radius, radius});
        cairo_clip(cr_);
    }
    if (isVisibleColor(layer.backgroundColor())) {
        cairo_new_path(cr_);
        addRoundedRect(cr_, b, {radius, radius});
        setColor(cr_, layer.backgroundColor());
        cairo_fill(cr_);
    }
    if (auto contents = layer.contents()) drawImage(cr_, *contents, b);
    if (auto shape = dynamic_cast<const ui::ShapeLayer*>(&layer)) paintShape(*shape);
    if (auto preview = dynamic_cast<const ui::CaptureVideoPreviewLayer*>(&layer)) {
        // The camera's picture of the frame being shown, filling the layer by its gravity.
        if (auto frame = dev::Camera::currentFrame()) {
            // Decoded once per frame shown.
            static std::weak_ptr<const fnd::Bytes> decodedFrame;
            static ui::ImageRef decoded;
            // The weak pointer does not keep the frame's bytes alive; once they are gone, lock()
            // gives null, which differs from any current frame and forces a new decode. A failed
            // decode is remembered as well and is not tried again for the same frame.
            if (decodedFrame.lock() != frame) {
                decoded = ui::Image::imageWithData(*frame);
                decodedFrame = frame;
            }
            const ui::ImageRef& image = decoded;
            const auto mode = preview->videoGravity() == ui::LayerVideoGravity::ResizeAspectFill
                                  ? ui::ContentMode::ScaleAspectFill
                              : preview->videoGravity() == ui::LayerVideoGravity::Resize ? ui::ContentMode::ScaleToFill
                                                                                         : ui::ContentMode::ScaleAspectFit;
            if (image) {
                cairo_save(cr_);
                // An aspect-fill picture is larger than the layer on one axis, so it is clipped
                // here even when the layer itself does not clip.
                cairo_rectangle(cr_, b.x(), b.y(), b.width(), b.height());
                cairo_clip(cr_);
                drawImageInMode(cr_, *image, b, mode);
                cairo_restore(cr_);
            }
        }
    }
    if (view) {
        paintViewLook(*view);
        if (const auto& drawing = view->drawing()) replay(cr_, *drawing);
    }
    for (const auto& sublayer : layer.sublayers())
        if (sublayer) paintLayer(*sublayer);
    if (view) {
        for (const auto& subview : view->subviews())
            if (subview) paintView(*subview);
    }
    cairo_restore(cr_);
}

void Painter::paintShadow(const ui::Layer& layer) {
    const ui::ColorRef color = layer.shadowColor();
    const double opacity = std::isfinite(layer.shadowOpacity()) ? std::clamp<double>(layer.shadowOpacity(), 0, 1) : 0;
    if (!color || !(opacity > 0)) return;
    // The shadow follows the layer's visible shape: its background or its contents.
    if (!isVisibleColor(layer.backgroundColor()) && !layer.contents()) return;
    const ui::Size offset = layer.shadowOffset();
    if (!std::isfinite(offset.width) || !std::isfinite(offset.height)) return;
    const double blur = std::isfinite(layer.shadowRadius()) ? std::clamp(layer.shadowRadius(), 0.0, 50.0) : 0;
    const ui::Rect b = layer.bounds().standardized().offsetBy(offset.width, offset.height);
    const double radius = cornerRadiusOf(layer);
    // A soft edge of stacked outlines, wider and fainter outwards.
    const int steps = std::max(1, std::min(8, static_cast<int>(std::ceil(blur))));
    for (int i = steps; i >= 1; --i) {
        // Outlines run from half the blur outside the shape to just short of half inside, the
        // widest first. A blur of 4 gives 4 steps growing by 2, 1, 0 and -1, each at a quarter of
        // the opacity, so the colour builds up inwards. A blur of 0 gives one sharp outline at
        // full opacity.
        const double grow = blur * (static_cast<double>(i) / steps - 0.5);
        cairo_new_path(cr_);
        addRoundedRect(cr_, b.insetBy(-grow, -grow), {radius + std::max(0.0, grow), radius + std::max(0.0, grow)});
        setColor(cr_, *color, opacity / steps);
        cairo_fill(cr_);
    }
}

void Painter::paintBorder(const ui::Layer& layer) {
    const double w = layer.borderWidth();
    if (!(w > 0) || !std::isfinite(w) || !isVisibleColor(layer.borderColor())) return;
    const ui::Rect b = layer.bounds().standardized();
    // The stroke is centred on its path, so moving the path in by half the width keeps the border
    // inside the bounds: width 2 and corner radius 10 give an inset of 1 and a path radius of 9.
    // Half of each side caps the inset so that a thick border cannot turn the rectangle inside
    // out.
    const double inset = std::min({w / 2, b.width() / 2, b.height() / 2});
    const double radius = std::max(0.0, cornerRadiusOf(layer) - inset);
    cairo_save(cr_);
    cairo_new_path(cr_);
    addRoundedRect(cr_, b.insetBy(inset, inset), {radius, radius});
    cairo_set_line_width(cr_, std::min(w, std::max(b.width(), b.height())));
    setColor(cr_, layer.borderColor());
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

void Painter::paintShape(const ui::ShapeLayer& shape) {
    if (shape.path.isEmpty()) return;
    cairo_save(cr_);
    cairo_new_path(cr_);
    addPath(cr_, shape.path);
    if (isVisibleColor(shape.fillColor)) {
        setColor(cr_, shape.fillColor);
        // The path is kept for the stroke, which goes over the fill and so covers its edge.
        cairo_fill_preserve(cr_);
    }
    if (isVisibleColor(shape.strokeColor) && shape.lineWidth > 0 && std::isfinite(shape.lineWidth)) {
        setDash(cr_, shape.lineDashPattern, shape.lineDashPhase);
        cairo_set_line_width(cr_, shape.lineWidth);
        setColor(cr_, shape.strokeColor);
        cairo_stroke_preserve(cr_);
    }
    // The path is not part of what cairo_save keeps, so it is cleared by hand lest it leak into
    // the next drawing.
    cairo_new_path(cr_);
    cairo_restore(cr_);
}

}  // namespace render
