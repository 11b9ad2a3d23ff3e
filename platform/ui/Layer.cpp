/*
 * Implements paths, the layer tree, layer geometry and keyed animations. A parent owns its
 * sublayers through shared pointers, while each sublayer points back with a raw pointer that must
 * be cleared whenever the link ends. The frame is not stored but derived from bounds, position,
 * anchor and transform. Each animation is copied into an entry with its own id, and a run loop
 * timer uses that id to finish it unless it is removed first.
 */
#include "platform/ui/Layer.h"

#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

namespace ui {

BezierPath BezierPath::bezierPathWithRect(const Rect& r) {
    BezierPath p;
    p.kind = Kind::Rect;
    p.rect = r;
    p.closed = true;
    return p;
}

BezierPath BezierPath::bezierPathWithRoundedRect(const Rect& r, double cornerRadius) {
    return bezierPathWithRoundedRect(r, AllCorners, Size{cornerRadius, cornerRadius});
}

BezierPath BezierPath::bezierPathWithRoundedRect(const Rect& r, unsigned byRoundingCorners, Size cornerRadii) {
    BezierPath p;
    p.kind = Kind::RoundedRect;
    p.rect = r;
    p.corners = byRoundingCorners;
    p.cornerRadii = cornerRadii;
    p.closed = true;
    return p;
}

BezierPath BezierPath::bezierPathWithOvalInRect(const Rect& r) {
    BezierPath p;
    p.kind = Kind::Oval;
    p.rect = r;
    p.closed = true;
    return p;
}

void BezierPath::moveToPoint(Point pt) {
    // A rectangle or oval is discarded with all its settings before the polyline starts. On an
    // existing polyline the point is simply appended.
    if (kind != Kind::Lines) *this = BezierPath{};
    kind = Kind::Lines;
    points.push_back(pt);
}

void BezierPath::addLineToPoint(Point pt) {
    // A line without a starting point begins at the origin, so adding (5, 5) to an empty path
    // gives two points.
    if (kind != Kind::Lines) moveToPoint(Point{});
    points.push_back(pt);
}

Rect BezierPath::bounds() const {
    if (kind != Kind::Lines) return kind == Kind::Empty ? Rect{} : rect.standardized();
    return boundingBox(points.data(), points.size());
}

Layer::~Layer() {
    // Sublayers may be held elsewhere and outlive this layer, so their back pointers must not be
    // left dangling. Pending finish timers are cancelled without calling didStop.
    for (auto& s : sublayers_) s->superlayer_ = nullptr;
    for (auto& e : animations_)
        if (e.timer) e.timer->cancel();
}

void Layer::setBounds(const Rect& r) {
    Rect old = bounds_;
    bounds_ = r;
    // The new bounds are stored first, so the view sees them during the call. A change of origin
    // alone also notifies; setting equal bounds does not.
    if (owner_ && !(old == r)) owner_->layerBoundsDidChange(old);
}

// A view shown again may hold display work that the display pass skipped while it was hidden.
void Layer::setHidden(bool h) {
    const bool shown = hidden_ && !h;
    hidden_ = h;
    if (shown && owner_) owner_->noteDisplayWaiting();
}

void Layer::setPosition(Point p) { position_ = p; }
void Layer::setAnchorPoint(Point p) { anchor_ = p; }
void Layer::setAffineTransform(const AffineTransform& t) { transform_ = t; }

Rect Layer::frame() const {
    double w = bounds_.width(), h = bounds_.height();
    // Places the anchor at the origin, so the transform turns and scales about it. Bounds of 100
    // by 40 at position (50, 20) with a centred anchor give {0, 0, 100, 40}, and a quarter turn
    // gives {30, -30, 40, 100}.
    Rect local{-anchor_.x * w, -anchor_.y * h, w, h};
    return local.applying(transform_).offsetBy(position_.x, position_.y);
}

void Layer::setFrame(const Rect& r) {
    Rect s = r.standardized();
    // Set before the bounds, so a view notified by setBounds finds both up to date. A frame {100,
    // 50, -40, 20} is standardized to {60, 50, 40, 20}, which puts a centred anchor at (80, 60).
    position_ = {s.x() + anchor_.x * s.width(), s.y() + anchor_.y * s.height()};
    setBounds(Rect{bounds_.origin, s.size});
}

void Layer::addSublayer(const LayerRef& layer) { insertSublayerAtIndex(layer, sublayers_.size()); }

void Layer::insertSublayerAtIndex(const LayerRef& layer, std::size_t index) {
    if (!layer || layer.get() == this) return;
    // The argument may refer to an element of the very list it is about to be erased from. The
    // copy keeps both the reference and the layer alive.
    auto keep = layer;
    keep->removeFromSuperlayer();
    // Clamped after the removal, which may have shortened this list. The index therefore counts
    // positions without the moved layer.
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<long>(index), keep);
    keep->superlayer_ = this;
}

void Layer::insertSublayerBelow(const LayerRef& layer, const LayerRef& sibling) {
    auto it = std::find(sublayers_.begin(), sublayers_.end(), sibling);
    if (it == sublayers_.end()) return addSublayer(layer);
    std::size_t index = static_cast<std::size_t>(it - sublayers_.begin());
    if (layer && layer->superlayer_ == this) {
        auto own = std::find(sublayers_.begin(), sublayers_.end(), layer);
        // Taking the layer out from before the sibling moves the sibling down one. In [A, B, C],
        // putting A below C turns index 2 into 1 and gives [B, A, C].
        if (own < it) --index;
    }
    insertSublayerAtIndex(layer, index);
}

void Layer::insertSublayerAbove(const LayerRef& layer, const LayerRef& sibling) {
    auto it = std::find(sublayers_.begin(), sublayers_.end(), sibling);
    if (it == sublayers_.end()) return addSublayer(layer);
    // One past the sibling, with the same correction for a layer that sat before it.
    std::size_t index = static_cast<std::size_t>(it - sublayers_.begin()) + 1;
    if (layer && layer->superlayer_ == this) {
        auto own = std::find(sublayers_.begin(), sublayers_.end(), layer);
        if (own < it) --index;
    }
    insertSublayerAtIndex(layer, index);
}

void Layer::removeFromSuperlayer() {
    if (!superlayer_) return;
    auto& list = superlayer_->sublayers_;
    superlayer_ = nullptr;
    auto it = std::find_if(list.begin(), list.end(), [this](const LayerRef& l) { return l.get() == this; });
    if (it != list.end()) list.erase(it);   // may free this layer: nothing after this line
}

LayerRef Layer::superlayer() const {
    if (!superlayer_) return nullptr;
    // Gives an owning reference made from the raw pointer, or null when no shared pointer owns the
    // parent any more.
    return std::static_pointer_cast<Layer>(superlayer_->weak_from_this().lock());
}

void Layer::addAnimation(const AnimationRef& animation, const std::string& key) {
    if (!animation) return;
    if (!key.empty()) removeAnimationForKey(key);
    static std::uint64_t serial = 0;
    // The copy shields the running animation from later changes to the caller's object. Ids are
    // never reused, so a stale timer cannot finish a newer animation under the same key.
    Entry e{++serial, key, animation->clone(), nullptr};
    double now = fnd::Clock::now();
    // A begin time of zero or less means now. At time 10, a begin time of 12 and 3 seconds of
    // activity put the start 2 seconds away and the finish 5.
    double start = e.animation->beginTime > 0 ? e.animation->beginTime : now;
    double end = start + e.animation->activeDuration();
    std::weak_ptr<Layer> weak = std::static_pointer_cast<Layer>(weak_from_this().lock());
    if (e.animation->didStart) {
        auto anim = e.animation;
        fnd::RunLoop::main().postAfter(std::max(0.0, start - now), [anim] {
            // Copied out so that a callback which replaces didStart does not destroy the function
            // it is running in.
            auto cb = anim->didStart;
            if (cb) cb(*anim);
        });
    }
    // An endless animation gets no timer and stays until it is removed.
    if (std::isfinite(end)) {
        std::uint64_t id = e.id;
        // The weak reference lets the layer be freed while the timer is pending.
        e.timer = fnd::RunLoop::main().postAfter(std::max(0.0, end - now), [weak, id] {
            if (auto self = weak.lock()) self->finishAnimation(id);
        });
    }
    animations_.push_back(std::move(e));
}

void Layer::finishAnimation(std::uint64_t id) {
    auto it = std::find_if(animations_.begin(), animations_.end(), [id](const Entry& e) { return e.id == id; });
    if (it == animations_.end()) return;
    AnimationRef anim = it->animation;
    it->timer = nullptr;
    // An animation kept on completion stays listed under its key. The callback runs last, on a
    // held reference, because it may add or remove animations and invalidate the iterator.
    if (anim->removedOnCompletion) animations_.erase(it);
    auto cb = anim->didStop;
    if (cb) cb(*anim, true);
}

void Layer::stopEntry(Entry entry) {
    if (entry.timer) entry.timer->cancel();
    if (!entry.animation->didStop) return;
    // Reported on a later turn, as the platform delivers animationDidStop.
    AnimationRef anim = entry.animation;
    // Holds the animation and not the layer, so the report still arrives if the layer is gone by
    // then.
    fnd::RunLoop::main().post([anim] {
        auto cb = anim->didStop;
        if (cb) cb(*anim, false);
    });
}

AnimationRef Layer::animationForKey(const std::string& key) const {
    if (key.empty()) return nullptr;
    for (const auto& e : animations_)
        if (e.key == key) return e.animation;
    return nullptr;
}

void Layer::removeAnimationForKey(const std::string& key) {
    // Animations without a key cannot be removed singly; removeAllAnimations takes them too.
    if (key.empty()) return;
    auto it = std::find_if(animations_.begin(), animations_.end(), [&](const Entry& e) { return e.key == key; });
    if (it == animations_.end()) return;
    Entry e = *it;
    animations_.erase(it);
    stopEntry(std::move(e));
}

void Layer::removeAllAnimations() {
    // The list is emptied before any entry is stopped, so stopping works on entries the layer no
    // longer lists.
    auto taken = std::move(animations_);
    animations_.clear();
    for (auto& e : taken) stopEntry(std::move(e));
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& e : animations_)
        if (!e.key.empty()) keys.push_back(e.key);
    return keys;
}

}  // namespace ui
