// InStoreStarRatingView: five stars filled from the left for a rating from 0 to 5, in a colour of
// the owner's choice (pure red unless set). Placed by nibs; the owner calls updateStarRating with
// its value, which builds the parts on the first call. Main thread only.
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

#include <memory>

class InStoreStarRatingView : public ui::View {
public:
    using ui::View::View;

    // The fill is rating / 5 of the width; a value above 5 draws a full row.
    void updateStarRating(float rating);

    // The fill view, coloured starColor.
    ui::ViewRef scalingView;
    ui::ImageViewRef backgroundStarView;
    // Read at the first update only.
    ui::ColorRef starColor;
    // Kept for owners; the drawing does not read it.
    float rating = 0;
    ui::LayerRef starMask;
};
using InStoreStarRatingViewRef = std::shared_ptr<InStoreStarRatingView>;
