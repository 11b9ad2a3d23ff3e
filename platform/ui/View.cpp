/*
 * Keeps the view tree and its layer-backed geometry, and decides when views lay out and draw. A
 * parent owns its children while superview_ is a raw pointer back, so both sides must change
 * together. setNeedsLayout and setNeedsDisplay only mark; the marks climb towards the root, and
 * runPasses, hooked to the end of a run-loop turn, follows them down, layout before display.
 * Adding or removing a view wraps the tree change in move hooks, with the window hooks sent
 * through the whole subtree. Coordinates convert by chaining transforms up to the root.
 */
#include "platform/ui/View.h"

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <cstdio>

namespace ui {

namespace {

bool gForcingEndEditing = false;

// The layout and display passes hook into the end of every run-loop turn, once.
void ensurePassesInstalled() {
    static std::shared_ptr<void> token;
    if (!token) token = fnd::RunLoop::main().addTurnEndObserver([] { View::runPasses(); });
}

}  // namespace

View::View() { init(Rect{}); }
View::View(const Rect& frame) { init(frame); }
View::View(LayerRef layer, const Rect& frame) : layer_(std::move(layer)) { init(frame); }

void View::init(const Rect& frame) {
    if (!layer_) layer_ = Layer::layer();
    layer_->owner_ = this;
    layer_->setFrame(frame);
    ensurePassesInstalled();
}

View::~View() {
    // Children, recognizers and the layer can be held elsewhere and outlive this view, so their
    // raw pointers back to it are cleared.
    for (auto& s : subviews_) {
        s->superview_ = nullptr;
        // A stale listed flag would stop noteWaiting from entering the child in its next parent's
        // list, and its marks would go unseen.
        s->layoutMarks_.listed = s->displayMarks_.listed = false;
    }
    for (auto& g : recognizers_) g->view_ = nullptr;
    if (layer_) layer_->owner_ = nullptr;
}

void View::setFrame(const Rect& frame) {
    noteAnimated("position");
    noteAnimated("bounds");
    layer_->setFrame(frame);
}

void View::setBounds(const Rect& bounds) {
    noteAnimated("bounds");
    layer_->setBounds(bounds);
}

void View::setCenter(Point center) {
    noteAnimated("position");
    layer_->setPosition(center);
}

void View::setTransform(const AffineTransform& t) {
    noteAnimated("transform");
    layer_->setAffineTransform(t);
}

void View::setAlpha(double alpha) {
    noteAnimated("opacity");
    layer_->setOpacity(static_cast<float>(alpha));
}

void View::setHidden(bool hidden) { layer_->setHidden(hidden); }

void View::setBackgroundColor(ColorRef color) {
    noteAnimated("backgroundColor");
    layer_->setBackgroundColor(std::move(color));
}

void View::layerBoundsDidChange(const Rect& old) {
    setNeedsLayout();
    // A view with empty bounds is not drawn; once it has a size its waiting display counts again.
    noteDisplayWaiting();
    Size now = layer_->bounds().size;
    if (now == old.size) return;
    if (autoresizesSubviews_) autoresizeSubviews(old.size);
    if (contentMode_ == ContentMode::Redraw) setNeedsDisplay();
    boundsSizeDidChange(old.size);
}

namespace {

// Shares `delta` among the flexible parts in proportion to their sizes (equally when all are 0).
void distribute(double delta, double& lead, double& size, double& trail, bool fl, bool fs, bool ft) {
    double total = (fl ? lead : 0) + (fs ? size : 0) + (ft ? trail : 0);
    int count = (fl ? 1 : 0) + (fs ? 1 : 0) + (ft ? 1 : 0);
    if (count == 0) return;
    // With delta 50, lead 20 and size 80 flexible and trail fixed, total is 100: lead grows by 10
    // and size by 40. A total of 0 or less splits evenly, which also avoids dividing by zero.
    auto share = [&](double part) { return total > 0 ? delta * part / total : delta / count; };
    double dl = fl ? share(lead) : 0, ds = fs ? share(size) : 0, dt = ft ? share(trail) : 0;
    lead += dl;
    size += ds;
    trail += dt;
}

}  // namespace

void View::autoresizeSubviews(Size oldSize) {
    Size newSize = layer_->bounds().size;
    // A copy, since setFrame can run hooks that change the child list.
    auto subs = subviews_;
    for (auto& sub : subs) {
        unsigned m = sub->autoresizingMask_;
        if (m == AutoresizingNone) continue;
        Rect f = sub->frame();
        // The far margins are measured against the old size. A parent going from 100 to 200 wide,
        // with a child at x = 10, width 80 and only the width flexible, leaves right at 10 and
        // makes the width 180.
        double left = f.x(), width = f.width(), right = oldSize.width - f.maxX();
        double top = f.y(), height = f.height(), bottom = oldSize.height - f.maxY();
        distribute(newSize.width - oldSize.width, left, width, right, m & FlexibleLeftMargin, m & FlexibleWidth,
                   m & FlexibleRightMargin);
        distribute(newSize.height - oldSize.height, top, height, bottom, m & FlexibleTopMargin, m & FlexibleHeight,
                   m & FlexibleBottomMargin);
        sub->setFrame(Rect{left, top, width, height});
    }
}

ColorRef View::tintColor() const {
    for (const View* v = this; v; v = v->superview_)
        if (v->tintColor_) return v->tintColor_;
    return Color::systemTintColor();
}

void View::setTintColor(ColorRef color) {
    tintColor_ = std::move(color);
    tintColorDidChange();
    for (auto& s : subviews_) s->inheritedTintChanged();
}

void View::inheritedTintChanged() {
    // A view with its own tint sees no change, and neither does anything below it.
    if (tintColor_) return;
    tintColorDidChange();
    auto subs = subviews_;
    for (auto& s : subs) s->inheritedTintChanged();
}

ViewRef View::viewWithTag(long tag) {
    if (tag_ == tag) return selfAs<View>();
    for (auto& s : subviews_)
        if (auto found = s->viewWithTag(tag)) return found;
    return nullptr;
}

ViewRef View::superview() const {
    if (!superview_) return nullptr;
    return std::static_pointer_cast<View>(superview_->weak_from_this().lock());
}

Window* View::windowPtr() const {
    for (const View* v = this; v; v = v->superview_)
        if (auto w = dynamic_cast<const Window*>(v)) return const_cast<Window*>(w);
    return nullptr;
}

std::shared_ptr<Window> View::window() const {
    Window* w = windowPtr();
    return w ? std::static_pointer_cast<Window>(w->weak_from_this().lock()) : nullptr;
}

void View::addSubview(const ViewRef& view) { insertSubviewAtIndex(view, subviews_.size()); }

void View::insertSubviewAtIndex(const ViewRef& view, std::size_t index) {
    // Adding a view to itself or to one of its descendants would make a cycle.
    if (!view || view.get() == this || isDescendantOfView(view.get())) return;
    // The argument may refer to an element of the very list that is erased from below, so a copy
    // keeps it.
    ViewRef keep = view;
    if (keep->superview_ == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), keep);
        std::size_t from = static_cast<std::size_t>(it - subviews_.begin());
        subviews_.erase(it);
        // The index counts positions before the erase, so it drops by one when the view stood
        // earlier in the list: in [A, B, C], moving A to index 2 erases A, lowers the index to 1
        // and gives [B, A, C]. This path runs no move hooks.
        if (from < index) --index;
        index = std::min(index, subviews_.size());
        subviews_.insert(subviews_.begin() + static_cast<long>(index), keep);
        renumberSubviews(std::min(from, index));
        return;
    }
    Window* oldWindow = keep->windowPtr();
    Window* newWindow = windowPtr();
    // The will-move hooks run while the old links still stand, and the did-move hooks only after
    // superview_ points to the new parent.
    keep->willMoveToSuperview(this);
    if (oldWindow != newWindow) keep->moveSubtreeToWindow(oldWindow, newWindow, true);
    if (View* old = keep->superview_) {
        old->willRemoveSubview(*keep);
        auto at = std::find(old->subviews_.begin(), old->subviews_.end(), keep);
        const std::size_t from = static_cast<std::size_t>(at - old->subviews_.begin());
        old->subviews_.erase(at);
        old->renumberSubviews(from);
        // Must precede the new parent's marking: noteWaiting skips a child whose listed flag is
        // still set.
        old->unlistChild(*keep);
        old->setNeedsLayout();
    }
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<long>(index), keep);
    renumberSubviews(index);
    keep->superview_ = this;
    if (oldWindow != newWindow) keep->moveSubtreeToWindow(oldWindow, newWindow, false);
    keep->didMoveToSuperview();
    didAddSubview(*keep);
    keep->inheritedTintChanged();
    setNeedsLayout();
    keep->setNeedsLayout();
    // Leaving the old parent dropped any waiting display from its list; this enters it in the new
    // one.
    keep->noteDisplayWaiting();
}

void View::insertSubviewBelowSubview(const ViewRef& view, const ViewRef& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    if (it == subviews_.end()) return addSubview(view);
    insertSubviewAtIndex(view, static_cast<std::size_t>(it - subviews_.begin()));
}

void View::insertSubviewAboveSubview(const ViewRef& view, const ViewRef& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    if (it == subviews_.end()) return addSubview(view);
    insertSubviewAtIndex(view, static_cast<std::size_t>(it - subviews_.begin()) + 1);
}

void View::removeFromSuperview() {
    if (!superview_) return;
    // The parent's list may hold the last reference, and the steps after the erase still use this
    // view.
    ViewRef keep = selfAs<View>();
    View* sup = superview_;
    Window* oldWindow = windowPtr();
    sup->willRemoveSubview(*this);
    willMoveToSuperview(nullptr);
    // Sent while the view is still attached, because a first responder in the subtree resigns here
    // and its callbacks may look for the window.
    if (oldWindow) moveSubtreeToWindow(oldWindow, nullptr, true);
    auto it = std::find_if(sup->subviews_.begin(), sup->subviews_.end(),
                           [this](const ViewRef& v) { return v.get() == this; });
    if (it != sup->subviews_.end()) {
        const std::size_t from = static_cast<std::size_t>(it - sup->subviews_.begin());
        sup->subviews_.erase(it);
        sup->renumberSubviews(from);
    }
    sup->unlistChild(*this);
    superview_ = nullptr;
    if (oldWindow) moveSubtreeToWindow(oldWindow, nullptr, false);
    didMoveToSuperview();
    inheritedTintChanged();
    sup->setNeedsLayout();
}

void View::bringSubviewToFront(const ViewRef& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    ViewRef keep = *it;
    const std::size_t from = static_cast<std::size_t>(it - subviews_.begin());
    subviews_.erase(it);
    subviews_.push_back(keep);
    renumberSubviews(from);
}

void View::sendSubviewToBack(const ViewRef& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    ViewRef keep = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), keep);
    renumberSubviews(0);
}

void View::exchangeSubviewAtIndex(std::size_t i, std::size_t j) {
    if (i >= subviews_.size() || j >= subviews_.size()) return;
    std::swap(subviews_[i], subviews_[j]);
    subviews_[i]->indexInSuperview_ = i;
    subviews_[j]->indexInSuperview_ = j;
}

// indexInSuperview_ must equal the position in subviews_ after each change of the list, as
// visitWaitingChildren orders children by it. Callers pass the lowest changed position.
void View::renumberSubviews(std::size_t from) {
    for (std::size_t i = from; i < subviews_.size(); ++i) subviews_[i]->indexInSuperview_ = i;
}

void View::unlistChild(View& child) {
    for (PassMarks View::*m : {&View::layoutMarks_, &View::displayMarks_}) {
        if (!(child.*m).listed) continue;
        // The parent's below mark is left alone; its next visit recomputes it from the list.
        auto& list = (this->*m).children;
        list.erase(std::remove(list.begin(), list.end(), &child), list.end());
        (child.*m).listed = false;
    }
}

bool View::isDescendantOfView(const View* view) const {
    if (!view) return false;
    for (const View* v = this; v; v = v->superview_)
        if (v == view) return true;
    return false;
}

void View::moveSubtreeToWindow(Window* oldWindow, Window* newWindow, bool before) {
    (void)oldWindow;
    if (before) {
        // Only leaving for no window gives up first responder here; a move between windows does
        // not.
        if (!newWindow && isFirstResponder()) resignFirstResponder();
        willMoveToWindow(newWindow);
        if (controller_) controller_->rootViewWillMoveToWindow(newWindow);
    } else {
        didMoveToWindow();
        if (controller_) controller_->rootViewDidMoveToWindow();
    }
    auto subs = subviews_;
    for (auto& s : subs) s->moveSubtreeToWindow(oldWindow, newWindow, before);
}

AffineTransform View::transformToSuperview() const {
    Rect b = layer_->bounds();
    Point a = layer_->anchorPoint(), p = layer_->position();
    // Moves the anchor point to the origin, applies the transform about it, then puts it at
    // position. Bounds 100 by 40 at the origin, anchor (0.5, 0.5), position (150, 70) and no
    // transform send (0, 0) to (-50, -20) and then to (100, 50).
    return AffineTransform::makeTranslation(-b.x() - a.x * b.width(), -b.y() - a.y * b.height())
        .concat(layer_->affineTransform())
        .concat(AffineTransform::makeTranslation(p.x, p.y));
}

// To the space of `ancestor`, or of the root of the tree (the window) when it is null or not an
// ancestor; the root's own space is the reference, so its position does not count.
AffineTransform View::transformToAncestor(const View* ancestor) const {
    AffineTransform m;
    for (const View* v = this; v != ancestor && v->superview_; v = v->superview_) m = m.concat(v->transformToSuperview());
    return m;
}

Point View::convertPointToView(Point p, const View* view) const {
    // The two spaces meet in the root's, so the result means something only when both views share
    // a root.
    Point inRoot = transformToAncestor(nullptr).apply(p);
    if (!view) return inRoot;
    return view->transformToAncestor(nullptr).inverted().apply(inRoot);
}

Point View::convertPointFromView(Point p, const View* view) const {
    if (!view) return transformToAncestor(nullptr).inverted().apply(p);
    return view->convertPointToView(p, this);
}

Rect View::convertRectToView(const Rect& r, const View* view) const {
    AffineTransform m = transformToAncestor(nullptr);
    if (view) m = m.concat(view->transformToAncestor(nullptr).inverted());
    return r.applying(m);
}

Rect View::convertRectFromView(const Rect& r, const View* view) const {
    if (!view) return r.applying(transformToAncestor(nullptr).inverted());
    return view->convertRectToView(r, this);
}

ViewRef View::hitTest(Point p, Event* event) {
    if (isHidden() || !userInteractionEnabled_ || alpha() <= 0.01) return nullptr;
    // Tested before the children, so a part of a child that sticks out of these bounds takes no
    // touches unless pointInside is overridden.
    if (!pointInside(p, event)) return nullptr;
    auto subs = subviews_;
    // The last child is in front, so the walk runs backwards. Each child gets the point in its own
    // space: for an untransformed child framed at (100, 50) with its bounds at the origin, (110,
    // 60) becomes (10, 10).
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        Point q = (*it)->transformToSuperview().inverted().apply(p);
        if (auto hit = (*it)->hitTest(q, event)) return hit;
    }
    return selfAs<View>();
}

bool View::pointInside(Point p, Event*) const { return layer_->bounds().contains(p); }

void View::addGestureRecognizer(const GestureRecognizerRef& recognizer) {
    if (!recognizer) return;
    if (recognizer->view_ && recognizer->view_ != this) recognizer->view_->removeGestureRecognizer(recognizer);
    if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) == recognizers_.end())
        recognizers_.push_back(recognizer);
    recognizer->view_ = this;
}

void View::removeGestureRecognizer(const GestureRecognizerRef& recognizer) {
    auto it = std::find(recognizers_.begin(), recognizers_.end(), recognizer);
    if (it == recognizers_.end()) return;
    (*it)->view_ = nullptr;
    recognizers_.erase(it);
}

ResponderRef View::nextResponder() const {
    if (controller_) return controller_->selfAs<Responder>();
    return superview();
}

void View::setNeedsLayout() {
    needsLayout_ = true;
    noteLayoutWaiting();
    ensurePassesInstalled();
}

// The walk up stops at the first ancestor already marked: every ancestor of a marked view is marked.
void View::noteWaiting(PassMarks View::*marks) {
    for (View* v = this; View* up = v->superview_; v = up) {
        // Listing comes before the early exit, so a new child is recorded even under a marked
        // parent. Marking C in A > B > C lists C in B and B in A; marking C's sibling D then lists
        // D in B and stops, since B is already marked.
        if (!(v->*marks).listed) {
            (up->*marks).children.push_back(v);
            (v->*marks).listed = true;
        }
        if ((up->*marks).below) break;
        (up->*marks).below = true;
    }
}

void View::noteDisplayWaiting() {
    // Serves a view that has just gained a size or a parent: needsDisplay_ may have been set long
    // before, while the new ancestors hold no mark for it.
    if (needsDisplay_ || displayMarks_.below) noteWaiting(&View::displayMarks_);
}

bool View::displayWaiting() const {
    // An empty view does not wait on its own account, but its marked descendants still count.
    return !isHidden() && ((needsDisplay_ && !bounds().isEmpty()) || displayMarks_.below);
}

// Calls visit on the waiting children from back to front, then drops from the list those that no
// longer wait. Visits run layout or drawing code that can add, remove, reorder or mark children,
// so parent and waiting state are checked again before each visit.
template <class Waiting, class Visit>
void View::visitWaitingChildren(PassMarks View::*marks, Waiting waiting, Visit visit) {
    std::vector<View*>& listed = (this->*marks).children;
    // Collecting and sorting is kept for when few children wait: 3 listed of 12 walk them all (12
    // >= 12), 2 of 12 take the other path.
    if (listed.size() * 4 >= subviews_.size()) {
        // Most children wait: walk them all, and list again any that still wait.
        auto subs = subviews_;
        for (auto& s : subs)
            if (s->superview_ == this && waiting(*s)) visit(*s);
        for (auto& s : subviews_)
            if (!(s.get()->*marks).listed && waiting(*s)) {
                listed.push_back(s.get());
                (s.get()->*marks).listed = true;
            }
    } else {
        // A few wait: take them by position; one marked meanwhile joins if it comes later.
        std::size_t next = 0;
        std::vector<ViewRef> order;
        auto collect = [&] {
            order.clear();
            for (View* c : listed)
                if (c->indexInSuperview_ >= next) order.push_back(c->selfAs<View>());
            std::sort(order.begin(), order.end(), [](const ViewRef& a, const ViewRef& b) {
                return a->indexInSuperview_ < b->indexInSuperview_;
            });
        };
        collect();
        std::size_t seen = listed.size();
        for (std::size_t i = 0; i < order.size(); ++i) {
            View& c = *order[i];
            if (c.superview_ != this || c.indexInSuperview_ < next || !waiting(c)) continue;
            next = c.indexInSuperview_ + 1;
            visit(c);
            if (listed.size() != seen) {
                seen = listed.size();
                collect();
                // Wraps to 0 at the loop's ++i, restarting on the fresh order; next keeps the walk
                // from going back to positions already passed.
                i = static_cast<std::size_t>(-1);
            }
        }
    }
    listed.erase(std::remove_if(listed.begin(), listed.end(),
                                [&](View* c) {
                                    // A child that asked again during its visit stays listed, so
                                    // below stays set and the next round comes back to it.
                                    if (c->superview_ == this && waiting(*c)) return false;
                                    (c->*marks).listed = false;
                                    return true;
                                }),
                 listed.end());
    (this->*marks).below = !listed.empty();
}

void View::layoutIfNeeded() {
    // An ancestor waiting for layout may still move or resize this view, so layout starts from the
    // topmost such ancestor and reaches this view on the way down.
    View* top = this;
    for (View* v = superview_; v; v = v->superview_)
        if (v->needsLayout_) top = v;
    ViewRef keep = top->selfAs<View>();
    top->layoutSubtree(0);
}

void View::layoutSubviews() {
    if (layoutFunction_) {
        // The function may replace itself while running; the copy keeps the running one alive.
        auto fn = layoutFunction_;
        fn(*this);
    }
}

void View::setLayoutFunction(LayoutFunction fn) {
    layoutFunction_ = std::move(fn);
    setNeedsLayout();
}

void View::setNeedsUpdateConstraints() {
    needsUpdateConstraints_ = true;
    setNeedsLayout();
}

void View::updateConstraintsIfNeeded() {
    if (!needsUpdateConstraints_) return;
    // Cleared first, so a request made during the update is not lost.
    needsUpdateConstraints_ = false;
    updateConstraints();
    if (controller_) controller_->updateViewConstraints();
}

void View::layoutSubtree(int depth) {
    updateConstraintsIfNeeded();
    // A layout that asks for layout again (a view sizing itself) gets a few more rounds, no more.
    for (int round = 0; needsLayout_ && round < 4; ++round) {
        // Cleared before the layout, so a request made inside it starts another round. If the
        // fourth round asks again, the flag stays set for a later pass.
        needsLayout_ = false;
        if (controller_) controller_->viewWillLayoutSubviews();
        layoutSubviews();
        if (controller_) controller_->viewDidLayoutSubviews();
    }
    if (!layoutMarks_.below) return;
    // Branches with nothing waiting are skipped; a view that a later layout marks again keeps
    // the branch marked for the next round.
    visitWaitingChildren(
        &View::layoutMarks_, [](const View& v) { return v.layoutWaiting(); },
        [depth](View& v) { v.layoutSubtree(depth + 1); });
}

bool View::subtreeNeedsLayout() const { return layoutWaiting(); }

void View::addConstraint(const LayoutConstraintRef& c) {
    if (!c) return;
    if (std::find(constraints_.begin(), constraints_.end(), c) == constraints_.end()) constraints_.push_back(c);
    c->owner_ = weakSelf<View>();
    c->active_ = true;
    setNeedsLayout();
}

void View::addConstraints(const std::vector<LayoutConstraintRef>& cs) {
    for (auto& c : cs) addConstraint(c);
}

void View::removeConstraint(const LayoutConstraintRef& c) {
    auto it = std::find(constraints_.begin(), constraints_.end(), c);
    if (it == constraints_.end()) return;
    (*it)->owner_.reset();
    (*it)->active_ = false;
    constraints_.erase(it);
    setNeedsLayout();
}

void View::removeConstraints(const std::vector<LayoutConstraintRef>& cs) {
    for (auto& c : cs) removeConstraint(c);
}

LayoutConstraintRef View::constraintWithIdentifier(const std::string& identifier) const {
    for (auto& c : constraints_)
        if (c->identifier == identifier) return c;
    for (auto& s : subviews_)
        if (auto c = s->constraintWithIdentifier(identifier)) return c;
    return nullptr;
}

Size View::sizeThatFits(Size) const { return bounds().size; }

void View::sizeToFit() {
    Size s = sizeThatFits(bounds().size);
    setFrame(Rect{frame().origin, s});
}

Size View::systemLayoutSizeFittingSize(Size target) {
    if (fittingFunction_) {
        auto fn = fittingFunction_;
        return fn(*this, target);
    }
    // Without a fitting function the target is not used: after layout, the result reaches the
    // farthest right and bottom edges of the shown children. Edges at (80, 30) and (120, 20) give
    // 120 by 30.
    layoutIfNeeded();
    Size fit;
    for (auto& s : subviews_) {
        if (s->isHidden()) continue;
        fit.width = std::max(fit.width, s->frame().maxX());
        fit.height = std::max(fit.height, s->frame().maxY());
    }
    return fit;
}

void View::setNeedsDisplay() {
    needsDisplay_ = true;
    noteDisplayWaiting();
    ensurePassesInstalled();
}

void View::displaySubtree() {
    if (isHidden()) return;
    // An empty view keeps needsDisplay_ set, and layerBoundsDidChange marks it again once it has a
    // size. Otherwise the flag is cleared before drawing, so a drawRect that asks for display
    // again is not lost.
    if (needsDisplay_ && !bounds().isEmpty()) {
        needsDisplay_ = false;
        displaySelf();
    }
    if (!displayMarks_.below) return;
    // A hidden branch keeps its marks and is marked again when shown (Layer::setHidden).
    visitWaitingChildren(
        &View::displayMarks_, [](const View& v) { return v.displayWaiting(); }, [](View& v) { v.displaySubtree(); });
}

// drawRect draws into a context of its own; what it drew is kept until the view draws again.
void View::displaySelf() {
    auto context = std::make_shared<GraphicsContext>();
    {
        GraphicsContext::Scope scope(*context);
        drawRect(bounds());
    }
    if (context->isEmpty()) drawing_.reset();
    else drawing_ = std::move(context);
}

bool View::endEditing(bool force) {
    auto current = Responder::currentFirstResponder();
    auto view = std::dynamic_pointer_cast<View>(current);
    // Nothing in this view holds the focus, which counts as success.
    if (!view || !view->isDescendantOfView(this)) return true;
    // Restored afterwards, because a callback can end editing again with another force.
    bool saved = gForcingEndEditing;
    gForcingEndEditing = force;
    bool resigned = view->resignFirstResponder();
    gForcingEndEditing = saved;
    return resigned;
}

bool View::isForcingEndEditing() { return gForcingEndEditing; }

std::string View::description() const {
    Rect f = frame();
    char buf[160];
    std::snprintf(buf, sizeof buf, ": %p; frame = (%g %g; %g %g)", static_cast<const void*>(this), f.x(), f.y(),
                  f.width(), f.height());
    std::string out = "<" + className() + buf;
    if (tag_ != 0) out += "; tag = " + std::to_string(tag_);
    if (isHidden()) out += "; hidden = YES";
    return out + ">";
}

void View::runPasses() {
    static bool running = false;
    // A layout or draw that leads back here returns at once; the loop already running picks up the
    // layout marks it made.
    if (running) return;
    running = true;
    // Four rounds bound windows that keep asking for layout; what is left stays marked for the
    // next call.
    for (int round = 0; round < 4; ++round) {
        auto windows = Window::allWindows();
        bool pending = false;
        // The windows are all laid out before any draws, since one window's layout can change
        // another. Hidden ones are laid out too but not drawn.
        for (auto& w : windows) w->layoutSubtree(0);
        for (auto& w : windows)
            if (!w->isHidden()) w->displaySubtree();
        // Only waiting layout brings another round; a display asked for while drawing waits for
        // the next call unless layout is pending too.
        for (auto& w : windows) pending = pending || w->subtreeNeedsLayout();
        if (!pending) break;
    }
    running = false;
}

}  // namespace ui
