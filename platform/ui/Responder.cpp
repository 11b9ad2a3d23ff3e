/*
 * Passes one process-wide first responder role between responders: the current holder must agree
 * to resign before another takes over. Touch handlers that are not overridden hand their touches
 * to nextResponder(), and touches that reach the end of the chain are dropped.
 */
#include "platform/ui/Responder.h"

namespace ui {

namespace {
std::weak_ptr<Responder>& firstResponder() {
    // Weak, so the role does not keep a responder alive; once its holder is destroyed, there is no
    // first responder.
    static std::weak_ptr<Responder> current;
    return current;
}
}  // namespace

bool Responder::becomeFirstResponder() {
    auto current = firstResponder().lock();
    if (current.get() == this) return true;
    if (!canBecomeFirstResponder()) return false;
    if (current && !current->resignFirstResponder()) return false;
    firstResponder() = selfAs<Responder>();
    return true;
}

bool Responder::resignFirstResponder() {
    // Resigning without the role succeeds and leaves the actual holder in place.
    if (!isFirstResponder()) return true;
    if (!canResignFirstResponder()) return false;
    firstResponder().reset();
    return true;
}

bool Responder::isFirstResponder() const {
    return firstResponder().lock().get() == this;
}

std::shared_ptr<Responder> Responder::currentFirstResponder() { return firstResponder().lock(); }

void Responder::touchesBegan(const TouchSet& touches, Event* event) {
    if (auto next = nextResponder()) next->touchesBegan(touches, event);
}
void Responder::touchesMoved(const TouchSet& touches, Event* event) {
    if (auto next = nextResponder()) next->touchesMoved(touches, event);
}
void Responder::touchesEnded(const TouchSet& touches, Event* event) {
    if (auto next = nextResponder()) next->touchesEnded(touches, event);
}
void Responder::touchesCancelled(const TouchSet& touches, Event* event) {
    if (auto next = nextResponder()) next->touchesCancelled(touches, event);
}

}  // namespace ui
