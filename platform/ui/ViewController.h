// View controllers: a screen's root view and its life cycle, containment and presentation.
//
// The view loads on first use: loadView (the storyboard's or nib's view, else a plain view of the
// screen's size), then viewDidLoad, once. Appearance callbacks come in pairs (will, then did) as
// the view enters or leaves a visible window, as a container shows a child, or as a presentation
// starts and ends; a parent forwards its own to the children whose views are in its view tree.
// Animated transitions end on the run loop's clock after kTransitionDuration; others at once.
//
// Presentation: a presentation made from a child belongs to its root ancestor (so the window's
// root dismisses it); a controller already presenting refuses another (logged). Dismissing from a
// presenter dismisses everything above it; dismissing from a presented controller, or from any
// controller inside a presented one, dismisses that presentation. A full-screen presentation takes
// the presenter's view out of the window until it is dismissed.
//
// Application screens subclass ViewController and override the virtual hooks. Main thread only.
#pragma once

#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class ViewController;
class NavigationController;
class TabBarController;
class NavigationItem;
class TabBarItem;
class Storyboard;
class StoryboardSegue;
class Window;
using ViewControllerRef = std::shared_ptr<ViewController>;

enum class InterfaceOrientation { Unknown = 0, Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };

using InterfaceOrientationMask = unsigned;
namespace OrientationMask {
constexpr InterfaceOrientationMask Portrait = 1u << 1;
constexpr InterfaceOrientationMask PortraitUpsideDown = 1u << 2;
constexpr InterfaceOrientationMask LandscapeRight = 1u << 3;
constexpr InterfaceOrientationMask LandscapeLeft = 1u << 4;
constexpr InterfaceOrientationMask Landscape = LandscapeLeft | LandscapeRight;
constexpr InterfaceOrientationMask All = Portrait | PortraitUpsideDown | Landscape;
constexpr InterfaceOrientationMask AllButUpsideDown = Portrait | Landscape;
}  // namespace OrientationMask
inline InterfaceOrientationMask maskOf(InterfaceOrientation o) { return 1u << static_cast<unsigned>(o); }

enum class ModalPresentationStyle { FullScreen, PageSheet, FormSheet, CurrentContext, Custom, OverFullScreen, OverCurrentContext };
enum class ModalTransitionStyle { CoverVertical, FlipHorizontal, CrossDissolve, PartialCurl };
enum class StatusBarStyle { Default = 0, LightContent = 1, BlackOpaque = 2 };

enum RectEdge : unsigned { RectEdgeNone = 0, RectEdgeTop = 1, RectEdgeLeft = 2, RectEdgeBottom = 4, RectEdgeRight = 8, RectEdgeAll = 15 };

class ViewController : public Responder {
public:
    static constexpr double kTransitionDuration = 0.35;

    ViewController();
    ~ViewController() override;

    // The view, loaded on first use.
    ViewRef view();
    void setView(const ViewRef& view);
    bool isViewLoaded() const { return view_ != nullptr; }
    void loadViewIfNeeded() { (void)view(); }
    // The default takes the view from the storyboard scene or the nib, else makes a plain view of
    // the screen's size.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void didReceiveMemoryWarning() {}
    // Before the view's first layout, and before a layout after setNeedsUpdateConstraints.
    virtual void updateViewConstraints() {}

    // Where the view comes from: a nib loaded with this controller as owner, or (set by a
    // storyboard) a scene's view builder.
    std::string nibName;
    void setViewLoader(std::function<void(ViewController&)> loader) { viewLoader_ = std::move(loader); }
    std::shared_ptr<Storyboard> storyboard() const { return storyboard_; }
    void setStoryboard(std::shared_ptr<Storyboard> s) { storyboard_ = std::move(s); }

    // Title and bar items. Setting the title also titles the navigation item.
    const std::string& title() const { return title_; }
    virtual void setTitle(const std::string& title);
    std::shared_ptr<NavigationItem> navigationItem();
    std::shared_ptr<TabBarItem> tabBarItem();
    void setTabBarItem(std::shared_ptr<TabBarItem> item);

    // Containment. addChildViewController calls willMoveToParentViewController(this);
    // removeFromParentViewController calls didMoveToParentViewController(nullptr).
    ViewControllerRef parentViewController() const;
    const std::vector<ViewControllerRef>& childViewControllers() const { return children_; }
    void addChildViewController(const ViewControllerRef& child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* parent) { (void)parent; }
    virtual void didMoveToParentViewController(ViewController* parent) { (void)parent; }
    bool isMovingToParentViewController() const { return movingTo_; }
    bool isMovingFromParentViewController() const { return movingFrom_; }
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // Presentation.
    void presentViewController(const ViewControllerRef& vc, bool animated, std::function<void()> completion = nullptr);
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = nullptr);
    ViewControllerRef presentedViewController() const;
    ViewControllerRef presentingViewController() const;
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }
    ModalPresentationStyle modalPresentationStyle = ModalPresentationStyle::FullScreen;
    ModalTransitionStyle modalTransitionStyle = ModalTransitionStyle::CoverVertical;
    bool definesPresentationContext = false;

    // Appearance.
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    Appearance appearance() const { return appearance_; }
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    virtual bool shouldAutomaticallyForwardAppearanceMethods() const {
        return automaticallyForwardAppearanceAndRotationMethodsToChildViewControllers();
    }
    virtual bool automaticallyForwardAppearanceAndRotationMethodsToChildViewControllers() const { return true; }

    // Orientation.
    virtual bool shouldAutorotate() const { return true; }
    virtual InterfaceOrientationMask supportedInterfaceOrientations() const;
    virtual InterfaceOrientation preferredInterfaceOrientationForPresentation() const { return InterfaceOrientation::Portrait; }
    // The query of older systems; the default allows portrait only.
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) const {
        return o == InterfaceOrientation::Portrait;
    }
    InterfaceOrientation interfaceOrientation() const;
    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
    virtual bool prefersStatusBarHidden() const { return false; }
    void setNeedsStatusBarAppearanceUpdate() {}

    // Segues (storyboard scenes declare them; see Storyboard.h).
    virtual void prepareForSegue(StoryboardSegue& segue, const ObjectRef& sender) { (void)segue; (void)sender; }
    virtual bool shouldPerformSegueWithIdentifier(const std::string& identifier, const ObjectRef& sender) {
        (void)identifier;
        (void)sender;
        return true;
    }
    void performSegueWithIdentifier(const std::string& identifier, const ObjectRef& sender);

    // Layout of the view under bars.
    unsigned edgesForExtendedLayout = RectEdgeAll;
    bool extendedLayoutIncludesOpaqueBars = false;
    bool automaticallyAdjustsScrollViewInsets = true;
    bool hidesBottomBarWhenPushed = false;
    bool wantsFullScreenLayout = false;

    ResponderRef nextResponder() const override;
    std::string description() const override;

protected:
    // Whether a presentation of this controller takes the presenter off screen (alerts do not).
    virtual bool presentationCoversPresenter() const;
    // Containers hear here that an appearance transition of theirs ended.
    virtual void didEndAppearance(bool appeared) { (void)appeared; }

private:
    friend class View;
    friend class Window;
    friend class NavigationController;
    friend class TabBarController;
    friend class StoryboardSegue;
    friend class Storyboard;

    void rootViewWillMoveToWindow(Window* newWindow);
    void rootViewDidMoveToWindow();
    std::vector<ViewControllerRef> forwardedChildren() const;
    ViewController* rootAncestor();
    ViewController* presentationHolder();
    void finishPresentation(const ViewControllerRef& vc, bool covers, std::function<void()> completion);

    ViewRef view_;
    bool loading_ = false;
    std::function<void(ViewController&)> viewLoader_;
    std::shared_ptr<Storyboard> storyboard_;
    std::string sceneIdentifier_;
    std::string title_;
    std::shared_ptr<NavigationItem> navigationItem_;
    std::shared_ptr<TabBarItem> tabBarItem_;
    std::vector<ViewControllerRef> children_;
    ViewController* parent_ = nullptr;
    bool movingTo_ = false, movingFrom_ = false;
    ViewControllerRef presented_;
    std::weak_ptr<ViewController> presenting_;
    // Where the presenter's view was taken from by a covering presentation, to put it back.
    std::weak_ptr<View> coveredSuperview_;
    std::size_t coveredIndex_ = 0;
    bool coveredPresenter_ = false;
    bool beingPresented_ = false, beingDismissed_ = false;
    Appearance appearance_ = Appearance::Disappeared;
    bool appearanceAnimated_ = false;
    bool windowTransition_ = false;
};

}  // namespace ui
