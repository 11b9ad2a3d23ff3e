// The rows of the product search: a suggestion row, a result row (inset from the table's sides
// like a card) and the shape-layer view that draws a result row's rounded background.
//
// Both cells come from their nibs ("InStoreSearchTableCell", "InStoreProductTableCell"), which
// connect the outlets. Main thread only.
#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

#include <memory>

class SearchTableCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;

    std::weak_ptr<ui::Label> title;
    std::weak_ptr<ui::Label> lable1;
    std::weak_ptr<ui::Label> lable2;
};

class ProductTableCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;

    // Insets the row from the table's sides: by 10 points below system version 7.0, by 18 from it.
    void setFrame(const ui::Rect& frame) override;

    std::weak_ptr<ui::Label> title;
    std::weak_ptr<ui::Label> lable1;
    std::weak_ptr<ui::Label> lable2;
    std::weak_ptr<ui::ImageView> thumbnailImageView;
    std::weak_ptr<ui::LayoutConstraint> imageHeight;
    std::weak_ptr<ui::LayoutConstraint> imageWidth;
};

// A view backed by a shape layer.
class BackgroundView : public ui::View {
public:
    explicit BackgroundView(const ui::Rect& frame = {});
    // The layer the view is backed by.
    static ui::LayerRef layerClass();
    ui::ShapeLayer& shapeLayer() const;
};
