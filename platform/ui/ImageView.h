// Image views, and the activity indicator (a spinner that hides when stopped).
#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace ui {

class ImageView : public View {
public:
    ImageView();
    explicit ImageView(const Rect& frame);
    // Sized to the image.
    explicit ImageView(ImageRef image);

    ImageRef image() const { return image_; }
    virtual void setImage(ImageRef image);
    // Plain fields from here to animationRepeatCount: assigning one does not call
    // setNeedsDisplay(), as setImage() does.
    ImageRef highlightedImage;
    bool isHighlighted = false;
    std::vector<ImageRef> animationImages;
    double animationDuration = 0;
    int animationRepeatCount = 0;
    // Flips the flag that isAnimating() reports and nothing else; no timer starts here.
    void startAnimating() { animating_ = true; }
    void stopAnimating() { animating_ = false; }
    bool isAnimating() const { return animating_; }

    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    std::string outlineText() const override;

private:
    // May be null, which the size and outline methods check for.
    ImageRef image_;
    bool animating_ = false;
};
using ImageViewRef = std::shared_ptr<ImageView>;

// The style sets the spinner's side at construction: 37 points for WhiteLarge, 20 for the others.
enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

class ActivityIndicator : public View {
public:
    explicit ActivityIndicator(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);
    // Assigning another style later leaves the frame as it was, since the constructor alone reads
    // it for the size.
    ActivityIndicatorStyle style;
    ColorRef color;
    std::string outlineText() const override { return animating_ ? "[spinning]" : "[stopped]"; }

private:
    bool animating_ = false;
    // Agrees with the constructor, which hides the spinner until startAnimating(); change the two
    // together.
    bool hidesWhenStopped_ = true;
};
using ActivityIndicatorRef = std::shared_ptr<ActivityIndicator>;

}  // namespace ui
