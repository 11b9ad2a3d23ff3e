/*
 * Shows the top of a stack of navigation items by rebuilding the bar's subviews when the stack,
 * the tint or the title attributes change. Stack changes set or clear the items' links to the bar
 * and then run itemsChanged, which sets up the title, back button and item views. layoutSubviews
 * places them from the sides inward and gives the title what is left. Getters for looks fall back
 * to one appearance record shared by all bars.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/ui/ScreenMetrics.h"

#include <algorithm>

namespace ui {

NavigationBar::NavigationBar() : NavigationBar(Rect{0, 0, screenBounds().width(), kHeight}) {}
NavigationBar::NavigationBar(const Rect& frame) : View(frame) {}

NavigationBarAppearance& NavigationBar::appearance() {
    static NavigationBarAppearance proxy;
    return proxy;
}

void NavigationBar::resetAppearance() { appearance() = NavigationBarAppearance{}; }

void NavigationBar::setTranslucent(bool t) { translucent_ = t; }

ColorRef NavigationBar::barTintColor() const { return barTintColor_ ? barTintColor_ : appearance().barTintColor; }

void NavigationBar::setBarTintColor(ColorRef color) {
    barTintColor_ = std::move(color);
    setNeedsDisplay();
}

// ownTint_ records whether the bar has a tint of its own. A null colour clears it, so the
// appearance's tint can apply again the next time the bar enters a window.
void NavigationBar::setTintColor(ColorRef color) {
    ownTint_ = color != nullptr;
    View::setTintColor(std::move(color));
    itemsChanged();
}

fnd::Value NavigationBar::titleTextAttributes() const {
    return titleTextAttributes_ ? titleTextAttributes_ : appearance().titleTextAttributes;
}

void NavigationBar::setTitleTextAttributes(const fnd::Value& attributes) {
    titleTextAttributes_ = attributes;
    itemsChanged();
}

ImageRef NavigationBar::backgroundImageForBarMetrics(BarMetrics metrics) const {
    auto it = backgroundImages_.find(metrics);
    // An entry set to null still counts as the bar's own and hides the appearance's image.
    if (it != backgroundImages_.end()) return it->second;
    auto& a = appearance().backgroundImages;
    auto jt = a.find(metrics);
    return jt == a.end() ? nullptr : jt->second;
}

void NavigationBar::setBackgroundImage(ImageRef image, BarMetrics metrics) { backgroundImages_[metrics] = std::move(image); }

ImageRef NavigationBar::shadowImage() const { return shadowImage_ ? shadowImage_ : appearance().shadowImage; }
void NavigationBar::setShadowImage(ImageRef image) { shadowImage_ = std::move(image); }

void NavigationBar::setItems(std::vector<NavigationItemRef> items, bool) {
    // Old items are released before the new ones are claimed, so an item in both lists ends up
    // pointing at this bar.
    for (auto& i : items_) i->bar_.reset();
    items_ = std::move(items);
    auto self = weakSelf<NavigationBar>();
    for (auto& i : items_) i->bar_ = self;
    itemsChanged();
}

void NavigationBar::pushNavigationItem(const NavigationItemRef& item, bool) {
    if (!item) return;
    item->bar_ = weakSelf<NavigationBar>();
    items_.push_back(item);
    itemsChanged();
}

NavigationItemRef NavigationBar::popNavigationItemAnimated(bool) {
    if (items_.empty()) return nullptr;
    auto top = items_.back();
    items_.pop_back();
    top->bar_.reset();
    itemsChanged();
    return top;
}

ViewRef NavigationBar::viewForItem(const BarButtonItemRef& item) const {
    for (auto* list : {&leftViews_, &rightViews_})
        for (auto& [i, v] : *list)
            if (i == item) return v;
    return nullptr;
}

ViewRef NavigationBar::makeItemView(const BarButtonItemRef& item) {
    // A custom view is used as it is, with its own frame; the item's title, tint and enabled state
    // are not applied to it.
    if (item->customView) return item->customView;
    auto button = Button::buttonWithType(ButtonType::System);
    if (item->image) button->setImage(item->image);
    if (!item->title.empty()) button->setTitle(item->title);
    fnd::Value attrs = item->titleTextAttributesForState(ControlStateBits::Normal);
    if (auto f = fontOfAttributes(attrs)) button->titleLabel()->setFont(f);
    if (auto c = colorOfAttributes(attrs)) button->setTitleColor(c);
    ColorRef tint = item->tintColor ? item->tintColor : BarButtonItem::appearance().tintColor;
    if (tint) button->setTintColor(tint);
    button->setEnabled(item->enabled);
    button->accessibilityLabel = item->title;
    std::weak_ptr<BarButtonItem> weak = item;
    button->addAction(ControlEvent::TouchUpInside, [weak](Control&) {
        if (auto i = weak.lock()) i->sendAction();
    });
    Size s = button->sizeThatFits(Size{});
    // A positive width on the item wins; otherwise the measured one counts, but at least 30: a
    // title measuring 22 gives 30, one measuring 64 gives 64.
    button->setFrame(Rect{0, 0, item->width > 0 ? item->width : std::max(s.width, 30.0), 30});
    return button;
}

void NavigationBar::itemsChanged() {
    // Until a shared_ptr owns the bar, weakSelf has nothing to refer to, so changes made that
    // early build no views; a later change builds them from the stored state.
    if (weak_from_this().expired()) return;
    for (auto* list : {&leftViews_, &rightViews_}) {
        for (auto& [item, view] : *list) view->removeFromSuperview();
        list->clear();
    }
    if (backButton_) backButton_->removeFromSuperview();
    backButton_ = nullptr;
    if (titleView_) titleView_->removeFromSuperview();
    titleView_ = nullptr;
    // The label is made once and stays a subview, while the other views are taken out and added
    // again on each change.
    if (!titleLabel_) {
        titleLabel_ = std::make_shared<Label>();
        titleLabel_->setTextAlignment(TextAlignment::Center);
        addSubview(titleLabel_);
    }
    auto top = topItem();
    fnd::Value attrs = titleTextAttributes();
    titleLabel_->setFont(fontOfAttributes(attrs) ? fontOfAttributes(attrs) : Font::boldSystemFontOfSize(17));
    titleLabel_->setTextColor(colorOfAttributes(attrs) ? colorOfAttributes(attrs) : Color::blackColor());
    titleLabel_->setText(top ? top->title() : std::string());
    titleLabel_->setHidden(!top || top->titleView() || top->title().empty());
    if (!top) return setNeedsLayout();
    if (top->titleView()) {
        titleView_ = top->titleView();
        addSubview(titleView_);
    }
    auto back = backItem();
    // Left items replace the back button unless the top item says they supplement it.
    bool showBack = back && !top->hidesBackButton() && (top->leftBarButtonItems().empty() || top->leftItemsSupplementBackButton);
    if (showBack) {
        std::string title = back->backBarButtonItem ? back->backBarButtonItem->title : back->title();
        if (title.empty()) title = "Back";
        backButton_ = Button::buttonWithType(ButtonType::System);
        backButton_->setTitle(title);
        backButton_->accessibilityLabel = "Back";
        auto weak = weakSelf<NavigationBar>();
        backButton_->addAction(ControlEvent::TouchUpInside, [weak](Control&) {
            auto bar = weak.lock();
            if (bar && bar->onBack) {
                // Calling a copy matters because the action may assign onBack, as a pop does
                // through NavigationController::syncBar, and that would destroy the function while
                // it runs.
                auto back = bar->onBack;
                back();
            }
        });
        Size s = backButton_->sizeThatFits(Size{});
        backButton_->setFrame(Rect{0, 0, s.width, 30});
        addSubview(backButton_);
    }
    for (auto& item : top->leftBarButtonItems()) {
        auto v = makeItemView(item);
        leftViews_.emplace_back(item, v);
        addSubview(v);
    }
    for (auto& item : top->rightBarButtonItems()) {
        auto v = makeItemView(item);
        rightViews_.emplace_back(item, v);
        addSubview(v);
    }
    setNeedsLayout();
}

void NavigationBar::layoutSubviews() {
    View::layoutSubviews();
    Rect b = bounds();
    auto place = [&](const ViewRef& v, double x) {
        Rect f = v->frame();
        v->setFrame(Rect{x, (b.height() - f.height()) / 2, f.width(), f.height()});
        return f.width();
    };
    double left = 8;
    if (backButton_) left += place(backButton_, left) + 8;
    for (auto& [item, v] : leftViews_) left += place(v, left) + 8;
    double right = b.width() - 8;
    // Right items run from the edge inward, so the first in the list is the rightmost.
    for (auto& [item, v] : rightViews_) {
        right -= v->frame().width();
        place(v, right);
        right -= 8;
    }
    // The title stays centred, so its room is twice the smaller gap between the bar's middle and
    // the items on either side. With a width of 320, left at 76 and right at 264, the gaps are 84
    // and 104 and the room is 168; a negative gap gives 0.
    double room = std::max(0.0, std::min(b.width() / 2 - left, right - b.width() / 2) * 2);
    if (titleView_) {
        Rect f = titleView_->frame();
        titleView_->setFrame(Rect{(b.width() - f.width()) / 2, (b.height() - f.height()) / 2, f.width(), f.height()});
    }
    if (titleLabel_) {
        Size s = titleLabel_->sizeThatFits(Size{});
        double w = std::min(s.width, room);
        titleLabel_->setFrame(Rect{(b.width() - w) / 2, (b.height() - s.height) / 2, w, s.height});
    }
}

void NavigationBar::didMoveToWindow() {
    // The appearance's tint applies to a bar without its own when it enters a window.
    if (!ownTint_ && windowPtr() && appearance().tintColor) {
        // The base setter is called so that ownTint_ stays false and the appearance is read again
        // at the next entry.
        View::setTintColor(appearance().tintColor);
        itemsChanged();
    }
}

}  // namespace ui
