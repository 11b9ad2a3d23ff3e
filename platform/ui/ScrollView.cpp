/*
 * Scrolls by changing the origin of the bounds: setters, drags, decelerations and animation steps
 * all go through setBounds, which runs contentOffsetDidChange and then the delegate's didScroll.
 * Drags and decelerations loop inside one call, while an animation posts its steps one after
 * another on the main run loop. A motion remembers the value of motion_ and gives up once
 * stopMotion has bumped it, so a callback that calls setContentOffset ends the motion that called
 * it.
 */
#include "platform/ui/ScrollView.h"

#include "platform/ui/Touch.h"

#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr int kDragSteps = 4;
constexpr int kDecelerationSteps = 4;
constexpr int kAnimationSteps = 6;
// How far the content travels after the finger lifts: the lift velocity times this.
constexpr double kDecelerationSeconds = 0.5;
// A touch that moves less than this is a tap, not a drag.
constexpr double kTouchSlop = 10;

Point lerp(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
double smoothstep(double t) { return t * t * (3 - 2 * t); }

// The velocity is the finger's, so a negative one leads to a later page. With pages of 100, offset
// 250 settles at 300 for a negative velocity, 200 for a positive one and 300 for none. The 1e-9
// makes an offset that is a rounding error off a page count as on it.
double pagedAxis(double offset, double page, double velocity) {
    if (page <= 0) return offset;
    double at = offset / page;
    double target = velocity < 0 ? std::floor(at + 1e-9) + 1 : velocity > 0 ? std::ceil(at - 1e-9) - 1 : std::round(at);
    return target * page;
}

// The offset that brings [lo, lo + len) into [start, start + visible) with the least motion.
double revealAxis(double lo, double len, double start, double visible) {
    // A rectangle longer than the visible length cannot fit, so its start is shown.
    if (lo < start || len > visible) return lo;
    if (lo + len > start + visible) return lo + len - visible;
    return start;
}

bool axisMeets(double lo, double len, double start, double visible) {
    if (len > 0) return lo < start + visible && lo + len > start;
    return lo >= start && lo < start + visible;
}

}  // namespace

bool frameMeetsRect(const Rect& frame, const Rect& visible) {
    Rect f = frame.standardized(), v = visible.standardized();
    return axisMeets(f.x(), f.width(), v.x(), v.width()) && axisMeets(f.y(), f.height(), v.y(), v.height());
}

ScrollView::ScrollView() { init(); }
ScrollView::ScrollView(const Rect& frame) : View(frame) { init(); }

void ScrollView::init() { setClipsToBounds(true); }

void ScrollView::setBounds(const Rect& b) {
    Point old = contentOffset();
    View::setBounds(b);
    if (contentOffset() == old) return;
    // Holds the view through the callbacks, which may drop the last other reference to it.
    auto keep = selfAs<ScrollView>();
    setNeedsLayout();
    contentOffsetDidChange();
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(Point offset) {
    stopMotion();
    stepTo(offset);
}

void ScrollView::stepTo(Point offset) { setBounds(Rect{offset, bounds().size}); }

void ScrollView::setContentOffset(Point offset, bool animated) {
    // Animation steps hold just a weak reference, so when selfAs gives null the offset is set at
    // once.
    if (!animated || !selfAs<ScrollView>()) {
        setContentOffset(offset);
        return;
    }
    auto interrupted = animationTarget_;
    stopMotion();
    if (interrupted) {
        stepTo(*interrupted);
        stopMotion();   // whatever didScroll started gives way to this call
    }
    Point from = contentOffset();
    if (from == offset) return;
    animationTarget_ = offset;
    animationStep(motion_, from, offset, 1);
}

void ScrollView::animationStep(std::uint64_t motion, Point from, Point to, int step) {
    std::weak_ptr<ScrollView> weak = weakSelf<ScrollView>();
    fnd::RunLoop::main().postAfter(kScrollAnimationDuration / kAnimationSteps, [weak, motion, from, to, step] {
        auto self = weak.lock();
        if (!self || self->motion_ != motion) return;
        // Steps come 0.05 s apart. From 0 to 100, step 1 lands near 7.4 and step 3 at 50; the last
        // uses the target itself, so rounding cannot leave the offset beside it.
        self->stepTo(step == kAnimationSteps ? to : lerp(from, to, smoothstep(double(step) / kAnimationSteps)));
        // didScroll may have stopped this motion or started another; without this second check
        // both would go on moving the content.
        if (self->motion_ != motion) return;
        if (step < kAnimationSteps) {
            self->animationStep(motion, from, to, step + 1);
            return;
        }
        // Cleared before the callback, so that an animation started there does not take this
        // finished one for interrupted.
        self->animationTarget_.reset();
        if (auto d = self->delegate()) d->scrollViewDidEndScrollingAnimation(*self);
    });
}

Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

Point ScrollView::maximumContentOffset() const {
    Point lo = minimumContentOffset();
    Size visible = bounds().size;
    // With content 500 high, a bottom inset of 20 and 400 visible, the far end is 120. Shorter
    // content gets the start instead, which also keeps the limits in the order std::clamp needs.
    return {std::max(lo.x, contentSize_.width + contentInset_.right - visible.width),
            std::max(lo.y, contentSize_.height + contentInset_.bottom - visible.height)};
}

Point ScrollView::clampedOffset(Point p) const {
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
    Rect r = rect.standardized(), b = bounds();
    Point target = clampedOffset({revealAxis(r.x(), r.width(), b.x(), b.width()),
                                  revealAxis(r.y(), r.height(), b.y(), b.height())});
    if (target != contentOffset()) setContentOffset(target, animated);
}

void ScrollView::setZoomScale(double scale, bool animated) {
    (void)animated;
    // If the minimum exceeds the maximum, the maximum serves as both limits, since std::clamp
    // needs them in order.
    scale = std::clamp(scale, std::min(minimumZoomScale_, maximumZoomScale_), maximumZoomScale_);
    auto keep = selfAs<ScrollView>();
    auto d = delegate();
    ViewRef zooming = d ? d->viewForZoomingInScrollView(*this) : nullptr;
    if (!zooming || scale == zoomScale_) return;
    zoomScale_ = scale;
    Point origin = zooming->frame().origin;
    zooming->setTransform(AffineTransform::makeScale(scale, scale));
    Rect f = zooming->frame();
    // Puts the frame's origin back where it was: if scaling moved it from (0, 0) to (-50, -50),
    // the center shifts by 50 on both axes.
    zooming->setCenter({zooming->center().x + origin.x - f.x(), zooming->center().y + origin.y - f.y()});
    contentSize_ = f.size;
    if (auto again = delegate()) again->scrollViewDidZoom(*this);
}

void ScrollView::setMinimumZoomScale(double scale) { minimumZoomScale_ = scale; }
void ScrollView::setMaximumZoomScale(double scale) { maximumZoomScale_ = scale; }

void ScrollView::simulatePinch(double factor) {
    auto d = delegate();
    ViewRef zooming = d ? d->viewForZoomingInScrollView(*this) : nullptr;
    if (!zooming) return;
    auto keep = selfAs<ScrollView>();
    zooming_ = true;
    setZoomScale(zoomScale_ * factor);
    zooming_ = false;
    if (auto again = delegate()) again->scrollViewDidEndZooming(*this, zooming.get(), zoomScale_);
}

void ScrollView::simulateDrag(Point translation, Point velocity) {
    if (!scrollEnabled_) return;
    auto keep = selfAs<ScrollView>();
    stopMotion();
    std::uint64_t motion = motion_;
    tracking_ = dragging_ = true;
    if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
    Point start = contentOffset();
    // The offset moves against the finger: a translation of -100 from offset 0, if in range, goes
    // through 25, 50, 75 and 100.
    Point target = clampedOffset({start.x - translation.x, start.y - translation.y});
    for (int i = 1; i <= kDragSteps && motion_ == motion; ++i) stepTo(lerp(start, target, double(i) / kDragSteps));
    endDrag(velocity, motion);
}

void ScrollView::simulateScrollTo(Point offset) {
    Point start = contentOffset();
    simulateDrag({start.x - offset.x, start.y - offset.y});
}

Point ScrollView::pagedTarget(Point velocity) const {
    Point o = contentOffset();
    Size page = bounds().size;
    return clampedOffset({pagedAxis(o.x, page.width, velocity.x), pagedAxis(o.y, page.height, velocity.y)});
}

void ScrollView::endDrag(Point velocity, std::uint64_t motion) {
    tracking_ = false;
    bool interrupted = motion_ != motion;
    Point here = contentOffset(), target = here;
    // An interrupted drag keeps the present offset as its target and so reports no deceleration.
    // Otherwise, without paging, a velocity of -200 carries the offset 100 further, within the
    // range.
    if (!interrupted)
        target = pagingEnabled_ ? pagedTarget(velocity)
                                : clampedOffset({here.x - velocity.x * kDecelerationSeconds,
                                                 here.y - velocity.y * kDecelerationSeconds});
    bool decelerate = !interrupted && target != here;
    dragging_ = false;
    if (auto d = delegate()) d->scrollViewDidEndDragging(*this, decelerate);
    if (!decelerate || motion_ != motion) return;
    decelerating_ = true;
    if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
    Point from = contentOffset();
    for (int i = 1; i <= kDecelerationSteps && motion_ == motion; ++i)
        stepTo(i == kDecelerationSteps ? target : lerp(from, target, double(i) / kDecelerationSteps));
    // Reset before the check, so an interrupted deceleration does not leave the flag set;
    // didEndDecelerating is then not sent.
    decelerating_ = false;
    if (motion_ != motion) return;
    if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
}

void ScrollView::touchesBegan(const TouchSet& touches, Event*) {
    if (touches.empty()) return;
    touchStart_ = touchLast_ = touches.front()->locationInView(nullptr);
    touchDragging_ = false;
    tracking_ = true;
}

void ScrollView::touchesMoved(const TouchSet& touches, Event*) {
    if (touches.empty() || !scrollEnabled_) return;
    Point p = touches.front()->locationInView(nullptr);
    if (!touchDragging_) {
        // touchLast_ stays at the start until the slop is passed, so the first scroll covers the
        // whole distance: moves to 6 and then 12 points scroll by 12 at once.
        if (std::hypot(p.x - touchStart_.x, p.y - touchStart_.y) < kTouchSlop) return;
        auto keep = selfAs<ScrollView>();
        touchDragging_ = dragging_ = true;
        stopMotion();
        if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
    }
    Point o = contentOffset();
    stepTo(clampedOffset({o.x - (p.x - touchLast_.x), o.y - (p.y - touchLast_.y)}));
    touchLast_ = p;
}

void ScrollView::touchesEnded(const TouchSet&, Event*) {
    tracking_ = false;
    if (touchDragging_) {
        auto keep = selfAs<ScrollView>();
        // No lift velocity is passed, so the content moves on only to settle on a page or return
        // to the range. touchDragging_ stays set for touchDragged() until the next touch begins.
        endDrag({}, motion_);
    }
}

void ScrollView::touchesCancelled(const TouchSet& touches, Event* event) { touchesEnded(touches, event); }

}  // namespace ui
