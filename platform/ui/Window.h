// Windows: the roots of view trees. A window is hidden until made visible; its root controller's
// view fills it. The window turns touches (from a person or a test) into touch events: the touch
// goes to the hit-test view, and first to the gesture recognisers of that view and its ancestors.
// Windows are listed from the first made; the key window is the one last made key. Main thread
// only.
#pragma once

#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

namespace ui {

class Window;
using WindowRef = std::shared_ptr<Window>;

class Window : public View {
public:
    static constexpr double kLevelNormal = 0, kLevelStatusBar = 1000, kLevelAlert = 2000;

    Window();
    explicit Window(const Rect& frame);
    ~Window() override;

    static WindowRef keyWindow();
    // Every live window, in the order made.
    static std::vector<WindowRef> allWindows();
    // Visible windows from the back to the front (by level, then order).
    static std::vector<WindowRef> visibleWindows();

    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    void setHidden(bool hidden) override;
    double windowLevel = kLevelNormal;

    ViewControllerRef rootViewController() const { return root_; }
    void setRootViewController(const ViewControllerRef& vc);
    // The controller on top: the root, or the last controller presented over it.
    ViewControllerRef topViewController() const;

    // Touches in window coordinates. A touch that hits nothing is delivered to nobody.
    TouchRef touchDown(Point location, int tapCount = 1);
    // A touch that lands on `view` at `location` (in the view's space) whatever covers it, as on
    // controls drawn over the whole screen. A view in another window, or in none, is not touched.
    TouchRef touchDownOnView(const ViewRef& view, Point location, int tapCount = 1);
    void touchMove(const TouchRef& touch, Point location);
    void touchUp(const TouchRef& touch);
    void touchCancel(const TouchRef& touch);

    // Asks the top controller whether the interface may turn to the device's new orientation
    // (shouldAutorotate and the supported orientations); returns whether it turned.
    bool attemptRotationToDeviceOrientation(InterfaceOrientation deviceOrientation);
    InterfaceOrientation orientation() const { return orientation_; }

    std::string outlineText() const override;

private:
    TouchRef newTouch(Point location, int tapCount);
    // Hands a new touch to the view it landed on and the recognisers of that view's chain.
    void beginTouch(const TouchRef& touch, const ViewRef& hit);
    void deliver(const TouchRef& touch, TouchPhase phase);
    void becameVisible();

    ViewControllerRef root_;
    InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
};

}  // namespace ui
