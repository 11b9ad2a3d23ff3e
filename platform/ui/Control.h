// Controls: views that send actions for control events. Touches are tracked as the platform does:
// touch down highlights and sends TouchDown; lifting inside the bounds (with a 70-point margin)
// sends TouchUpInside, elsewhere TouchUpOutside. A disabled control takes no touches.
//
// Target-action: addAction(events, block), or addTarget(weak target, member function, events),
// which does nothing once the target is gone. Actions run in the order added.
#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <vector>

namespace ui {

using ControlEvents = unsigned;
namespace ControlEvent {
constexpr ControlEvents TouchDown = 1u << 0;
constexpr ControlEvents TouchDownRepeat = 1u << 1;
constexpr ControlEvents TouchDragInside = 1u << 2;
constexpr ControlEvents TouchDragOutside = 1u << 3;
constexpr ControlEvents TouchDragEnter = 1u << 4;
constexpr ControlEvents TouchDragExit = 1u << 5;
constexpr ControlEvents TouchUpInside = 1u << 6;
constexpr ControlEvents TouchUpOutside = 1u << 7;
constexpr ControlEvents TouchCancel = 1u << 8;
constexpr ControlEvents ValueChanged = 1u << 12;
constexpr ControlEvents EditingDidBegin = 1u << 16;
constexpr ControlEvents EditingChanged = 1u << 17;
constexpr ControlEvents EditingDidEnd = 1u << 18;
constexpr ControlEvents EditingDidEndOnExit = 1u << 19;
constexpr ControlEvents AllTouchEvents = 0x00000FFF;
constexpr ControlEvents AllEditingEvents = 0x000F0000;
constexpr ControlEvents AllEvents = 0xFFFFFFFF;
}  // namespace ControlEvent

using ControlState = unsigned;
namespace ControlStateBits {
constexpr ControlState Normal = 0;
constexpr ControlState Highlighted = 1u << 0;
constexpr ControlState Disabled = 1u << 1;
constexpr ControlState Selected = 1u << 2;
}  // namespace ControlStateBits

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
public:
    using Action = std::function<void(Control&)>;
    using View::View;

    void addAction(ControlEvents events, Action action);
    // A member function of the target, taking the sender as a Control or any subclass of it (the
    // action is skipped when the sender is not of that class), or nothing.
    template <class T, class S>
    void addTarget(const std::shared_ptr<T>& target, void (T::*method)(S&), ControlEvents events) {
        std::weak_ptr<T> weak = target;
        addTargetAction(target.get(), events, [weak, method](Control& c) {
            auto t = weak.lock();
            auto s = dynamic_cast<S*>(&c);
            if (t && s) ((*t).*method)(*s);
        });
    }
    template <class T>
    void addTarget(const std::shared_ptr<T>& target, void (T::*method)(), ControlEvents events) {
        std::weak_ptr<T> weak = target;
        addTargetAction(target.get(), events, [weak, method](Control&) {
            if (auto t = weak.lock()) ((*t).*method)();
        });
    }
    // Removes the actions of a target (every action when null) for the events.
    void removeTarget(const void* target, ControlEvents events);
    void removeAllActions() { actions_.clear(); }
    ControlEvents allControlEvents() const;
    std::size_t actionCount(ControlEvents events) const;
    // Runs the actions registered for any of the events.
    void sendActionsForControlEvents(ControlEvents events);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    ControlState state() const;
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }
    ContentHorizontalAlignment contentHorizontalAlignment = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment contentVerticalAlignment = ContentVerticalAlignment::Center;

    ViewRef hitTest(Point p, Event* event) override;
    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesMoved(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void touchesCancelled(const TouchSet& touches, Event* event) override;

protected:
    // Hooks for subclasses that react to a completed tap (switches, segmented controls).
    virtual void didTapInside(Point location) { (void)location; }
    virtual void stateDidChange() {}

private:
    struct Entry {
        const void* target;
        ControlEvents events;
        Action action;
    };
    void addTargetAction(const void* target, ControlEvents events, Action action);
    bool insideWithMargin(Point p) const;

    std::vector<Entry> actions_;
    bool enabled_ = true, selected_ = false, highlighted_ = false;
    bool tracking_ = false, touchInside_ = false;
};
using ControlRef = std::shared_ptr<Control>;

}  // namespace ui
