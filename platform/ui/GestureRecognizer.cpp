/*
 * Follows the touches of a gesture and sends actions when it proves to be a tap, swipe or pan. The
 * base class gathers touches and keeps the window point where the first one landed, against which
 * the subclasses measure movement. They enter recognition through recognize, which may refuse; a
 * pan then reports its later states directly. A failed gesture stays refused until reset makes it
 * Possible again and empties the touch list, which also lets the next touch set a new start.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

GestureRecognizer::~GestureRecognizer() {
    if (view_) {
        auto& list = view_->recognizers_;
        list.erase(std::remove_if(list.begin(), list.end(), [this](const GestureRecognizerRef& g) { return g.get() == this; }),
                   list.end());
    }
}

std::shared_ptr<View> GestureRecognizer::view() const {
    return view_ ? view_->selfAs<View>() : nullptr;
}

void GestureRecognizer::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Drops a gesture in progress straight to Possible; no action hears of a cancellation.
    if (!enabled) reset();
}

Point GestureRecognizer::locationInView(const View* view) const {
    // With no touches held, the start location stands in. Otherwise the window points are
    // averaged: (10, 20) and (30, 40) give (20, 30). A null view leaves the result in window
    // space.
    Point p = startLocation_;
    if (!touches_.empty()) {
        double x = 0, y = 0;
        for (auto& t : touches_) {
            x += t->windowLocation.x;
            y += t->windowLocation.y;
        }
        p = {x / static_cast<double>(touches_.size()), y / static_cast<double>(touches_.size())};
    }
    return view ? view->convertPointFromView(p, nullptr) : p;
}

void GestureRecognizer::touchesBegan(const TouchSet& touches, Event&) {
    // Only the first touch sets the start; further fingers join the list without moving it. Lifted
    // touches stay listed until reset, so the count covers the whole gesture.
    if (touches_.empty() && !touches.empty()) startLocation_ = touches.front()->windowLocation;
    for (auto& t : touches)
        if (std::find(touches_.begin(), touches_.end(), t) == touches_.end()) touches_.push_back(t);
}

// Nothing to store: locationInView reads positions from the touch objects themselves.
void GestureRecognizer::touchesMoved(const TouchSet&, Event&) {}

void GestureRecognizer::touchesEnded(const TouchSet&, Event&) {}

void GestureRecognizer::touchesCancelled(const TouchSet&, Event&) {
    // Only a gesture that has begun and not ended reports Cancelled; otherwise its actions are not
    // called.
    if (state_ == GestureRecognizerState::Began || state_ == GestureRecognizerState::Changed) {
        state_ = GestureRecognizerState::Cancelled;
        sendActions();
    } else {
        fail();
    }
}

void GestureRecognizer::reset() {
    state_ = GestureRecognizerState::Possible;
    touches_.clear();
    recognized_ = false;
}

// A disabled or failed recogniser is refused with its state unchanged. The later refusals fail the
// gesture, so further moves cannot ask again before reset. A delegate or other recogniser that is
// gone refuses nothing.
bool GestureRecognizer::recognize(GestureRecognizerState state) {
    if (!enabled_ || state_ == GestureRecognizerState::Failed) return false;
    if (auto other = mustFail_.lock())
        if (other->hasRecognized()) {
            fail();
            return false;
        }
    if (auto d = delegate.lock())
        if (!d->gestureRecognizerShouldBegin(*this)) {
            fail();
            return false;
        }
    if (view_ && !view_->gestureRecognizerShouldBegin(*this)) {
        fail();
        return false;
    }
    // Set before the actions run, because they read the state, and so that a reset made by an
    // action is not overwritten afterwards.
    state_ = state;
    recognized_ = true;
    sendActions();
    return true;
}

void GestureRecognizer::sendActions() {
    // Keeps the recogniser alive should an action drop the last reference to it. The copied list
    // lets actions add or remove others during the loop; one removed now still runs this time.
    auto keep = selfAs<GestureRecognizer>();
    auto actions = actions_;
    for (auto& a : actions)
        if (a) a(*this);
}

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, Event& event) {
    GestureRecognizer::touchesBegan(touches, event);
    if (static_cast<int>(touches_.size()) > numberOfTouchesRequired) fail();
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, Event&) {
    for (auto& t : touches)
        if (distance(t->windowLocation, startLocation_) > 10) fail();
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, Event&) {
    if (state() != GestureRecognizerState::Possible || touches.empty()) return;
    if (static_cast<int>(touches_.size()) < numberOfTouchesRequired) return fail();
    // Too few taps leaves the state Possible instead of failing, so a later lift with a higher
    // count can still recognise. A higher count than required is accepted too.
    if (touches.front()->tapCount >= numberOfTapsRequired) recognize(GestureRecognizerState::Ended);
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet& touches, Event&) {
    if (state() != GestureRecognizerState::Possible || touches.empty()) return;
    Point p = touches.front()->windowLocation;
    double dx = p.x - startLocation_.x, dy = p.y - startLocation_.y;
    unsigned found = 0;
    // The two tests cannot both hold, as each axis would have to exceed twice the other. A move of
    // (60, 20) is a swipe right; (60, 40) matches neither and waits for more movement.
    if (std::fabs(dx) >= 50 && std::fabs(dx) > 2 * std::fabs(dy)) found = dx > 0 ? SwipeRight : SwipeLeft;
    if (std::fabs(dy) >= 50 && std::fabs(dy) > 2 * std::fabs(dx)) found = dy > 0 ? SwipeDown : SwipeUp;
    if (found == 0) return;
    // `direction` is a mask, so several directions can be accepted. A clear swipe in an unwanted
    // one fails at once, and turning back cannot rescue it.
    if ((direction & found) && static_cast<int>(touches_.size()) >= numberOfTouchesRequired)
        recognize(GestureRecognizerState::Ended);
    else
        fail();
}

void SwipeGestureRecognizer::touchesEnded(const TouchSet&, Event&) {
    if (state() == GestureRecognizerState::Possible) fail();
}

Point PanGestureRecognizer::translationInView(const View* view) const {
    Point now = locationInView(nullptr);
    if (touches_.empty()) now = lastLocation();
    Point start{startLocation_.x + offset_.x, startLocation_.y + offset_.y};
    if (!view) return {now.x - start.x, now.y - start.y};
    // Both ends are converted before subtracting, so the view's own position cancels out.
    Point a = view->convertPointFromView(start, nullptr), b = view->convertPointFromView(now, nullptr);
    return {b.x - a.x, b.y - a.y};
}

void PanGestureRecognizer::setTranslation(Point translation, const View*) {
    Point now = touches_.empty() ? lastLocation() : locationInView(nullptr);
    // Picks the offset that makes the translation read as given from here: start 100, now 130 and
    // translation 0 store 30, and a move to 135 then reads 5.
    offset_ = {now.x - startLocation_.x - translation.x, now.y - startLocation_.y - translation.y};
}

Point PanGestureRecognizer::velocityInView(const View*) const { return velocity_; }

Point PanGestureRecognizer::lastLocation() const { return last_; }

void PanGestureRecognizer::touchesBegan(const TouchSet& touches, Event& event) {
    GestureRecognizer::touchesBegan(touches, event);
    // The inherited reset does not touch these fields, so values of the last gesture are cleared
    // here.
    offset_ = {};
    velocity_ = {};
    last_ = startLocation_;
    lastTime_ = touches.empty() ? 0 : touches.front()->timestamp;
}

void PanGestureRecognizer::touchesMoved(const TouchSet& touches, Event&) {
    if (touches.empty()) return;
    auto& t = touches.front();
    double dt = t->timestamp - lastTime_;
    // Must run before last_ and lastTime_ are overwritten. 12 points in 0.02 seconds give 600 per
    // second; with no time passed the previous velocity stays, avoiding a division by zero.
    if (dt > 0) velocity_ = {(t->windowLocation.x - last_.x) / dt, (t->windowLocation.y - last_.y) / dt};
    last_ = t->windowLocation;
    lastTime_ = t->timestamp;
    if (state() == GestureRecognizerState::Possible) {
        // This move reports Began only; Changed starts with the next one. The start is not
        // shifted, so the first translation already includes the 10 points.
        if (distance(t->windowLocation, startLocation_) >= 10) recognize(GestureRecognizerState::Began);
    } else if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed) {
        // Set directly, not through recognize, so the delegate and view are not asked again on
        // every move.
        setState(GestureRecognizerState::Changed);
        sendActions();
    }
}

void PanGestureRecognizer::touchesEnded(const TouchSet& touches, Event&) {
    // The velocity is left from the last move, so actions run for Ended can still read it.
    if (!touches.empty()) last_ = touches.front()->windowLocation;
    if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed) {
        setState(GestureRecognizerState::Ended);
        sendActions();
    } else {
        fail();
    }
}

}  // namespace ui
