// Gesture recognisers attached to views. The window offers each touch to the enabled recognisers
// of the touched view and its ancestors (those whose delegate lets them receive it); a recogniser
// that recognises sends its actions and, with cancelsTouchesInView, the view's touch ends as
// cancelled. A tap on an enabled control is the control's: recognisers of its ancestors do not
// recognise it.
#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Object.h"
#include "platform/ui/Responder.h"

#include <functional>
#include <memory>
#include <vector>

namespace ui {

class View;
class Touch;
class Event;
class GestureRecognizer;

enum class GestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed };

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, Touch&) { return true; }
    virtual bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer&,
                                                                                    GestureRecognizer&) {
        return false;
    }
};

class GestureRecognizer : public Object {
public:
    using Action = std::function<void(GestureRecognizer&)>;
    GestureRecognizer() = default;
    explicit GestureRecognizer(Action action) { addAction(std::move(action)); }
    ~GestureRecognizer() override;

    void addAction(Action action) { actions_.push_back(std::move(action)); }
    // Binds a member function through a weak reference: nothing happens once the target is gone.
    template <class T, class S>
    void addTarget(const std::shared_ptr<T>& target, void (T::*method)(S&)) {
        std::weak_ptr<T> weak = target;
        addAction([weak, method](GestureRecognizer& g) {
            auto t = weak.lock();
            auto s = dynamic_cast<S*>(&g);
            if (t && s) ((*t).*method)(*s);
        });
    }
    template <class T>
    void addTarget(const std::shared_ptr<T>& target, void (T::*method)()) {
        std::weak_ptr<T> weak = target;
        addAction([weak, method](GestureRecognizer&) {
            if (auto t = weak.lock()) ((*t).*method)();
        });
    }
    void removeAllActions() { actions_.clear(); }

    std::shared_ptr<View> view() const;
    GestureRecognizerState state() const { return state_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool cancelsTouchesInView = true;
    bool delaysTouchesBegan = false;
    bool delaysTouchesEnded = true;
    std::weak_ptr<GestureRecognizerDelegate> delegate;
    void setDelegate(const std::shared_ptr<GestureRecognizerDelegate>& d) { delegate = d; }

    // Where the gesture is (the centroid of its touches) in a view's space.
    virtual Point locationInView(const View* view) const;
    std::size_t numberOfTouches() const { return touches_.size(); }
    // This recogniser waits for `other` to fail before it recognises.
    void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other) { mustFail_ = other; }

    // Touch handling, called by the window; subclasses recognise here.
    virtual void touchesBegan(const TouchSet& touches, Event& event);
    virtual void touchesMoved(const TouchSet& touches, Event& event);
    virtual void touchesEnded(const TouchSet& touches, Event& event);
    virtual void touchesCancelled(const TouchSet& touches, Event& event);
    virtual void reset();

    // Asks the delegate and the view whether the gesture may begin; if so moves to `state` and
    // sends the actions. Returns whether it did.
    bool recognize(GestureRecognizerState state);
    // Sends the actions in the current state (continuous gestures report each change).
    void sendActions();
    bool hasRecognized() const { return recognized_; }

protected:
    void fail() { state_ = GestureRecognizerState::Failed; }
    void setState(GestureRecognizerState s) { state_ = s; }
    TouchSet touches_;
    Point startLocation_;   // in the window

private:
    friend class View;
    View* view_ = nullptr;
    std::vector<Action> actions_;
    GestureRecognizerState state_ = GestureRecognizerState::Possible;
    bool enabled_ = true;
    bool recognized_ = false;
    std::weak_ptr<GestureRecognizer> mustFail_;
};

// Recognises after the required number of taps, each lifted within 10 points of where it began.
class TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    int numberOfTapsRequired = 1;
    int numberOfTouchesRequired = 1;
    void touchesBegan(const TouchSet& touches, Event& event) override;
    void touchesMoved(const TouchSet& touches, Event& event) override;
    void touchesEnded(const TouchSet& touches, Event& event) override;
};

enum SwipeDirection : unsigned { SwipeRight = 1, SwipeLeft = 2, SwipeUp = 4, SwipeDown = 8 };

// Recognises a move of at least 50 points, mostly along one of its directions.
class SwipeGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    unsigned direction = SwipeRight;
    int numberOfTouchesRequired = 1;
    void touchesMoved(const TouchSet& touches, Event& event) override;
    void touchesEnded(const TouchSet& touches, Event& event) override;
};

// Begins once the touch has moved 10 points, reports every move, ends when it lifts.
class PanGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    // Points per second along the last move.
    Point velocityInView(const View* view) const;
    void touchesBegan(const TouchSet& touches, Event& event) override;
    void touchesMoved(const TouchSet& touches, Event& event) override;
    void touchesEnded(const TouchSet& touches, Event& event) override;

private:
    Point lastLocation() const;
    Point offset_;   // window-space translation already taken away by setTranslation
    Point velocity_;
    Point last_;
    double lastTime_ = 0;
};

}  // namespace ui
