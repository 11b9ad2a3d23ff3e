// StarRatingView: a percent bar of five stars. A grey star row with a red fill clipped to the star
// shapes, an optional percent label at its right that counts up to the value, and a user rating
// set by touch in steps of one star.
//
// Made in code with initWithFrame. The fill is drawn 0.1 s after creation while the label counts
// up by 1 every 0.01 s; the count-up timer runs until the value is reached. Main thread only.
#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

#include "platform/foundation/RunLoop.h"

#include <memory>

class StarRatingView : public ui::View {
public:
    // Width kept free for the percent label.
    static constexpr float kLabelWidth = 50;
    // The fill colour of every rating bar.
    static ui::ColorRef fillColor();

    // `andRating` is the target in percent (the label shows it; a value above 100 draws a full
    // row), `withLabel` adds the percent label, `animated` counts the label up.
    static std::shared_ptr<StarRatingView> initWithFrame(const ui::Rect& frame, int andRating, bool withLabel,
                                                         bool animated);
    explicit StarRatingView(const ui::Rect& frame);
    ~StarRatingView() override;

    // The count-up timer's step.
    void increaseRating();
    // Lays out the fill from the current values.
    void ratingDidChange();

    void touchesMoved(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;

    // 0 (none), 20, 40, 60, 80 or 100.
    int userRating = 0;
    // The target, in percent.
    int maxrating = 0;
    // What the label shows and, once the user has rated, what the fill shows.
    int rating = 0;
    bool animated = false;
    float kLabelAllowance = 0;
    fnd::TimerRef timer;
    ui::LabelRef label;
    ui::LayerRef tintLayer;

private:
    void startCountUp();
    void showRatingInLabel();
    // The touch's step along the stars, or none when the touch lies outside the bar.
    bool touchStep(const ui::TouchSet& touches, double& x, double& q) const;

    fnd::CancelableRef delayedFill_;
};
using StarRatingViewRef = std::shared_ptr<StarRatingView>;
