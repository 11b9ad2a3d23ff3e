/*
 * Drives a controller's view loading, its place in the parent and child tree, its appearance
 * callbacks and its modal presentations. Appearance is a four-state machine moved by a begin call
 * and a matching end call; containers, window moves and presentations all go through that pair,
 * and each step passes on to children whose views lie inside the parent's. Presenting and
 * dismissing begin the transitions before touching the view tree, so the window hooks see a change
 * already under way and leave it alone. Parent links are raw pointers and children are owned, so
 * both sides are updated together.
 */
#include "platform/ui/ViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ScreenMetrics.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

#include "platform/device/Application.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <cstdio>

namespace ui {

ViewController::ViewController() = default;

ViewController::~ViewController() {
    // The view and the children may be held elsewhere and outlive this controller, so their raw
    // pointers back to it are cleared.
    if (view_ && view_->controller_ == this) view_->controller_ = nullptr;
    for (auto& c : children_) c->parent_ = nullptr;
}

// A view given through setView beforehand skips both loadView and viewDidLoad. Setting a null view
// makes the next call load again, with another viewDidLoad.
ViewRef ViewController::view() {
    if (view_) return view_;
    if (loading_) {
        // Asking for the view while it loads: give a plain one rather than loading again.
        fnd::log(className() + ": the view was asked for while it loads");
        setView(std::make_shared<View>(screenBounds()));
        return view_;
    }
    loading_ = true;
    loadView();
    if (!view_) setView(std::make_shared<View>(screenBounds()));
    // Cleared before viewDidLoad, which runs with the view in place and can call view() freely.
    loading_ = false;
    viewDidLoad();
    return view_;
}

void ViewController::setView(const ViewRef& view) {
    if (view_ == view) return;
    if (view_ && view_->controller_ == this) view_->controller_ = nullptr;
    view_ = view;
    if (!view_) return;
    // A view has one controller, so the previous one lets go of it. By now view_ holds its own
    // reference, which keeps the view alive through this.
    if (view_->controller_ && view_->controller_ != this) view_->controller_->view_ = nullptr;
    view_->controller_ = this;
}

void ViewController::loadView() {
    if (viewLoader_) {
        // Runs a copy, so the loader may replace viewLoader_ while it is running. If it sets no
        // view, the nib is tried next.
        auto loader = viewLoader_;
        loader(*this);
        if (view_) return;
    }
    if (!nibName.empty()) {
        // The nib may set the view itself, through its owner; failing that, the first View among
        // its objects is used. With neither, view() supplies a plain one.
        fnd::Value objects = Nib::loadNamed(nibName, selfAs<Object>());
        if (view_) return;
        for (const auto& o : objects.elements())
            if (auto v = o.objectAs<View>()) {
                setView(v);
                return;
            }
        return;
    }
    setView(std::make_shared<View>(screenBounds()));
}

void ViewController::setTitle(const std::string& title) {
    title_ = title;
    // Creates the navigation item if needed, whereas a tab bar item is updated only if it exists;
    // tabBarItem() picks up the title when it makes one.
    navigationItem()->setTitle(title);
    if (tabBarItem_) tabBarItem_->title = title;
}

std::shared_ptr<NavigationItem> ViewController::navigationItem() {
    if (!navigationItem_) {
        navigationItem_ = std::make_shared<NavigationItem>();
        navigationItem_->setTitle(title_);
    }
    return navigationItem_;
}

std::shared_ptr<TabBarItem> ViewController::tabBarItem() {
    if (!tabBarItem_) {
        tabBarItem_ = std::make_shared<TabBarItem>();
        tabBarItem_->title = title_;
    }
    return tabBarItem_;
}

void ViewController::setTabBarItem(std::shared_ptr<TabBarItem> item) { tabBarItem_ = std::move(item); }

ViewControllerRef ViewController::parentViewController() const {
    return parent_ ? parent_->selfAs<ViewController>() : nullptr;
}

void ViewController::addChildViewController(const ViewControllerRef& child) {
    if (!child || child.get() == this || child->parent_ == this) return;
    // The argument may refer to an entry in the old parent's list, which the removal below erases,
    // so a separate reference is kept.
    ViewControllerRef keep = child;
    if (keep->parent_) keep->removeFromParentViewController();
    keep->movingTo_ = true;
    // Called before the link is made: in this hook parentViewController() is still null, while
    // isMovingToParentViewController() is true.
    keep->willMoveToParentViewController(this);
    children_.push_back(keep);
    keep->parent_ = this;
    keep->movingTo_ = false;
}

void ViewController::removeFromParentViewController() {
    if (!parent_) return;
    // The parent's list may hold the last reference, and members are still used after the erase.
    // The child's view stays where it is; taking it out is the caller's job.
    ViewControllerRef keep = selfAs<ViewController>();
    ViewController* parent = parent_;
    auto& list = parent->children_;
    list.erase(std::remove_if(list.begin(), list.end(), [this](const ViewControllerRef& c) { return c.get() == this; }),
               list.end());
    parent_ = nullptr;
    movingFrom_ = true;
    didMoveToParentViewController(nullptr);
    movingFrom_ = false;
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    // Starts at the parent, so a navigation controller does not find itself, and the nearest one
    // wins.
    for (ViewController* p = parent_; p; p = p->parent_)
        if (auto nav = dynamic_cast<NavigationController*>(p)) return nav->selfAs<NavigationController>();
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    for (ViewController* p = parent_; p; p = p->parent_)
        if (auto tab = dynamic_cast<TabBarController*>(p)) return tab->selfAs<TabBarController>();
    return nullptr;
}

// ---- Appearance ----

std::vector<ViewControllerRef> ViewController::forwardedChildren() const {
    // Returns a copy, so callbacks may add or remove children while the caller loops over it.
    std::vector<ViewControllerRef> out;
    if (!view_ || !shouldAutomaticallyForwardAppearanceMethods()) return out;
    for (auto& c : children_)
        if (c->view_ && c->view_->isDescendantOfView(view_.get())) out.push_back(c);
    return out;
}

void ViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    // A call in the direction already taken is ignored, but a reversal is accepted: Appearing can
    // go straight to Disappearing, giving viewWillDisappear without a viewDidAppear. The state
    // changes before the hook, so a repeated call from inside it does nothing.
    ViewControllerRef keep = selfAs<ViewController>();
    if (isAppearing) {
        if (appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared) return;
        loadViewIfNeeded();
        appearance_ = Appearance::Appearing;
        appearanceAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappearing || appearance_ == Appearance::Disappeared) return;
        appearance_ = Appearance::Disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    for (auto& c : forwardedChildren()) c->beginAppearanceTransition(isAppearing, animated);
}

void ViewController::endAppearanceTransition() {
    ViewControllerRef keep = selfAs<ViewController>();
    // Taken before the hooks, which may begin another transition and overwrite the field.
    bool animated = appearanceAnimated_;
    bool appeared;
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(animated);
        appeared = true;
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(animated);
        appeared = false;
    } else {
        return;
    }
    for (auto& c : forwardedChildren()) {
        // A child added while this one was changing may have missed the first half.
        bool stable = appeared ? c->appearance_ == Appearance::Disappeared : c->appearance_ == Appearance::Appeared;
        // A child added in viewDidAppear is still Disappeared, so it gets both halves here. One
        // that has already arrived is left alone, because its end call returns at once.
        if (stable) c->beginAppearanceTransition(appeared, animated);
        c->endAppearanceTransition();
    }
    didEndAppearance(appeared);
}

void ViewController::rootViewWillMoveToWindow(Window* newWindow) {
    // A child whose parent has not yet appeared waits for the parent to forward the transition,
    // instead of appearing ahead of it.
    bool parentShown = !parent_ || parent_->appearance_ == Appearance::Appeared;
    if (newWindow && !newWindow->isHidden()) {
        if (appearance_ == Appearance::Disappeared && parentShown) {
            windowTransition_ = true;
            beginAppearanceTransition(true, false);
        }
    } else if (!newWindow && appearance_ == Appearance::Appeared) {
        windowTransition_ = true;
        beginAppearanceTransition(false, false);
    }
}

void ViewController::rootViewDidMoveToWindow() {
    // Ends only what rootViewWillMoveToWindow began; a transition begun by a container or a
    // presentation is ended by its own code.
    if (!windowTransition_) return;
    windowTransition_ = false;
    endAppearanceTransition();
}

// ---- Presentation ----

ViewController* ViewController::rootAncestor() {
    ViewController* v = this;
    while (v->parent_) v = v->parent_;
    return v;
}

ViewController* ViewController::presentationHolder() {
    for (ViewController* v = this; v; v = v->parent_)
        if (v->presented_) return v;
    return nullptr;
}

ViewControllerRef ViewController::presentedViewController() const {
    for (const ViewController* v = this; v; v = v->parent_)
        if (v->presented_) return v->presented_;
    return nullptr;
}

ViewControllerRef ViewController::presentingViewController() const {
    for (const ViewController* v = this; v; v = v->parent_)
        if (auto p = v->presenting_.lock()) return p;
    return nullptr;
}

bool ViewController::presentationCoversPresenter() const {
    return modalPresentationStyle != ModalPresentationStyle::OverFullScreen &&
           modalPresentationStyle != ModalPresentationStyle::OverCurrentContext &&
           modalPresentationStyle != ModalPresentationStyle::Custom;
}

void ViewController::presentViewController(const ViewControllerRef& vc, bool animated, std::function<void()> completion) {
    if (!vc) return;
    // Presentations hang on the top of the parent chain, so a child's request is refused if its
    // root already presents. A refused request never calls the completion.
    ViewController* presenter = rootAncestor();
    if (presenter->presented_) {
        fnd::log("Warning: Attempt to present " + vc->description() + " on " + presenter->description() +
                 " which is already presenting " + presenter->presented_->description());
        return;
    }
    if (vc->parent_ || !vc->presenting_.expired() || vc.get() == presenter) {
        fnd::log("Application tried to present modally an active controller " + vc->description());
        return;
    }
    ViewControllerRef keepPresenter = presenter->selfAs<ViewController>();
    // Linked before any hook runs, so viewDidLoad and viewWillAppear already see the presenter and
    // isBeingPresented().
    presenter->presented_ = vc;
    vc->presenting_ = keepPresenter;
    vc->beingPresented_ = true;
    bool covers = vc->presentationCoversPresenter();
    vc->coveredPresenter_ = false;
    vc->loadViewIfNeeded();
    if (covers) presenter->beginAppearanceTransition(false, animated);
    // Must come before addSubview: the state is then Appearing, so entering the window does not
    // start a second, unanimated transition.
    vc->beginAppearanceTransition(true, animated);
    Window* window = presenter->view_ ? presenter->view_->windowPtr() : nullptr;
    if (window) {
        vc->view_->setFrame(window->bounds());
        window->addSubview(vc->view_);
    }
    if (animated) {
        std::weak_ptr<ViewController> weakSelf = keepPresenter;
        // The presented controller is kept alive until the end, but the presenter is not: if it is
        // gone by then, neither the finish nor the completion runs.
        fnd::RunLoop::main().postAfter(kTransitionDuration, [weakSelf, vc, covers, completion] {
            if (auto self = weakSelf.lock()) self->finishPresentation(vc, covers, completion);
        });
    } else {
        finishPresentation(vc, covers, std::move(completion));
    }
}

void ViewController::finishPresentation(const ViewControllerRef& vc, bool covers, std::function<void()> completion) {
    if (presented_ != vc) return;   // dismissed before the transition ended
    if (covers && view_ && view_->superview_ && vc->view_ && vc->view_->windowPtr()) {
        View* sup = view_->superview_;
        auto it = std::find(sup->subviews_.begin(), sup->subviews_.end(), view_);
        // Records the place before removal. With the presenter's view at 0 and the presented view
        // at 1 in the window, index 0 is stored, and dismissal inserts it there again, beneath the
        // presented view.
        vc->coveredSuperview_ = sup->selfAs<View>();
        vc->coveredIndex_ = static_cast<std::size_t>(it - sup->subviews_.begin());
        vc->coveredPresenter_ = true;
        view_->removeFromSuperview();
    }
    // The presenter's viewDidDisappear comes before the new controller's viewDidAppear, and
    // isBeingPresented() stays true through both.
    if (covers) endAppearanceTransition();
    vc->endAppearanceTransition();
    vc->beingPresented_ = false;
    if (completion) completion();
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    ViewControllerRef presenter;
    // If A presents B and B presents C, a call on A dismisses B and C, while a call on B or on C
    // dismisses C alone.
    if (ViewController* holder = presentationHolder()) {
        presenter = holder->selfAs<ViewController>();
    } else {
        presenter = presentingViewController();
    }
    if (!presenter || !presenter->presented_) return;
    std::vector<ViewControllerRef> chain;
    for (auto c = presenter->presented_; c; c = c->presented_) chain.push_back(c);
    // A dismissal already under way is not restarted, and the second caller's completion is not
    // called.
    if (chain.front()->beingDismissed_) return;
    for (auto& c : chain) c->beingDismissed_ = true;
    ViewControllerRef top = chain.back();
    ViewControllerRef first = chain.front();
    bool covered = first->presentationCoversPresenter();
    top->beginAppearanceTransition(false, animated);
    if (covered) {
        // Begun before the view goes back, so the return to the window does not start its own
        // transition. The view is put back now, not at the end, so it is there beneath during the
        // animation.
        presenter->beginAppearanceTransition(true, animated);
        if (first->coveredPresenter_ && presenter->view_) {
            if (auto sup = first->coveredSuperview_.lock()) sup->insertSubviewAtIndex(presenter->view_, first->coveredIndex_);
            first->coveredPresenter_ = false;
        }
    }
    // Holds the presenter and the whole chain, so they live until the delayed finish has run.
    auto finish = [presenter, chain, top, covered, completion] {
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            if ((*it)->view_) (*it)->view_->removeFromSuperview();
        top->endAppearanceTransition();
        if (covered) presenter->endAppearanceTransition();
        // Unlinked before the completion, which can therefore present something else from the same
        // presenter.
        presenter->presented_ = nullptr;
        for (auto& c : chain) {
            c->presenting_.reset();
            c->presented_ = nullptr;
            c->beingDismissed_ = false;
        }
        if (completion) completion();
    };
    if (animated)
        fnd::RunLoop::main().postAfter(kTransitionDuration, finish);
    else
        finish();
}

// ---- Orientation, segues, responder chain ----

InterfaceOrientationMask ViewController::supportedInterfaceOrientations() const {
    return isPadIdiom() ? OrientationMask::All : OrientationMask::AllButUpsideDown;
}

InterfaceOrientation ViewController::interfaceOrientation() const {
    // The cast relies on the application numbering its orientations as InterfaceOrientation does.
    return static_cast<InterfaceOrientation>(dev::Application::sharedApplication().statusBarOrientation());
}

void ViewController::performSegueWithIdentifier(const std::string& identifier, const ObjectRef& sender) {
    // A local reference keeps the storyboard alive even if the segue changes this controller's
    // own.
    auto board = storyboard_;
    if (!board) {
        fnd::log("Receiver " + description() + " has no segue with identifier '" + identifier + "'");
        return;
    }
    board->performSegue(*this, identifier, sender);
}

ResponderRef ViewController::nextResponder() const {
    // Reads view_ directly, so asking for the next responder never loads the view. The superview
    // comes first, then the parent controller.
    if (view_ && view_->superview_) return view_->superview();
    if (parent_) return parent_->selfAs<Responder>();
    return nullptr;
}

std::string ViewController::description() const {
    // Ample for a 64-bit address: 18 characters with its 0x, 3 around it and the terminator make
    // 22.
    char buf[32];
    std::snprintf(buf, sizeof buf, ": %p>", static_cast<const void*>(this));
    return "<" + className() + buf;
}

}  // namespace ui
