// Drives the screens the way a person does: finds views by class, text, tag or accessibility,
// taps, types, swipes and drags through real touches in the front-most window at that point,
// presses alert buttons, and prints the visible windows as an indented outline of views with their
// texts (the outline is also what the runnable application shows).
//
// Every call first runs the layout and display passes, as the end of a turn would. Finding looks
// at views that are not hidden (nor inside a hidden view), front-most window first. Main thread.
#pragma once

#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

struct OutlineOptions {
    bool frames = true;       // "(x y; w h)" after each view
    bool hidden = false;      // include hidden views, marked [hidden]
};

// Back to no class-wide looks for bars and bar items (tests that set them).
void resetAppearanceProxies();

// The outline of a view tree, two spaces per level: the class name, the view's text, its frame,
// tag and accessibility identifier.
std::string outline(const View& root, const OutlineOptions& options = {});

class TestDriver {
public:
    explicit TestDriver(WindowRef window = nullptr);
    // The window the driver works in: the one given, else the key window.
    WindowRef window() const;

    // The layout and display passes.
    void layout() const;

    template <class T>
    std::vector<std::shared_ptr<T>> findAll(const std::function<bool(T&)>& pred = nullptr) const {
        std::vector<std::shared_ptr<T>> out;
        for (auto& v : visibleViews())
            if (auto t = std::dynamic_pointer_cast<T>(v))
                if (!pred || pred(*t)) out.push_back(t);
        return out;
    }
    template <class T>
    std::shared_ptr<T> find(const std::function<bool(T&)>& pred = nullptr) const {
        auto all = findAll<T>(pred);
        return all.empty() ? nullptr : all.front();
    }
    // A label's text, a button's title, a text field's text or placeholder, a bar's title.
    ViewRef findByText(const std::string& text) const;
    std::vector<ViewRef> findAllByText(const std::string& text) const;
    ViewRef findByTag(long tag) const;
    // By accessibility identifier or label.
    ViewRef findByAccessibility(const std::string& idOrLabel) const;
    bool isShowing(const std::string& text) const { return findByText(text) != nullptr; }

    // Taps the middle of the view's visible part. True when the touch reached the view or one of
    // its descendants, or for a view that takes no touches, the ancestor that took them (false when
    // something covers it, it refuses touches or it is not on screen).
    bool tap(const ViewRef& view, int tapCount = 1);
    bool tapText(const std::string& text);
    bool tapAt(Point windowPoint, int tapCount = 1);
    // The button a navigation bar shows for the item, or the back button.
    bool tapBarButtonItem(const BarButtonItemRef& item);
    bool tapBack();
    bool selectTab(const std::string& title);

    // Taps the field unless it is editing, then types the text a character at a time.
    bool type(const TextFieldRef& field, const std::string& text);
    bool pressReturn(const TextFieldRef& field);
    bool pressClear(const TextFieldRef& field);

    // A finger from the middle of the view along the direction, in steps.
    bool swipe(const ViewRef& view, SwipeDirection direction, double distance = 120, int steps = 6);
    // A finger from one point to another of the view's space, in steps.
    bool drag(const ViewRef& view, Point from, Point to, int steps = 6);

    // The alert on top: an alert view over everything, else an alert controller presented in the
    // window.
    bool hasAlert() const;
    std::string alertTitle() const;
    std::string alertMessage() const;
    std::vector<std::string> alertButtonTitles() const;
    TextFieldRef alertTextField(long index) const;
    bool pressAlertButton(const std::string& title);
    bool pressAlertButtonAtIndex(long index);

    // Every visible window, back to front.
    std::string outline(const OutlineOptions& options = {}) const;

    // Every controller reachable from the windows hears didReceiveMemoryWarning, and
    // "UIApplicationDidReceiveMemoryWarningNotification" is posted.
    void simulateMemoryWarning() const;

private:
    std::vector<ViewRef> visibleViews() const;
    WindowRef windowAt(Point screenPoint) const;
    AlertControllerRef topAlertController() const;
    bool touchPath(const WindowRef& window, const std::vector<Point>& points, const ViewRef& target, int tapCount);

    WindowRef window_;
};

}  // namespace ui
