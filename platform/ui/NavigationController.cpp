/*
 * Manages a stack of child controllers and shows the top one's view together with a navigation
 * bar. Push, pop and setViewControllers announce the moves with willMove, update children_ and the
 * parent links, and then call transition, which syncs the bar, swaps the views and sends the
 * didMove calls. The delegate hears of a coming controller during the transition and of a shown
 * one through a call posted to the run loop. These changes need the controller to be held by a
 * shared_ptr.
 */
#include "platform/ui/NavigationController.h"

#include "platform/ui/ScreenMetrics.h"
#include "platform/ui/Window.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <optional>

namespace ui {

namespace {
struct ClassRules {
    bool rotates;
    InterfaceOrientationMask supported;
};
// While no rules are set, the ViewController answers apply; once set, they hold for every
// navigation controller using these methods.
std::optional<ClassRules>& classRules() {
    static std::optional<ClassRules> rules;
    return rules;
}
}  // namespace

NavigationController::NavigationController() : bar_(std::make_shared<NavigationBar>()) {}

// The root is linked by hand rather than pushed, because transition needs a shared_ptr to this
// object, which does not exist during construction. The bar gets the root's item later, through
// syncBar.
NavigationController::NavigationController(const ViewControllerRef& root) : NavigationController() {
    if (!root) return;
    children_.push_back(root);
    root->parent_ = this;
    root->movingTo_ = true;
    root->willMoveToParentViewController(this);
    root->didMoveToParentViewController(this);
    root->movingTo_ = false;
}

void NavigationController::setClassOrientationRules(bool shouldAutorotate, InterfaceOrientationMask supported) {
    classRules() = ClassRules{shouldAutorotate, supported};
}

void NavigationController::resetClassOrientationRules() { classRules().reset(); }

bool NavigationController::shouldAutorotate() const {
    return classRules() ? classRules()->rotates : ViewController::shouldAutorotate();
}

InterfaceOrientationMask NavigationController::supportedInterfaceOrientations() const {
    return classRules() ? classRules()->supported : ViewController::supportedInterfaceOrientations();
}

ViewControllerRef NavigationController::topViewController() const {
    return children_.empty() ? nullptr : children_.back();
}

ViewControllerRef NavigationController::visibleViewController() const {
    if (auto presented = presentedViewController()) return presented;
    return topViewController();
}

void NavigationController::syncBar() {
    std::vector<NavigationItemRef> items;
    for (auto& c : children_) items.push_back(c->navigationItem());
    bar_->setItems(items);
    auto weak = weakSelf<NavigationController>();
    // This controller owns the bar, so a strong capture here would make a cycle that keeps both
    // alive.
    bar_->onBack = [weak] {
        if (auto nav = weak.lock()) nav->popViewControllerAnimated(true);
    };
}

void NavigationController::loadView() {
    auto root = std::make_shared<View>(screenBounds());
    root->setBackgroundColor(Color::whiteColor());
    setView(root);
    root->addSubview(bar_);
    syncBar();
    if (auto top = topViewController()) root->insertSubviewAtIndex(top->view(), 0);
    auto weak = weakSelf<NavigationController>();
    root->setLayoutFunction([weak](View& v) {
        if (auto nav = weak.lock()) nav->layoutContent(v);
    });
}

Rect NavigationController::contentFrame() {
    Rect b = view()->bounds();
    double top = 0;
    auto vc = topViewController();
    bool under = bar_->isTranslucent() || (vc && vc->extendedLayoutIncludesOpaqueBars);
    // The content starts at the bar's lower edge unless the bar is hidden or the top controller
    // extends under it. With the bar at y 20 and 44 high in a view 480 high, that gives a top of
    // 64 and a height of 416; under a translucent bar with the top edge extended, 0 and 480.
    if (!barHidden_ && !(under && vc && (vc->edgesForExtendedLayout & RectEdgeTop))) top = bar_->frame().maxY();
    return {0, top, b.width(), b.height() - top};
}

void NavigationController::layoutContent(View& v) {
    // The bar sits below the status bar when the navigation controller reaches the top of the
    // window.
    double barY = 0;
    if (v.windowPtr() && v.convertPointToView(Point{}, nullptr).y <= 0) barY = statusBarHeight();
    bar_->setFrame(Rect{0, barY, v.bounds().width(), NavigationBar::kHeight});
    bar_->setHidden(barHidden_);
    // Read after the bar is placed, since it uses the bar's frame.
    Rect content = contentFrame();
    // During a transition both the old and the new view can be here, and they get the same frame;
    // a child with no view yet is skipped.
    for (auto& c : children_)
        if (c->view_ && c->view_->superviewPtr() == &v) c->view_->setFrame(content);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    barHidden_ = hidden;
    bar_->setHidden(hidden);
    if (view_) view_->setNeedsLayout();
}

void NavigationController::notifyDidShow(const ViewControllerRef& vc, bool animated) {
    // Both are held weakly while the call waits, so it keeps neither alive, and nothing is
    // reported if either has gone.
    std::weak_ptr<NavigationController> weak = selfAs<NavigationController>();
    std::weak_ptr<ViewController> weakVc = vc;
    fnd::RunLoop::main().post([weak, weakVc, animated] {
        auto nav = weak.lock();
        auto shown = weakVc.lock();
        if (!nav || !shown) return;
        if (auto d = nav->delegate.lock()) d->navigationControllerDidShowViewControllerAnimated(*nav, *shown, animated);
    });
}

void NavigationController::didEndAppearance(bool appeared) {
    if (appeared)
        if (auto top = topViewController()) notifyDidShow(top, appearanceAnimated_);
}

// Expects children_ to hold the new stack already. from and to are the old and new top
// controllers; removed and added are those still owed a didMove call, which moved sends here or
// when the transition finishes.
void NavigationController::transition(const ViewControllerRef& from, const ViewControllerRef& to, bool animated,
                                      std::vector<ViewControllerRef> removed, std::vector<ViewControllerRef> added) {
    auto keep = selfAs<NavigationController>();
    auto moved = [this, removed, added] {
        for (auto& r : removed) {
            r->didMoveToParentViewController(nullptr);
            r->movingFrom_ = false;
        }
        for (auto& a : added) {
            a->didMoveToParentViewController(this);
            a->movingTo_ = false;
        }
    };
    syncBar();
    // With nothing to show or no view loaded, only the bar and the didMove calls are due; loadView
    // adds the top view later.
    if (!to || !view_) return moved();
    to->loadViewIfNeeded();
    if (auto d = delegate.lock()) d->navigationControllerWillShowViewControllerAnimated(*this, *to, animated);
    bool onScreen = appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing;
    // The top is unchanged when setViewControllers alters only what lies below it, so no view is
    // swapped and no appearance calls are made.
    if (from == to) {
        moved();
        if (onScreen) notifyDidShow(to, animated);
        return;
    }
    animated = animated && onScreen;
    if (onScreen) {
        if (from) from->beginAppearanceTransition(false, animated);
        to->beginAppearanceTransition(true, animated);
    }
    to->view()->setFrame(contentFrame());
    view_->insertSubviewBelowSubview(to->view(), bar_);
    busy_ = true;
    std::weak_ptr<NavigationController> weak = keep;
    auto finish = [weak, from, to, animated, onScreen, moved] {
        auto nav = weak.lock();
        if (!nav) return;
        // An animated finish runs after kTransitionDuration, by which time from may be on top
        // again; its view must then stay in place.
        bool fromStays = from && from == nav->topViewController();
        if (from && !fromStays && from->view_ && from->view_->superviewPtr() == nav->view_.get())
            from->view_->removeFromSuperview();
        if (onScreen) {
            if (from) from->endAppearanceTransition();
            to->endAppearanceTransition();
        }
        // moved captures this as a bare pointer; the locked nav keeps that pointer valid here.
        moved();
        nav->busy_ = false;
        if (onScreen) nav->notifyDidShow(to, animated);
    };
    if (animated)
        fnd::RunLoop::main().postAfter(kTransitionDuration, finish);
    else
        finish();
}

void NavigationController::pushViewController(const ViewControllerRef& vc, bool animated) {
    if (!vc) return;
    if (std::find(children_.begin(), children_.end(), vc) != children_.end()) {
        fnd::log("Pushing the same view controller instance more than once is not supported " + vc->description());
        return;
    }
    // Turned away before any state changes, so a refused push leaves both the stack and the
    // controller as they were.
    if (vc->parent_ || !vc->presenting_.expired()) {
        fnd::log("Pushing a controller that is already shown elsewhere is not supported " + vc->description());
        return;
    }
    auto from = topViewController();
    vc->movingTo_ = true;
    vc->willMoveToParentViewController(this);
    children_.push_back(vc);
    vc->parent_ = this;
    transition(from, vc, animated, {}, {vc});
}

ViewControllerRef NavigationController::popViewControllerAnimated(bool animated) {
    if (children_.size() < 2) return nullptr;
    auto popped = children_.back();
    auto result = popToViewController(children_[children_.size() - 2], animated);
    return result.empty() ? nullptr : popped;
}

std::vector<ViewControllerRef> NavigationController::popToRootViewControllerAnimated(bool animated) {
    if (children_.empty()) return {};
    return popToViewController(children_.front(), animated);
}

std::vector<ViewControllerRef> NavigationController::popToViewController(const ViewControllerRef& vc, bool animated) {
    auto it = std::find(children_.begin(), children_.end(), vc);
    // An unknown controller, or the one already on top, pops nothing.
    if (it == children_.end() || it + 1 == children_.end()) return {};
    auto keep = selfAs<NavigationController>();
    std::vector<ViewControllerRef> popped(it + 1, children_.end());
    auto from = children_.back();
    for (auto& p : popped) {
        p->movingFrom_ = true;
        p->willMoveToParentViewController(nullptr);
    }
    // Erasing from it + 1 leaves earlier elements in place, so vc may be a reference into
    // children_, as the two callers above pass.
    children_.erase(it + 1, children_.end());
    for (auto& p : popped) p->parent_ = nullptr;
    // The controllers under the top one leave without being shown.
    for (auto& p : popped)
        if (p != from && p->view_ && p->view_->superviewPtr() == view_.get()) p->view_->removeFromSuperview();
    // With A, B, C, D popped to B, C and D are removed: C's view went just above, and D's goes
    // when the transition finishes.
    transition(from, vc, animated, popped, {});
    return popped;
}

// Splits the change into leaving and arriving controllers: going from A, B, C to A, D removes B
// and C and adds D, while A gets no move calls. The last entry becomes the top.
void NavigationController::setViewControllers(const std::vector<ViewControllerRef>& controllers, bool animated) {
    auto keep = selfAs<NavigationController>();
    auto from = topViewController();
    std::vector<ViewControllerRef> removed;
    for (auto& c : children_)
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) removed.push_back(c);
    for (auto& r : removed) {
        r->movingFrom_ = true;
        r->willMoveToParentViewController(nullptr);
    }
    std::vector<ViewControllerRef> added;
    for (auto& c : controllers)
        if (c && std::find(children_.begin(), children_.end(), c) == children_.end()) added.push_back(c);
    for (auto& c : added)
        if (c->parent_) c->removeFromParentViewController();
    for (auto& c : children_) c->parent_ = nullptr;
    children_.clear();
    for (auto& c : controllers) {
        // Nulls and repeats are skipped, so A, null, A gives just A.
        if (!c || std::find(children_.begin(), children_.end(), c) != children_.end()) continue;
        if (std::find(added.begin(), added.end(), c) != added.end()) {
            c->movingTo_ = true;
            c->willMoveToParentViewController(this);
        }
        children_.push_back(c);
        c->parent_ = this;
    }
    auto to = topViewController();
    for (auto& r : removed)
        if (r != from && r->view_ && view_ && r->view_->superviewPtr() == view_.get()) r->view_->removeFromSuperview();
    // An empty result makes transition return before its view swap, so the old top's view is taken
    // out here.
    if (from && !to && from->view_) from->view_->removeFromSuperview();
    transition(from, to, animated, removed, added);
}

}  // namespace ui
