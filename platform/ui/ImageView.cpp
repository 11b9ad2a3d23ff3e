/*
 * Implements a view that reports its image's size as its own preferred size, and a spinner whose
 * visibility follows its animating flag. Neither paints here; setImage() just marks the view for
 * redrawing.
 */
#include "platform/ui/ImageView.h"

namespace ui {

ImageView::ImageView() : ImageView(Rect{}) {}

ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

// The size is read before the image is moved into image_; a null image gives an empty frame.
ImageView::ImageView(ImageRef image) : ImageView(Rect{Point{}, image ? image->size() : Size{}}) {
    image_ = std::move(image);
}

void ImageView::setImage(ImageRef image) {
    image_ = std::move(image);
    setNeedsDisplay();
}

Size ImageView::sizeThatFits(Size) const { return image_ ? image_->size() : Size{}; }

// Without an image this is -1 by -1, while sizeThatFits() gives zero.
Size ImageView::intrinsicContentSize() const { return image_ ? image_->size() : Size{-1, -1}; }

std::string ImageView::outlineText() const {
    if (!image_) return {};
    return "[image" + (image_->name().empty() ? std::string() : " " + image_->name()) + "]";
}

ActivityIndicator::ActivityIndicator(ActivityIndicatorStyle s)
    : View(Rect{0, 0, s == ActivityIndicatorStyle::WhiteLarge ? 37.0 : 20.0,
                s == ActivityIndicatorStyle::WhiteLarge ? 37.0 : 20.0}),
      style(s) {
    setHidden(true);
}

void ActivityIndicator::startAnimating() {
    animating_ = true;
    setHidden(false);
}

void ActivityIndicator::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicator::setHidesWhenStopped(bool hides) {
    // Takes effect at once on a stopped spinner; a running one stays visible until
    // stopAnimating().
    hidesWhenStopped_ = hides;
    if (!animating_) setHidden(hides);
}

}  // namespace ui
