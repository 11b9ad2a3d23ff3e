// Touches and touch events, made by the window when a finger (a test) goes down, moves and lifts.
#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Responder.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class View;
class Window;
class GestureRecognizer;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class Touch : public Object {
public:
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
    double timestamp = 0;

    // The view the touch began in (the hit-test result) and its window.
    std::shared_ptr<View> view() const { return view_.lock(); }
    std::shared_ptr<Window> window() const { return window_.lock(); }
    // Location in a view's space (null: the window's).
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;
    // "<Touch: 0x…> phase: Began tap count: 1 window: <…> view: <…> location in window: {x, y}
    // previous location in window: {x, y}"; the view part is the view's own description.
    std::string description() const override;

    // Set by the window as the touch moves.
    Point windowLocation, previousWindowLocation;
    std::weak_ptr<View> view_;
    std::weak_ptr<Window> window_;
    std::vector<std::weak_ptr<GestureRecognizer>> recognizers_;
};

class Event : public Object {
public:
    double timestamp = 0;
    TouchSet touches;
    const TouchSet& allTouches() const { return touches; }
    TouchSet touchesForView(const View* view) const;
};

}  // namespace ui
