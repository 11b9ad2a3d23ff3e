/*
 * Converts a touch's window-space locations into a view's space, describes the touch as text, and
 * picks an event's touches by the view they began in.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <cstdio>

namespace ui {

Point Touch::locationInView(const View* view) const {
    return view ? view->convertPointFromView(windowLocation, nullptr) : windowLocation;
}

Point Touch::previousLocationInView(const View* view) const {
    return view ? view->convertPointFromView(previousWindowLocation, nullptr) : previousWindowLocation;
}

std::string Touch::description() const {
    // The order must match TouchPhase, whose value is the index.
    static const char* const phases[] = {"Began", "Moved", "Stationary", "Ended", "Cancelled"};
    char head[96];
    std::snprintf(head, sizeof head, "<Touch: %p> phase: %s tap count: %d", static_cast<const void*>(this),
                  phases[static_cast<int>(phase)], tapCount);
    auto w = window();
    auto v = view();
    return std::string(head) + " window: " + (w ? w->description() : "(null)") +
           " view: " + (v ? v->description() : "(null)") + " location in window: " + toString(windowLocation) +
           " previous location in window: " + toString(previousWindowLocation);
}

TouchSet Event::touchesForView(const View* view) const {
    // Views are compared by address. A touch holds its view weakly, so a null argument matches
    // touches whose view is gone or was not set.
    TouchSet out;
    for (auto& t : touches)
        if (t->view().get() == view) out.push_back(t);
    return out;
}

}  // namespace ui
