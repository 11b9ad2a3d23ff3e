// Responders: views and controllers. Touches a responder does not handle go up the responder
// chain (a view's controller when it is the controller's root view, else its superview). The
// first responder is process-wide: one at a time. Main thread only.
#pragma once

#include "platform/ui/Object.h"

#include <memory>
#include <vector>

namespace ui {

class Touch;
class Event;
using TouchRef = std::shared_ptr<Touch>;
using TouchSet = std::vector<TouchRef>;

class Responder : public Object {
public:
    virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    // Fails when this responder cannot become first responder or the current one refuses to resign.
    virtual bool becomeFirstResponder();
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    static std::shared_ptr<Responder> currentFirstResponder();

    // The default passes the touches to the next responder.
    virtual void touchesBegan(const TouchSet& touches, Event* event);
    virtual void touchesMoved(const TouchSet& touches, Event* event);
    virtual void touchesEnded(const TouchSet& touches, Event* event);
    virtual void touchesCancelled(const TouchSet& touches, Event* event);
};
using ResponderRef = std::shared_ptr<Responder>;

}  // namespace ui
