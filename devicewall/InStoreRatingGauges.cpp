/*
 * Draws a rating as a coloured view cut to a shape by a mask layer. Each update turns the rating
 * into a fraction, moves the view's top edge to match and shifts the mask the opposite way.
 */
#include "devicewall/InStoreRatingGauges.h"

#include "platform/ui/Image.h"

#include <cmath>

double InStoreFillGauge::fillFraction(float rating, float maxRating) {
    if (!(maxRating > 0) || !std::isfinite(maxRating)) return 0;
    const double f = static_cast<double>(rating) / maxRating;
    // A negative or undefined quotient ends here as 0.
    if (!(f > 0)) return 0;
    return f > 1 ? 1 : f;
}

void InStoreFillGauge::updateFill(float rating, float maxRating, const std::string& maskImage) {
    const double width = bounds().width(), height = bounds().height();
    if (!scalingView) {
        if (!ratingColor) ratingColor = ui::Color::redColor();
        scalingView = std::make_shared<ui::View>(ui::Rect(0, 0, width, height));
        scalingView->setBackgroundColor(ratingColor);
        addSubview(scalingView);
        maskLayer = ui::Layer::layer();
        maskLayer->setContents(ui::Image::named(maskImage));
        maskLayer->setFrame(ui::Rect(0, 0, width, height));
        scalingView->layer()->setMask(maskLayer);
    }
    const double f = fillFraction(rating, maxRating);
    // At height 100, a rating of 3 out of 4 gives y = 25 and a fill 75 high; the mask then sits at
    // -25 within it.
    const double y = height - f * height;
    scalingView->setFrame(ui::Rect(0, y, width, f * height));
    // The mask stays where the gauge is, so the fill shows the lower part of the shape.
    maskLayer->setFrame(ui::Rect(0, -y, width, height));
}
