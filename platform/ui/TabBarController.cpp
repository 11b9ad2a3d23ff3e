/*
 * Shows one child controller at a time above a tab bar, with children, bar items and the selected
 * index matched by position. Selections from code and from taps meet in show, which swaps the
 * views and runs the appearance calls. Before the controller's own view exists, show records only
 * the choice, and loadView later picks it up.
 */
#include "platform/ui/TabBarController.h"

#include "platform/ui/ScreenMetrics.h"

#include <algorithm>

namespace ui {

TabBarController::TabBarController() : tabBar_(std::make_shared<TabBar>()) {}

void TabBarController::setViewControllers(const std::vector<ViewControllerRef>& controllers, bool) {
    auto keep = selfAs<TabBarController>();
    auto old = selectedViewController();
    if (old && old->view_ && view_ && old->view_->superviewPtr() == view_.get()) {
        bool onScreen = appearance_ == Appearance::Appeared;
        if (onScreen) old->beginAppearanceTransition(false, false);
        old->view_->removeFromSuperview();
        if (onScreen) old->endAppearanceTransition();
    }
    // Works on a copy, because removing a child changes children_.
    auto current = children_;
    for (auto& c : current) {
        c->willMoveToParentViewController(nullptr);
        c->removeFromParentViewController();
    }
    std::vector<TabBarItemRef> items;
    for (auto& c : controllers) {
        // Null entries are skipped, so tab indexes count only the real controllers.
        if (!c) continue;
        addChildViewController(c);
        c->didMoveToParentViewController(this);
        items.push_back(c->tabBarItem());
    }
    tabBar_->setItems(items);
    // Done here since the constructor has no shared pointer to this object yet.
    tabBar_->setDelegate(std::static_pointer_cast<TabBarDelegate>(keep));
    // With an old index of 0 left in place, show(0) would find the new first child already
    // selected and never insert its view.
    selectedIndex_ = -1;
    if (!children_.empty()) show(0);
}

ViewControllerRef TabBarController::selectedViewController() const {
    if (selectedIndex_ < 0 || selectedIndex_ >= static_cast<long>(children_.size())) return nullptr;
    return children_[selectedIndex_];
}

void TabBarController::setSelectedViewController(const ViewControllerRef& vc) {
    auto it = std::find(children_.begin(), children_.end(), vc);
    if (it != children_.end()) show(static_cast<long>(it - children_.begin()));
}

void TabBarController::setSelectedIndex(long index) {
    if (index >= 0 && index < static_cast<long>(children_.size())) show(index);
}

// The index must be in range; the callers check it. The outgoing child is read before
// selectedIndex_ changes.
void TabBarController::show(long index) {
    auto keep = selfAs<TabBarController>();
    auto from = selectedViewController();
    auto to = children_[index];
    selectedIndex_ = index;
    tabBar_->setSelectedItem(to->tabBarItem());
    if (!view_ || from == to) return;
    to->loadViewIfNeeded();
    bool onScreen = appearance_ == Appearance::Appeared;
    if (onScreen) {
        if (from) from->beginAppearanceTransition(false, false);
        to->beginAppearanceTransition(true, false);
    }
    if (from && from->view_) from->view_->removeFromSuperview();
    view_->insertSubviewBelowSubview(to->view(), tabBar_);
    layoutContent(*view_);
    if (onScreen) {
        if (from) from->endAppearanceTransition();
        to->endAppearanceTransition();
    }
}

void TabBarController::loadView() {
    auto root = std::make_shared<View>(screenBounds());
    setView(root);
    root->addSubview(tabBar_);
    if (auto vc = selectedViewController()) root->insertSubviewBelowSubview(vc->view(), tabBar_);
    // The controller owns the root view, so a strong capture would form a cycle.
    auto weak = weakSelf<TabBarController>();
    root->setLayoutFunction([weak](View& v) {
        if (auto tab = weak.lock()) tab->layoutContent(v);
    });
}

void TabBarController::layoutContent(View& v) {
    Rect b = v.bounds();
    // In a view 480 high the bar starts at 431 and the content gets the 431 above it.
    tabBar_->setFrame(Rect{0, b.height() - TabBar::kHeight, b.width(), TabBar::kHeight});
    // Tests view_ directly so that layout does not load a child's view.
    if (auto vc = selectedViewController())
        if (vc->view_) vc->view_->setFrame(Rect{0, 0, b.width(), b.height() - TabBar::kHeight});
}

void TabBarController::tabBarDidSelectItem(TabBar&, TabBarItem& item) {
    auto keep = selfAs<TabBarController>();
    for (std::size_t i = 0; i < children_.size(); ++i) {
        auto vc = children_[i];
        if (vc->tabBarItem().get() != &item) continue;
        auto d = delegate.lock();
        if (d && !d->tabBarControllerShouldSelectViewController(*this, *vc)) {
            // The bar has already marked the tapped item, so a refusal has to put the mark back.
            if (auto current = selectedViewController()) tabBar_->setSelectedItem(current->tabBarItem());
            return;
        }
        // For the tab already showing, this swaps nothing, yet the delegate is still told.
        show(static_cast<long>(i));
        if (d) d->tabBarControllerDidSelectViewController(*this, *vc);
        return;
    }
}

}  // namespace ui
