/*
 * Keeps the process's list of windows and its key window, shows windows together with their
 * controllers' appearance calls, and carries touches to gesture recognisers and views. touchDown()
 * or touchDownOnView() makes a touch and fixes its view and recognisers; touchMove(), touchUp()
 * and touchCancel() then go through deliver(), which serves the recognisers before the view. Once
 * a touch has ended or been cancelled, further calls with it are ignored. The list and the key
 * pointer do not own the windows, so the destructor takes a window out of both.
 */
#include "platform/ui/Window.h"

#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScreenMetrics.h"

#include "platform/device/Application.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>

namespace ui {

namespace {

// Never destroyed: windows held by other process-wide objects leave it at exit.
std::vector<Window*>& registry() {
    static auto* windows = new std::vector<Window*>();
    return *windows;
}

Window*& keyWindowPtr() {
    static Window* key = nullptr;
    return key;
}

// Gives null for a window that no shared_ptr owns, such as one still being constructed, so
// allWindows() leaves it out.
WindowRef share(Window* w) { return w ? std::static_pointer_cast<Window>(w->weak_from_this().lock()) : nullptr; }

// Tap recognisers of views above the touched control do not take the control's taps.
bool blockedByControl(const GestureRecognizer& g, View* hit) {
    if (!dynamic_cast<const TapGestureRecognizer*>(&g)) return false;
    // The nearest enabled control at or above the hit view decides; disabled ones are passed over.
    // With a label inside an enabled button inside a panel, a touch on the label blocks the
    // panel's tap recogniser but not those of the button or the label.
    for (View* v = hit; v; v = v->superview().get()) {
        auto control = dynamic_cast<Control*>(v);
        if (control && control->isEnabled()) {
            View* owner = g.view().get();
            return owner != control && control->isDescendantOfView(owner);
        }
    }
    return false;
}

}  // namespace

Window::Window() : Window(screenBounds()) {}

Window::Window(const Rect& frame) : View(frame) {
    // A new window starts hidden, so its first setHidden(false) is a real change and reaches
    // becameVisible().
    View::setHidden(true);
    registry().push_back(this);
}

Window::~Window() {
    auto& list = registry();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (keyWindowPtr() == this) keyWindowPtr() = nullptr;
}

WindowRef Window::keyWindow() { return share(keyWindowPtr()); }

std::vector<WindowRef> Window::allWindows() {
    std::vector<WindowRef> out;
    for (Window* w : registry())
        if (auto s = share(w)) out.push_back(s);
    return out;
}

std::vector<WindowRef> Window::visibleWindows() {
    std::vector<WindowRef> out;
    for (auto& w : allWindows())
        if (!w->isHidden()) out.push_back(w);
    // The sort is stable, so windows of equal level stay in order of creation: levels 0, 1, 0 come
    // out as first, third, second.
    std::stable_sort(out.begin(), out.end(), [](const WindowRef& a, const WindowRef& b) { return a->windowLevel < b->windowLevel; });
    return out;
}

void Window::makeKeyWindow() { keyWindowPtr() = this; }

bool Window::isKeyWindow() const { return keyWindowPtr() == this; }

void Window::makeKeyAndVisible() {
    makeKeyWindow();
    setHidden(false);
}

void Window::setHidden(bool hidden) {
    bool was = isHidden();
    View::setHidden(hidden);
    // Only the change from hidden to shown counts; showing a visible window again must not repeat
    // the controllers' appearance calls.
    if (was && !hidden) becameVisible();
}

// Controllers already in the window appear when it shows, parents first.
void Window::becameVisible() {
    std::vector<ViewController*> controllers;
    std::function<void(View&)> collect = [&](View& v) {
        if (v.controller_) controllers.push_back(v.controller_);
        for (auto& s : v.subviews()) collect(*s);
    };
    collect(*this);
    // The callbacks can change the view tree or release controllers, so the list is complete and
    // held by strong references before the first call. All controllers hear of the coming move
    // before one hears that it is done.
    std::vector<ViewControllerRef> keep;
    for (auto* c : controllers) keep.push_back(c->selfAs<ViewController>());
    for (auto* c : controllers) c->rootViewWillMoveToWindow(this);
    for (auto* c : controllers) c->rootViewDidMoveToWindow();
}

void Window::setRootViewController(const ViewControllerRef& vc) {
    if (root_ == vc) return;
    ViewControllerRef old = root_;
    // The old view is removed only while it is still a direct child of this window, as it may have
    // been moved elsewhere.
    if (old && old->view_ && old->view_->superview_ == this) old->view_->removeFromSuperview();
    root_ = vc;
    if (!vc) return;
    ViewRef v = vc->view();
    v->setFrame(bounds());
    // Index 0 puts the root view behind subviews added straight to the window.
    insertSubviewAtIndex(v, 0);
}

ViewControllerRef Window::topViewController() const {
    ViewControllerRef top = root_;
    while (top && top->presentedViewController()) top = top->presentedViewController();
    return top;
}

TouchRef Window::touchDown(Point location, int tapCount) {
    TouchRef touch = newTouch(location, tapCount);
    // The hit test takes an event, so a temporary one carries the touch. When nothing is hit, the
    // caller still gets a touch, without view or recognisers.
    Event probe;
    probe.touches = {touch};
    beginTouch(touch, hitTest(location, &probe));
    return touch;
}

TouchRef Window::touchDownOnView(const ViewRef& view, Point location, int tapCount) {
    // For a view in this window the location is in the view's own coordinates and is converted;
    // otherwise it is kept as given and the touch reaches nothing.
    bool inside = view && view->windowPtr() == this;
    TouchRef touch = newTouch(inside ? view->convertPointToView(location, nullptr) : location, tapCount);
    beginTouch(touch, inside ? view : nullptr);
    return touch;
}

TouchRef Window::newTouch(Point location, int tapCount) {
    auto touch = std::make_shared<Touch>();
    touch->tapCount = tapCount;
    touch->windowLocation = touch->previousWindowLocation = location;
    touch->window_ = std::static_pointer_cast<Window>(weak_from_this().lock());
    touch->timestamp = fnd::Clock::now();
    return touch;
}

void Window::beginTouch(const TouchRef& touch, const ViewRef& hit) {
    if (!hit) return;
    touch->view_ = hit;
    // Recognisers are gathered once, from the hit view up through its superviews. One added or
    // enabled after touch-down does not get this touch.
    for (View* v = hit.get(); v; v = v->superview_)
        for (auto& g : v->gestureRecognizers()) {
            if (!g->isEnabled() || blockedByControl(*g, hit.get())) continue;
            if (auto d = g->delegate.lock())
                if (!d->gestureRecognizerShouldReceiveTouch(*g, *touch)) continue;
            touch->recognizers_.push_back(g);
        }
    deliver(touch, TouchPhase::Began);
}

void Window::touchMove(const TouchRef& touch, Point location) {
    if (!touch || touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Cancelled) return;
    touch->previousWindowLocation = touch->windowLocation;
    touch->windowLocation = location;
    // Time advances by at least a sixtieth of a second even if the clock stood still, so speeds
    // can be worked out between events: from 10.0 with the clock still at 10.0, the move is
    // stamped about 10.017.
    touch->timestamp = std::max(fnd::Clock::now(), touch->timestamp + 1.0 / 60);
    deliver(touch, TouchPhase::Moved);
}

void Window::touchUp(const TouchRef& touch) {
    if (!touch || touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Cancelled) return;
    touch->timestamp = std::max(fnd::Clock::now(), touch->timestamp + 1.0 / 60);
    deliver(touch, TouchPhase::Ended);
}

void Window::touchCancel(const TouchRef& touch) {
    if (!touch || touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Cancelled) return;
    deliver(touch, TouchPhase::Cancelled);
}

// Comparing the recognised state before and after the recognisers run decides what the view hears.
// If a tap is recognised on the Ended delivery and cancels touches in the view, the view gets
// touchesCancelled in place of touchesEnded. The reference in keep holds the window while handlers
// run.
void Window::deliver(const TouchRef& touch, TouchPhase phase) {
    auto keep = std::static_pointer_cast<Window>(weak_from_this().lock());
    touch->phase = phase;
    Event event;
    event.timestamp = touch->timestamp;
    event.touches = {touch};
    TouchSet set{touch};
    std::vector<GestureRecognizerRef> recognizers;
    for (auto& w : touch->recognizers_)
        if (auto g = w.lock()) recognizers.push_back(g);
    auto cancelsView = [&] {
        return std::any_of(recognizers.begin(), recognizers.end(),
                           [](const GestureRecognizerRef& g) { return g->hasRecognized() && g->cancelsTouchesInView; });
    };
    bool cancelledBefore = cancelsView();
    for (auto& g : recognizers) {
        // A recogniser that failed or was disabled midway hears no more of the touch, yet is still
        // reset at its end.
        if (!g->isEnabled() || g->state() == GestureRecognizerState::Failed) continue;
        switch (phase) {
            case TouchPhase::Began: g->touchesBegan(set, event); break;
            case TouchPhase::Moved: g->touchesMoved(set, event); break;
            case TouchPhase::Ended: g->touchesEnded(set, event); break;
            default: g->touchesCancelled(set, event); break;
        }
    }
    if (auto view = touch->view()) {
        bool cancelledNow = cancelsView();
        if (cancelledBefore) {
            // The view heard the cancellation already.
        } else if (cancelledNow && phase != TouchPhase::Began) {
            view->touchesCancelled(set, &event);
        } else {
            switch (phase) {
                case TouchPhase::Began: view->touchesBegan(set, &event); break;
                case TouchPhase::Moved: view->touchesMoved(set, &event); break;
                case TouchPhase::Ended: view->touchesEnded(set, &event); break;
                default: view->touchesCancelled(set, &event); break;
            }
        }
    }
    // The reset waits until the view is served, because cancelsView() reads the recognisers'
    // state.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
        for (auto& g : recognizers) g->reset();
}

bool Window::attemptRotationToDeviceOrientation(InterfaceOrientation deviceOrientation) {
    ViewControllerRef top = topViewController();
    // The topmost presented controller decides, not the root. Being in the orientation already
    // counts as success without asking it; otherwise it must allow rotation and its mask must
    // contain the new orientation.
    if (!top || deviceOrientation == InterfaceOrientation::Unknown) return false;
    if (deviceOrientation == orientation_) return true;
    if (!top->shouldAutorotate() || !(top->supportedInterfaceOrientations() & maskOf(deviceOrientation))) return false;
    orientation_ = deviceOrientation;
    dev::Application::sharedApplication().setStatusBarOrientation(static_cast<dev::InterfaceOrientation>(deviceOrientation));
    return true;
}

std::string Window::outlineText() const { return isKeyWindow() ? "[key]" : ""; }

}  // namespace ui
