/*
 * Draws the rating as two stacked layers: a grey star row behind and a coloured fill, masked to
 * the star shapes, in front. The first update builds both at the view's size; each update then
 * resizes the fill.
 */
#include "catalogue/InStoreStarRatingView.h"

#include "platform/ui/Image.h"

void InStoreStarRatingView::updateStarRating(float rating) {
    if (!starColor) starColor = ui::Color::redColor();
    const double width = bounds().width(), height = bounds().height();
    if (!scalingView) {
        backgroundStarView = std::make_shared<ui::ImageView>(ui::Rect(0, 0, width, height));
        backgroundStarView->setImage(ui::Image::named("5starsgray"));
        backgroundStarView->setBackgroundColor(ui::Color::clearColor());
        addSubview(backgroundStarView);

        scalingView = std::make_shared<ui::View>(ui::Rect(0, 0, width, height));
        scalingView->setBackgroundColor(starColor);
        // The mask keeps its full width inside the fill, so the fill shows the stars' shapes.
        starMask = ui::Layer::layer();
        starMask->setContents(ui::Image::named("5starsgray"));
        starMask->setFrame(ui::Rect(0, 0, width, height));
        scalingView->layer()->setMask(starMask);
        addSubview(scalingView);
    }
    // The fill's frame alone changes here, so a rating of 3.5 in a view 200 wide gives a fill 140
    // wide and leaves grey stars showing in the remaining 60.
    scalingView->setFrame(ui::Rect(0, 0, rating / 5.0 * width, height));
}
