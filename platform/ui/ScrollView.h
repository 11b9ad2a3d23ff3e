// Scroll views: the bounds' origin is the content offset, so subviews placed in content
// coordinates move as the offset changes. Every change of the offset (set in code, by a drag, by
// a deceleration or by a step of a scrolling animation) tells the delegate didScroll; setting the
// content size, a reload or a layout never does.
//
// A person's scrolling is simulated by tests (simulateDrag, simulateScrollTo, or touches from the
// window): willBeginDragging, didScroll for each step, didEndDragging(willDecelerate) and, when
// decelerating, willBeginDecelerating, didScroll steps and didEndDecelerating, all before the
// call returns. An animated offset change moves in steps on the run loop's clock over 0.3 s and
// ends with didEndScrollingAnimation; setting the offset again stops it (without that call), as
// does a drag. A new animated change that interrupts one first puts the content where the earlier
// one was heading, so animations started faster than they end still move the content on.
// Main thread only.
#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace ui {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView& scrollView) { (void)scrollView; }
    virtual void scrollViewWillBeginDragging(ScrollView& scrollView) { (void)scrollView; }
    virtual void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
        (void)scrollView;
        (void)willDecelerate;
    }
    virtual void scrollViewWillBeginDecelerating(ScrollView& scrollView) { (void)scrollView; }
    virtual void scrollViewDidEndDecelerating(ScrollView& scrollView) { (void)scrollView; }
    virtual void scrollViewDidEndScrollingAnimation(ScrollView& scrollView) { (void)scrollView; }
    // The view that zooms; none (the default) means the scroll view does not zoom.
    virtual ViewRef viewForZoomingInScrollView(ScrollView& scrollView) {
        (void)scrollView;
        return nullptr;
    }
    virtual void scrollViewDidZoom(ScrollView& scrollView) { (void)scrollView; }
    virtual void scrollViewDidEndZooming(ScrollView& scrollView, View* view, double scale) {
        (void)scrollView;
        (void)view;
        (void)scale;
    }
};

class ScrollView : public View {
public:
    static constexpr double kScrollAnimationDuration = 0.3;

    ScrollView();
    explicit ScrollView(const Rect& frame);

    // The offset is the bounds' origin; a new origin (from here or from setBounds) tells the
    // delegate didScroll.
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset);
    void setContentOffset(Point offset, bool animated);
    void setBounds(const Rect& bounds) override;

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size) { contentSize_ = size; }
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& inset) { contentInset_ = inset; }
    EdgeInsets scrollIndicatorInsets;

    // The range a person can scroll over: from (-left inset, -top inset) to the far end of the
    // content plus its insets, never less than the start.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;

    // Scrolls the least so that the rectangle (in content coordinates) is in view.
    void scrollRectToVisible(const Rect& rect, bool animated);

    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    bool alwaysBounceVertical = false;
    bool alwaysBounceHorizontal = false;
    bool showsHorizontalScrollIndicator = true;
    bool showsVerticalScrollIndicator = true;
    bool scrollsToTop = true;
    bool directionalLockEnabled = false;
    bool delaysContentTouches = true;
    bool canCancelContentTouches = true;

    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }

    // Zooming: the delegate's viewForZoomingInScrollView is scaled by the zoom scale, and the
    // content size follows its frame. A scale outside [minimum, maximum] is clamped.
    double zoomScale() const { return zoomScale_; }
    void setZoomScale(double scale, bool animated = false);
    double minimumZoomScale() const { return minimumZoomScale_; }
    void setMinimumZoomScale(double scale);
    double maximumZoomScale() const { return maximumZoomScale_; }
    void setMaximumZoomScale(double scale);
    bool bouncesZoom = true;
    bool isZooming() const { return zooming_; }

    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ScrollViewDelegate>& delegate) { delegate_ = delegate; }

    // A person drags the content: the finger moves by `translation` (points, in this view's
    // space; moving up scrolls down) and lifts with `velocity` (points per second, same sense).
    // The offset stays within the scrollable range. With paging the content settles on a page.
    void simulateDrag(Point translation, Point velocity = {});
    // A person drags the content until the offset is `offset` (clamped to the range) and lifts
    // the finger without momentum.
    void simulateScrollTo(Point offset);
    // A person pinches: the zoom scale is multiplied by `factor`, then zooming ends.
    void simulatePinch(double factor);

    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesMoved(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void touchesCancelled(const TouchSet& touches, Event* event) override;

protected:
    // Runs after every change of the offset, before the delegate hears of it.
    virtual void contentOffsetDidChange() {}
    // Whether the touch sequence that just ended dragged the content (a tap did not).
    bool touchDragged() const { return touchDragging_; }

private:
    void init();
    Point clampedOffset(Point p) const;
    // Offset changes of a drag, deceleration or animation step: they do not stop the motion.
    void stepTo(Point offset);
    void stopMotion() {
        ++motion_;
        animationTarget_.reset();
    }
    void animationStep(std::uint64_t motion, Point from, Point to, int step);
    void endDrag(Point velocity, std::uint64_t motion);
    Point pagedTarget(Point velocity) const;

    std::weak_ptr<ScrollViewDelegate> delegate_;
    Size contentSize_;
    EdgeInsets contentInset_;
    bool scrollEnabled_ = true, pagingEnabled_ = false, bounces_ = true;
    bool tracking_ = false, dragging_ = false, decelerating_ = false, zooming_ = false;
    double zoomScale_ = 1, minimumZoomScale_ = 1, maximumZoomScale_ = 1;
    // Bumped by anything that stops a running drag, deceleration or animation.
    std::uint64_t motion_ = 0;
    std::optional<Point> animationTarget_;
    // Touch dragging.
    Point touchStart_, touchLast_;
    bool touchDragging_ = false;
};
using ScrollViewRef = std::shared_ptr<ScrollView>;

// Whether an element's frame counts as within the visible region: it overlaps it or, being
// zero-sized along an axis, lies on it, so that zero-size rows and items are built where they sit.
bool frameMeetsRect(const Rect& frame, const Rect& visible);

}  // namespace ui
