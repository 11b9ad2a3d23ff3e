/*
 * Draws a percentage as a row of stars, with a plain picture below and a coloured layer on top
 * that the same picture masks, so that only the width of the coloured layer has to change.
 * initWithFrame builds the layers and either shows the target at once or starts two independent
 * jobs: a repeating timer that counts the label up and a single delayed call that draws the fill.
 * Touches are turned into a star position by touchStep and then overwrite rating and userRating.
 * ratingDidChange reads those fields to size the fill, so they must be set before it is called.
 */
#include "catalogue/StarRatingView.h"

#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Touch.h"

#include "platform/foundation/Format.h"

#include <cmath>

namespace {

constexpr const char* kStarsImage = "5starsgray";
// Seconds per unit, so a target of 75 takes about 0.75 s to count up, while the fill appears after
// kFillDelay without waiting for the count.
constexpr double kCountUpInterval = 0.01;
constexpr double kFillDelay = 0.1;

}  // namespace

ui::ColorRef StarRatingView::fillColor() { return ui::Color::colorWithRed(0.929, 0.110, 0.141, 1.0); }

// Leaves tintLayer and label null. ratingDidChange needs tintLayer, so a usable bar comes from
// initWithFrame.
StarRatingView::StarRatingView(const ui::Rect& frame) : ui::View(frame) {}

// Stops whatever is still pending; both references stay null on a bar that was never animated.
StarRatingView::~StarRatingView() {
    if (timer) timer->invalidate();
    if (delayedFill_) delayedFill_->cancel();
}

std::shared_ptr<StarRatingView> StarRatingView::initWithFrame(const ui::Rect& frame, int andRating, bool withLabel,
                                                             bool animated) {
    auto view = std::make_shared<StarRatingView>(frame);
    view->setOpaque(false);
    view->maxrating = andRating;
    view->animated = animated;
    const double width = view->bounds().width(), height = view->bounds().height();

    if (withLabel) {
        view->kLabelAllowance = kLabelWidth;
        view->label = std::make_shared<ui::Label>(ui::Rect(width - kLabelWidth, 0, kLabelWidth, frame.height()));
        view->label->setFont(ui::Font::systemFontOfSize(18));
        view->label->setText(fnd::format("%d%%", andRating));
        view->label->setTextAlignment(ui::TextAlignment::Right);
        view->label->setTextColor(ui::Color::colorWithRed(0.2, 0.2, 0.2, 1.0));
        view->label->setBackgroundColor(ui::Color::clearColor());
        view->addSubview(view->label);
    }

    // The allowance must be settled before this point, because the star picture, the mask and
    // later the fill share this width. A bar 200 wide with a label gets stars from 0 to 150 and
    // the label from 150 to 200.
    const ui::Rect stars(0, 0, width - view->kLabelAllowance, height);
    auto starLayer = ui::Layer::layer();
    starLayer->setContents(ui::Image::named(kStarsImage));
    starLayer->setFrame(stars);
    view->layer()->addSublayer(starLayer);

    view->tintLayer = ui::Layer::layer();
    view->tintLayer->setBackgroundColor(fillColor());
    // Zero width keeps the colour unseen until ratingDidChange gives the layer its size.
    view->tintLayer->setFrame(ui::Rect(0, 0, 0, height));
    auto mask = ui::Layer::layer();
    mask->setContents(ui::Image::named(kStarsImage));
    // The mask spans the whole star row, not the current fill. A growing fill therefore uncovers
    // the stars from the left instead of stretching them, and a fill wider than the row is cut off
    // at its end.
    mask->setFrame(stars);
    view->tintLayer->setMask(mask);
    view->layer()->addSublayer(view->tintLayer);

    if (animated) {
        view->rating = 0;
        view->startCountUp();
        std::weak_ptr<StarRatingView> weak = view;
        view->delayedFill_ = fnd::RunLoop::main().postAfter(kFillDelay, [weak] {
            if (auto self = weak.lock()) self->ratingDidChange();
        });
    } else {
        // Without the count-up there is nothing to wait for: the target shows at once.
        view->rating = view->maxrating;
        view->ratingDidChange();
    }
    return view;
}

void StarRatingView::startCountUp() {
    // Without this, a restart during a running count would leave two timers stepping the same
    // rating.
    if (timer) timer->invalidate();
    // The timer holds the bar only weakly: a bar taken off screen is freed and its timer ends.
    std::weak_ptr<StarRatingView> weak = selfAs<StarRatingView>();
    timer = fnd::Timer::scheduled(kCountUpInterval, true, [weak](fnd::Timer& t) {
        if (auto self = weak.lock()) self->increaseRating();
        else t.invalidate();
    });
}

void StarRatingView::increaseRating() {
    // Tested before the step, so the count never passes the target. With a target of 3, three
    // ticks show 1, 2 and 3 and the fourth stops the timer.
    if (rating >= maxrating) {
        if (timer) timer->invalidate();
        return;
    }
    rating += 1;
    showRatingInLabel();
}

void StarRatingView::showRatingInLabel() {
    if (label) label->setText(fnd::format("%d%%", rating));
}

void StarRatingView::ratingDidChange() {
    tintLayer->setBackgroundColor(fillColor());
    // Below 20 the user has not rated, so the fill goes straight to the target even while rating
    // is still counting. With 150 points of stars and a target of 60 the fill is 90 wide; a user
    // rating of 80 makes it 120.
    const double fraction = userRating < 20 ? maxrating / 100.0 : rating / 100.0;
    tintLayer->setFrame(ui::Rect(0, 0, fraction * (bounds().width() - kLabelAllowance), frame().height()));
}

bool StarRatingView::touchStep(const ui::TouchSet& touches, double& x, double& q) const {
    if (touches.empty() || !touches.back()) return false;
    ui::Point location = touches.back()->locationInView(this);
    const ui::Rect b = bounds();
    if (location.x < b.x() || location.x > b.x() + b.width() || location.y < b.y() || location.y > b.y() + b.height())
        return false;
    // Positions are measured from 5 points inside the left edge. With a width of 155 and a label
    // allowance of 50 a segment is (155 - 50 - 5) / 5 = 20, so a touch at 50 gives x = 45 and q =
    // 2.25, the third star. A touch over the label gives a q above 4, which the callers limit to
    // the fifth star.
    x = location.x - 5;
    const double segment = (b.width() - kLabelAllowance - 5) / 5;
    q = segment > 0 ? x / segment : 0;
    return true;
}

void StarRatingView::touchesMoved(const ui::TouchSet& touches, ui::Event*) {
    double x = 0, q = 0;
    if (!touchStep(touches, x, q)) return;
    const int newRating = q > 4 ? 100 : (static_cast<int>(std::trunc(q)) + 1) * 20;
    // The far left end clears a rating, but only one that is already down to a single star; any
    // other rating is kept and merely redrawn. Clearing returns the bar to its target, with a new
    // count-up if it is animated.
    if (x < 5) {
        if (userRating != 20) {
            ratingDidChange();
            return;
        }
        userRating = 0;
        if (animated) {
            rating = 0;
            startCountUp();
        } else {
            rating = maxrating;
            showRatingInLabel();
        }
        ratingDidChange();
        return;
    }
    userRating = newRating;
    rating = userRating;
    showRatingInLabel();
    ratingDidChange();
}

void StarRatingView::touchesEnded(const ui::TouchSet& touches, ui::Event*) {
    double x = 0, q = 0;
    if (!touchStep(touches, x, q)) return;
    // Zero-based star index: q = 2.25 gives 2 and a rating of 60, and anything past 4 stays at the
    // fifth star. Index 0 acts as a switch between one star and no rating, and clearing here shows
    // the target at once without a count-up.
    const int n = q > 4 ? 4 : static_cast<int>(std::trunc(q));
    if (n != 0) {
        userRating = (n + 1) * 20;
        rating = userRating;
    } else if (userRating == 20) {
        userRating = 0;
        rating = maxrating;
    } else {
        userRating = 20;
        rating = 20;
    }
    ratingDidChange();
    showRatingInLabel();
}
