/*
 * Gives search results an inset table cell and a background view backed by a shape layer.
 */
#include "catalogue/SearchTableCell.h"

#include "platform/device/Device.h"

#include "platform/foundation/Text.h"

void ProductTableCell::setFrame(const ui::Rect& frame) {
    // Callers pass the full row frame: a width of 320 becomes 284 with the inset of 18. Passing
    // the cell's own frame back in would inset it again.
    const double inset = fnd::text::numericCompare(dev::Device::systemVersion(), "7.0") < 0 ? 10 : 18;
    ui::Rect changed = frame;
    changed.origin.x += inset;
    changed.size.width -= 2 * inset;
    ui::TableViewCell::setFrame(changed);
}

BackgroundView::BackgroundView(const ui::Rect& frame) : ui::View(layerClass(), frame) {}

ui::LayerRef BackgroundView::layerClass() { return ui::ShapeLayer::layer(); }

// The cast holds because the constructor hands the base view a ShapeLayer; layerClass must keep
// returning one.
ui::ShapeLayer& BackgroundView::shapeLayer() const { return static_cast<ui::ShapeLayer&>(*layer()); }
