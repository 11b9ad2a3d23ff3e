// Walks a view tree and paints it with cairo: each view's layer (shadow, background, contents,
// corners and clipping, mask, opacity, border), the look of the platform's own view classes, what
// the view's drawRect drew, its sublayers and its subviews. Internal to the renderer.
#pragma once

#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

#include <cairo.h>

namespace render {

class Painter {
public:
    Painter(cairo_t* cr, double scale) : cr_(cr), scale_(scale) {}

    // The view at its place in its superview's space (cr holds that space).
    void paintView(const ui::View& view);
    // The view's own space at cr's origin (a picture of one view).
    void paintViewAtOrigin(const ui::View& view);
    // A standalone layer at its place in its superlayer's space.
    void paintLayer(const ui::Layer& layer);

    // The screen's own parts over the windows.
    void paintKeyboard(const ui::Rect& frame);
    void paintStatusBar(const ui::Rect& frame);

private:
    // Moves cr into the layer's own space; false when its geometry cannot be drawn (not finite, or
    // a transform that flattens it).
    bool enterLayerSpace(const ui::Layer& layer);
    // Everything of a layer in its own space; `view` is the view it backs, if any.
    void paintContent(const ui::Layer& layer, const ui::View* view);
    void paintLayerBody(const ui::Layer& layer, const ui::View* view);
    void paintShadow(const ui::Layer& layer);
    void paintBorder(const ui::Layer& layer);
    void paintShape(const ui::ShapeLayer& shape);
    // The platform classes' own look (labels' text, images, fields, bars, controls).
    void paintViewLook(const ui::View& view);
    // Whether nothing of the layer's subtree can show inside the current clip.
    bool culled(const ui::Layer& layer) const;

    cairo_t* cr_;
    double scale_;
};

}  // namespace render
