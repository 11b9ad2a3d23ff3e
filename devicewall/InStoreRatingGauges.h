// The comparison's fill gauges: a shape (the gauge's mask image) filled from the bottom in
// proportion to a rating over a maximum. The fill view and its mask are made on the first update
// and only moved afterwards. Main thread only.
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

class InStoreFillGauge : public ui::View {
public:
    using ui::View::View;

    // The fill colour, read at the first update (the platform's red when unset).
    ui::ColorRef ratingColor;
    ui::ViewRef scalingView;
    ui::LayerRef maskLayer;

    // The share of the shape a rating fills: rating / maximum within [0, 1]. A maximum of 0 or
    // less, or a value that is not a number, fills nothing, so no frame ever turns invalid.
    static double fillFraction(float rating, float maxRating);

protected:
    void updateFill(float rating, float maxRating, const std::string& maskImage);
};

class InStoreMemoryCardRatingView : public InStoreFillGauge {
public:
    using InStoreFillGauge::InStoreFillGauge;
    void updateRating(float rating, float maxRating) { updateFill(rating, maxRating, "memoryCardMask"); }
};
using InStoreMemoryCardRatingViewRef = std::shared_ptr<InStoreMemoryCardRatingView>;

class InStoreBatteryRatingView : public InStoreFillGauge {
public:
    using InStoreFillGauge::InStoreFillGauge;
    void updateBatteryRating(float rating, float maxRating) { updateFill(rating, maxRating, "batteryFillMask"); }
};
using InStoreBatteryRatingViewRef = std::shared_ptr<InStoreBatteryRatingView>;
