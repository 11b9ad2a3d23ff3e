/*
 * Turns touches into control events and runs the actions registered for them. Actions sit in one
 * list of entries, each with a target and a mask of events. A touch that begins starts tracking;
 * moves, the end and a cancel count only while tracking, and they update the highlight before
 * sending their events. The touch handlers hold a reference to the control throughout, because the
 * callbacks they run may release it.
 */
#include "platform/ui/Control.h"

#include "platform/ui/Touch.h"

#include <algorithm>

namespace ui {

// Stored with a null target, so it can be removed only by passing a null target, which matches
// every entry.
void Control::addAction(ControlEvents events, Action action) { addTargetAction(nullptr, events, std::move(action)); }

void Control::addTargetAction(const void* target, ControlEvents events, Action action) {
    // Entries are not merged: registering the same action twice runs it twice.
    if (action) actions_.push_back(Entry{target, events, std::move(action)});
}

void Control::removeTarget(const void* target, ControlEvents events) {
    // Clears just the given events from the matching entries; an entry goes away once it has no
    // events left.
    for (auto& e : actions_)
        if (!target || e.target == target) e.events &= ~events;
    actions_.erase(std::remove_if(actions_.begin(), actions_.end(), [](const Entry& e) { return e.events == 0; }),
                   actions_.end());
}

ControlEvents Control::allControlEvents() const {
    ControlEvents all = 0;
    for (auto& e : actions_) all |= e.events;
    return all;
}

std::size_t Control::actionCount(ControlEvents events) const {
    return static_cast<std::size_t>(
        std::count_if(actions_.begin(), actions_.end(), [events](const Entry& e) { return (e.events & events) != 0; }));
}

void Control::sendActionsForControlEvents(ControlEvents events) {
    // An action may remove actions or close the screen that owns this control.
    auto keep = selfAs<Control>();
    // The matching actions are copied first, so one that adds or removes entries cannot disturb
    // the loop. An action removed by an earlier one still runs this time.
    std::vector<Action> run;
    for (auto& e : actions_)
        if (e.events & events) run.push_back(e.action);
    for (auto& a : run) a(*this);
}

void Control::setEnabled(bool enabled) {
    enabled_ = enabled;
    stateDidChange();
}

void Control::setSelected(bool selected) {
    selected_ = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    stateDidChange();
}

ControlState Control::state() const {
    ControlState s = ControlStateBits::Normal;
    if (highlighted_) s |= ControlStateBits::Highlighted;
    if (!enabled_) s |= ControlStateBits::Disabled;
    if (selected_) s |= ControlStateBits::Selected;
    return s;
}

ViewRef Control::hitTest(Point p, Event* event) {
    // A disabled control is not hit, and neither are its subviews.
    if (!enabled_) return nullptr;
    return View::hitTest(p, event);
}

bool Control::insideWithMargin(Point p) const {
    // The finger may stray 70 points beyond each edge and still count as inside: a control 100 by
    // 40 accepts x from -70 to 170 and y from -70 to 110.
    return bounds().insetBy(-70, -70).contains(p);
}

void Control::touchesBegan(const TouchSet& touches, Event*) {
    if (touches.empty()) return;
    auto keep = selfAs<Control>();
    tracking_ = true;
    touchInside_ = true;
    setHighlighted(true);
    // Both events go out in one send, so an action registered for both runs once.
    sendActionsForControlEvents(touches.front()->tapCount > 1 ? ControlEvent::TouchDown | ControlEvent::TouchDownRepeat
                                                              : ControlEvent::TouchDown);
}

void Control::touchesMoved(const TouchSet& touches, Event*) {
    if (touches.empty() || !tracking_) return;
    auto keep = selfAs<Control>();
    bool inside = insideWithMargin(touches.front()->locationInView(this));
    // Enter and exit are sent only on crossing the margin, ahead of the drag event that every move
    // sends.
    if (inside != touchInside_) {
        touchInside_ = inside;
        setHighlighted(inside);
        sendActionsForControlEvents(inside ? ControlEvent::TouchDragEnter : ControlEvent::TouchDragExit);
    }
    sendActionsForControlEvents(inside ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside);
}

void Control::touchesEnded(const TouchSet& touches, Event*) {
    if (touches.empty() || !tracking_) return;
    auto keep = selfAs<Control>();
    // Cleared before any callback, so a cancel arriving from inside one is ignored.
    tracking_ = false;
    Point location = touches.front()->locationInView(this);
    bool inside = insideWithMargin(location);
    setHighlighted(false);
    // Runs before the actions, so they see whatever it has changed.
    if (inside) didTapInside(location);
    sendActionsForControlEvents(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void Control::touchesCancelled(const TouchSet&, Event*) {
    if (!tracking_) return;
    auto keep = selfAs<Control>();
    tracking_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEvent::TouchCancel);
}

}  // namespace ui
