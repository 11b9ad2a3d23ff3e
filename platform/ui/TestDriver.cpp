/*
 * Drives the interface as a person would and reports what is on screen. Finders run the pending
 * layout passes, then search a flat list of unhidden views, front window first. Taps and drags
 * turn a view's position into screen points, check which window is in front there, and send the
 * touches through touchPath, which lays out again so the caller sees the outcome. The alert
 * helpers look for an AlertView first and fall back to an AlertController on top of the window.
 * Outlines print the same view tree as indented text.
 */
#include "platform/ui/TestDriver.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"

#include "platform/foundation/NotificationCenter.h"

#include <cstdio>

namespace ui {

namespace {

// %g drops trailing zeros and keeps six significant digits, so 44.0 prints as 44 and a third as
// 0.333333.
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// A button's own label and image view are part of the button, not views of their own.
bool isPartOfButton(const View& v) {
    auto button = dynamic_cast<Button*>(v.superview().get());
    return button && button->isOwnPart(v);
}

// One line for each view, two spaces of indent per level, parents before their subviews. A hidden
// view is left out with everything under it unless the options ask for hidden ones. A frame at 15,
// 0 of 290 by 44 prints as (15 0; 290 44).
void outlineInto(const View& v, int depth, const OutlineOptions& options, std::string& out) {
    if (v.isHidden() && !options.hidden) return;
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + v.className();
    std::string text = v.outlineText();
    if (!text.empty()) out += " " + text;
    if (v.isHidden()) out += " [hidden]";
    if (auto c = dynamic_cast<const Control*>(&v)) {
        if (!c->isEnabled()) out += " [disabled]";
        if (c->isSelected()) out += " [selected]";
    }
    if (v.tag() != 0) out += " tag=" + std::to_string(v.tag());
    if (!v.accessibilityIdentifier.empty()) out += " #" + v.accessibilityIdentifier;
    if (options.frames) {
        Rect f = v.frame();
        out += " (" + number(f.x()) + " " + number(f.y()) + "; " + number(f.width()) + " " + number(f.height()) + ")";
    }
    out += "\n";
    for (auto& s : v.subviews())
        if (!isPartOfButton(*s)) outlineInto(*s, depth + 1, options, out);
}

// Parents come before their subviews, and a hidden view or a button's own part drops its whole
// subtree. Only the hidden flag counts: a view scrolled out of sight is still listed, and tap
// makes its own check against the window's bounds.
void collectVisible(const ViewRef& v, std::vector<ViewRef>& out) {
    if (v->isHidden() || isPartOfButton(*v)) return;
    out.push_back(v);
    for (auto& s : v->subviews()) collectVisible(s, out);
}

// The text a person would read: a button's attributed title wins over its plain one, and an empty
// text field is known by its placeholder.
std::string textOf(const View& v) {
    if (auto l = dynamic_cast<const Label*>(&v)) return l->text();
    if (auto b = dynamic_cast<const Button*>(&v)) {
        if (auto a = b->currentAttributedTitle()) return a->string();
        return b->currentTitle();
    }
    if (auto f = dynamic_cast<const TextField*>(&v)) return f->text().empty() ? f->placeholder : f->text();
    return {};
}

void collectControllers(const ViewControllerRef& vc, std::vector<ViewControllerRef>& out) {
    if (!vc) return;
    out.push_back(vc);
    for (auto& c : vc->childViewControllers()) collectControllers(c, out);
    // A presented controller is followed only from the one it names as its presenter, so one that
    // is also reported by another controller is not collected twice.
    if (auto p = vc->presentedViewController())
        if (p->presentingViewController() == vc) collectControllers(p, out);
}

}  // namespace

void resetAppearanceProxies() {
    NavigationBar::resetAppearance();
    BarButtonItem::resetAppearance();
    TabBar::resetAppearance();
    TabBarItem::resetAppearance();
}

// Runs no layout pass, unlike TestDriver::outline, so frames are as the last pass left them.
std::string outline(const View& root, const OutlineOptions& options) {
    std::string out;
    outlineInto(root, 0, options, out);
    return out;
}

TestDriver::TestDriver(WindowRef window) : window_(std::move(window)) {}

// With no window given, the key window is looked up at each call, so the driver follows a change
// of key window.
WindowRef TestDriver::window() const { return window_ ? window_ : Window::keyWindow(); }

void TestDriver::layout() const { View::runPasses(); }

std::vector<ViewRef> TestDriver::visibleViews() const {
    layout();
    std::vector<ViewRef> out;
    auto windows = Window::visibleWindows();
    // The list runs back to front, so it is walked in reverse to put the front window's views
    // first. windowAt relies on the same order.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) collectVisible(*it, out);
    return out;
}

// With several matches, the one in the frontmost window wins, and within a window a parent before
// its subviews.
ViewRef TestDriver::findByText(const std::string& text) const {
    auto all = findAllByText(text);
    return all.empty() ? nullptr : all.front();
}

std::vector<ViewRef> TestDriver::findAllByText(const std::string& text) const {
    std::vector<ViewRef> out;
    for (auto& v : visibleViews())
        if (textOf(*v) == text) out.push_back(v);
    return out;
}

ViewRef TestDriver::findByTag(long tag) const {
    for (auto& v : visibleViews())
        if (v->tag() == tag) return v;
    return nullptr;
}

ViewRef TestDriver::findByAccessibility(const std::string& idOrLabel) const {
    for (auto& v : visibleViews())
        if (v->accessibilityIdentifier == idOrLabel || v->accessibilityLabel == idOrLabel) return v;
    return nullptr;
}

// Takes a screen point and gives the frontmost window whose frame holds it, or null.
WindowRef TestDriver::windowAt(Point p) const {
    auto windows = Window::visibleWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if ((*it)->frame().contains(p)) return *it;
    return nullptr;
}

// Points are in screen coordinates and are made local to the window here. One point is a tap;
// further points become moves, and the touch is lifted at the last. The result tells whether the
// target, or a view inside it, took the touch; with no target, whether any view did. False does
// not mean that nothing was sent.
bool TestDriver::touchPath(const WindowRef& window, const std::vector<Point>& points, const ViewRef& target,
                           int tapCount) {
    if (!window || points.empty()) return false;
    Point origin = window->frame().origin;
    auto local = [&](Point p) { return Point{p.x - origin.x, p.y - origin.y}; };
    TouchRef touch = window->touchDown(local(points.front()), tapCount);
    // Kept from the moment of touch down, because handlers run by the later moves and the lift may
    // change the view tree.
    ViewRef hit = touch->view();
    for (std::size_t i = 1; i < points.size(); ++i) window->touchMove(touch, local(points[i]));
    window->touchUp(touch);
    layout();
    if (!hit) return false;
    if (!target) return true;
    // A view that takes no touches itself (a label in a button) counts as reached through the
    // ancestor that took them.
    bool throughAncestor = !target->isUserInteractionEnabled() && target->isDescendantOfView(hit.get());
    return hit == target || hit->isDescendantOfView(target.get()) || throughAncestor;
}

bool TestDriver::tap(const ViewRef& view, int tapCount) {
    layout();
    if (!view) return false;
    auto w = view->window();
    if (!w || w->isHidden()) return false;
    // Aims at the middle of the part inside the window, not of the whole view. A view from y 540
    // to 640 in a window 568 high is tapped at 554; one wholly outside is not tapped.
    Rect inWindow = view->convertRectToView(view->bounds(), nullptr).intersection(w->bounds());
    if (inWindow.isEmpty()) return false;
    Point screen{inWindow.midX() + w->frame().x(), inWindow.midY() + w->frame().y()};
    WindowRef front = windowAt(screen);
    if (front != w) {
        // Another window covers the point, so it receives the tap, as it would from a finger. The
        // answer is still false because the view asked for was not reached.
        touchPath(front, {screen}, nullptr, tapCount);
        return false;
    }
    return touchPath(w, {screen}, view, tapCount);
}

bool TestDriver::tapText(const std::string& text) { return tap(findByText(text)); }

bool TestDriver::tapAt(Point p, int tapCount) {
    layout();
    return touchPath(windowAt(p), {p}, nullptr, tapCount);
}

bool TestDriver::tapBarButtonItem(const BarButtonItemRef& item) {
    if (!item) return false;
    for (auto& bar : findAll<NavigationBar>())
        if (auto v = bar->viewForItem(item)) return tap(v);
    return false;
}

bool TestDriver::tapBack() {
    for (auto& bar : findAll<NavigationBar>())
        if (auto b = bar->backButton()) return tap(b);
    return false;
}

bool TestDriver::selectTab(const std::string& title) {
    for (auto& bar : findAll<TabBar>())
        for (auto& item : bar->items())
            if (item->title == title) return tap(bar->buttonForItem(item));
    return false;
}

// Taps the field only when it is not being edited, so that editing begins through a real touch.
// The tap's own result is ignored; insertText decides the answer.
bool TestDriver::type(const TextFieldRef& field, const std::string& text) {
    if (!field) return false;
    if (!field->isEditing()) tap(field);
    return field->insertText(text);
}

bool TestDriver::pressReturn(const TextFieldRef& field) { return field && field->pressReturnKey(); }

bool TestDriver::pressClear(const TextFieldRef& field) { return field && field->pressClearButton(); }

// The direction is that of the finger, starting at the view's centre: up by 100 from (160, 200)
// ends at (160, 100).
bool TestDriver::swipe(const ViewRef& view, SwipeDirection direction, double distance, int steps) {
    if (!view) return false;
    Point c = view->bounds().center();
    double dx = direction == SwipeRight ? distance : direction == SwipeLeft ? -distance : 0;
    double dy = direction == SwipeDown ? distance : direction == SwipeUp ? -distance : 0;
    return drag(view, c, Point{c.x + dx, c.y + dy}, steps);
}

// Takes both ends in the view's own coordinates. Steps of 4 give five points, a touch down and
// four moves, at 0, 0.25, 0.5, 0.75 and 1 of the way.
bool TestDriver::drag(const ViewRef& view, Point from, Point to, int steps) {
    layout();
    if (!view) return false;
    auto w = view->window();
    if (!w || w->isHidden()) return false;
    // Keeps the division below from being by zero and ensures at least one move.
    if (steps < 1) steps = 1;
    std::vector<Point> points;
    for (int i = 0; i <= steps; ++i) {
        double t = static_cast<double>(i) / steps;
        // The whole path is converted before the first touch is sent. Converting during the drag
        // would bend it, since the view may move or scroll under the finger.
        Point p = view->convertPointToView(Point{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, nullptr);
        points.push_back(Point{p.x + w->frame().x(), p.y + w->frame().y()});
    }
    WindowRef front = windowAt(points.front());
    // Only the starting point must be uncovered. Unlike tap, nothing is sent to a window in front.
    if (front != w) return false;
    return touchPath(w, points, view, 1);
}

AlertControllerRef TestDriver::topAlertController() const {
    auto w = window();
    if (!w) return nullptr;
    // Null when the top controller is of another kind, so an alert controller counts only while it
    // is on top.
    return std::dynamic_pointer_cast<AlertController>(w->topViewController());
}

bool TestDriver::hasAlert() const { return AlertView::topAlertView() || topAlertController(); }

std::string TestDriver::alertTitle() const {
    if (auto a = AlertView::topAlertView()) return a->title();
    if (auto c = topAlertController()) return c->title();
    return {};
}

std::string TestDriver::alertMessage() const {
    if (auto a = AlertView::topAlertView()) return a->message();
    if (auto c = topAlertController()) return c->message();
    return {};
}

// Titles come in index order from the same alert that pressAlertButtonAtIndex picks, so a position
// here is the index to press there.
std::vector<std::string> TestDriver::alertButtonTitles() const {
    std::vector<std::string> out;
    if (auto a = AlertView::topAlertView()) {
        for (long i = 0; i < a->numberOfButtons(); ++i) out.push_back(a->buttonTitleAtIndex(i));
    } else if (auto c = topAlertController()) {
        for (auto& action : c->actions()) out.push_back(action->title);
    }
    return out;
}

TextFieldRef TestDriver::alertTextField(long index) const {
    if (auto a = AlertView::topAlertView()) return a->textFieldAtIndex(index);
    // The index is checked here because the controller's fields are a plain list; an AlertView is
    // handed the index as it is.
    if (auto c = topAlertController())
        if (index >= 0 && index < static_cast<long>(c->textFields().size())) return c->textFields()[index];
    return nullptr;
}

// With equal titles the first button is pressed; with no match nothing is.
bool TestDriver::pressAlertButton(const std::string& title) {
    auto titles = alertButtonTitles();
    for (std::size_t i = 0; i < titles.size(); ++i)
        if (titles[i] == title) return pressAlertButtonAtIndex(static_cast<long>(i));
    return false;
}

bool TestDriver::pressAlertButtonAtIndex(long index) {
    bool pressed = false;
    if (auto a = AlertView::topAlertView()) {
        pressed = a->pressButtonAtIndex(index);
    } else if (auto c = topAlertController()) {
        if (index >= 0 && index < static_cast<long>(c->actions().size())) pressed = c->pressAction(c->actions()[index]);
    }
    // Lays out after the press, so that what the button's action changed is in place for the next
    // query.
    layout();
    return pressed;
}

std::string TestDriver::outline(const OutlineOptions& options) const {
    layout();
    std::string out;
    // Windows print in the list's own order, back to front, the reverse of the order in which the
    // finders search.
    for (auto& w : Window::visibleWindows()) out += ui::outline(*w, options);
    return out;
}

void TestDriver::simulateMemoryWarning() const {
    // Gathered in full before any is told, so a handler that drops controllers cannot disturb the
    // walk, and the references held here keep each one alive until its call. Hidden windows'
    // controllers are included, and the notification goes out last.
    std::vector<ViewControllerRef> controllers;
    for (auto& w : Window::allWindows()) collectControllers(w->rootViewController(), controllers);
    for (auto& c : controllers) c->didReceiveMemoryWarning();
    fnd::NotificationCenter::defaultCenter().post("UIApplicationDidReceiveMemoryWarningNotification");
}

}  // namespace ui
