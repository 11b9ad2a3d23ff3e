// The navigation controller: a stack of controllers, the top one's view shown under a navigation
// bar. Pushing and popping run the children's appearance callbacks (while the navigation
// controller itself is on screen) and end on the clock when animated. The delegate hears
// willShow at the start of a transition and didShow on a later turn, after it ended (also when the
// navigation controller first appears).
#pragma once

#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

namespace ui {

class NavigationController;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void navigationControllerWillShowViewControllerAnimated(NavigationController&, ViewController&, bool) {}
    virtual void navigationControllerDidShowViewControllerAnimated(NavigationController&, ViewController&, bool) {}
};

class NavigationController : public ViewController {
public:
    NavigationController();
    explicit NavigationController(const ViewControllerRef& root);

    const std::vector<ViewControllerRef>& viewControllers() const { return childViewControllers(); }
    void setViewControllers(const std::vector<ViewControllerRef>& controllers, bool animated = false);
    void pushViewController(const ViewControllerRef& vc, bool animated);
    ViewControllerRef popViewControllerAnimated(bool animated);
    std::vector<ViewControllerRef> popToRootViewControllerAnimated(bool animated);
    std::vector<ViewControllerRef> popToViewController(const ViewControllerRef& vc, bool animated);
    ViewControllerRef topViewController() const;
    // The top controller, or what is presented over the navigation controller.
    ViewControllerRef visibleViewController() const;

    const NavigationBarRef& navigationBar() const { return bar_; }
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    bool toolbarHidden = true;

    std::weak_ptr<NavigationControllerDelegate> delegate;
    void setDelegate(const std::shared_ptr<NavigationControllerDelegate>& d) { delegate = d; }

    // Where the top controller's view goes: below an opaque bar, under a translucent one.
    Rect contentFrame();

    // The orientation rules of every navigation controller that does not override them (the
    // application may set them once, for the whole class).
    static void setClassOrientationRules(bool shouldAutorotate, InterfaceOrientationMask supported);
    static void resetClassOrientationRules();
    bool shouldAutorotate() const override;
    InterfaceOrientationMask supportedInterfaceOrientations() const override;

    void loadView() override;

protected:
    void didEndAppearance(bool appeared) override;

private:
    // Shows `to` in place of `from`. At the end `added` hear didMove(this) and `removed`
    // didMove(nullptr).
    void transition(const ViewControllerRef& from, const ViewControllerRef& to, bool animated,
                    std::vector<ViewControllerRef> removed, std::vector<ViewControllerRef> added);
    void layoutContent(View& view);
    void notifyDidShow(const ViewControllerRef& vc, bool animated);
    void syncBar();

    NavigationBarRef bar_;
    bool barHidden_ = false;
    bool busy_ = false;
};
using NavigationControllerRef = std::shared_ptr<NavigationController>;

}  // namespace ui
