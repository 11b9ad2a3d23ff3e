/*
 * Keeps a row of buttons in step with a list of tab items. setItems replaces the buttons,
 * refreshButtons copies each item's title, image, colour and tag into its button, and
 * layoutSubviews spreads them out. Items and buttons are matched by index, so the two lists have
 * to change together. Buttons take on an item's new values only when setItems or setSelectedItem
 * runs.
 */
#include "platform/ui/TabBar.h"

#include "platform/ui/ScreenMetrics.h"

#include <algorithm>

namespace ui {

TabBarItem::TabBarItem(std::string t, ImageRef img, ImageRef selected) : selectedImage(std::move(selected)) {
    title = std::move(t);
    image = std::move(img);
}

TabBarItem::TabBarItem(std::string t, ImageRef img, long itemTag) {
    title = std::move(t);
    image = std::move(img);
    tag = itemTag;
}

// Both images are replaced together: a null argument clears its image and does not keep the old
// one.
void TabBarItem::setFinishedSelectedImage(ImageRef selected, ImageRef unselected) {
    selectedImage = selected ? selected->imageWithRenderingMode(ImageRenderingMode::AlwaysOriginal) : nullptr;
    image = unselected ? unselected->imageWithRenderingMode(ImageRenderingMode::AlwaysOriginal) : nullptr;
}

fnd::Value TabBarItem::titleTextAttributesForState(ControlState state) const {
    return attributesOr(state, appearance().titleTextAttributes);
}

TabBarItemAppearance& TabBarItem::appearance() {
    static TabBarItemAppearance proxy;
    return proxy;
}

// Assigns defaults into the one shared object, so references already handed out by appearance()
// stay valid.
void TabBarItem::resetAppearance() { appearance() = TabBarItemAppearance{}; }

TabBarAppearance& TabBar::appearance() {
    static TabBarAppearance proxy;
    return proxy;
}

void TabBar::resetAppearance() { appearance() = TabBarAppearance{}; }

TabBar::TabBar() : TabBar(Rect{0, 0, screenBounds().width(), kHeight}) {}
TabBar::TabBar(const Rect& frame) : View(frame) {}

void TabBar::setItems(std::vector<TabBarItemRef> items, bool) {
    items_ = std::move(items);
    auto current = selected_.lock();
    // The selection survives when the same item object is in the new list, wherever it now stands.
    if (current && std::find(items_.begin(), items_.end(), current) == items_.end()) selected_.reset();
    rebuild();
}

// Null clears the selection; an item that is not on the bar is ignored.
void TabBar::setSelectedItem(const TabBarItemRef& item) {
    if (item && std::find(items_.begin(), items_.end(), item) == items_.end()) return;
    selected_ = item;
    refreshButtons();
}

std::shared_ptr<Button> TabBar::buttonForItem(const TabBarItemRef& item) const {
    for (std::size_t i = 0; i < items_.size() && i < buttons_.size(); ++i)
        if (items_[i] == item) return buttons_[i];
    return nullptr;
}

ImageRef TabBar::displayedImageForItem(const TabBarItemRef& item) const {
    if (!item) return nullptr;
    if (item == selected_.lock() && item->selectedImage) return item->selectedImage;
    return item->image;
}

void TabBar::rebuild() {
    for (auto& b : buttons_) b->removeFromSuperview();
    buttons_.clear();
    // Without a shared owner there is no weak reference for the tap actions, so the items are kept
    // but get no buttons. Hence the loops elsewhere check both sizes.
    if (weak_from_this().expired()) return;
    auto weak = weakSelf<TabBar>();
    for (auto& item : items_) {
        auto button = std::make_shared<Button>();
        // Weak references here keep the buttons, which the bar owns, from owning the bar in
        // return.
        std::weak_ptr<TabBarItem> weakItem = item;
        button->addAction(ControlEvent::TouchUpInside, [weak, weakItem](Control&) {
            auto bar = weak.lock();
            auto i = weakItem.lock();
            if (bar && i) bar->tapped(i);
        });
        buttons_.push_back(button);
        addSubview(button);
    }
    refreshButtons();
}

void TabBar::refreshButtons() {
    auto selected = selected_.lock();
    for (std::size_t i = 0; i < items_.size() && i < buttons_.size(); ++i) {
        auto& item = items_[i];
        auto& button = buttons_[i];
        bool isSelected = item == selected;
        button->setTitle(item->title);
        fnd::Value attrs = item->titleTextAttributesForState(isSelected ? ControlStateBits::Selected : ControlStateBits::Normal);
        // A selected item without attributes for that state takes the normal ones; a colour found
        // in them wins over the tint.
        if (!attrs && isSelected) attrs = item->titleTextAttributesForState(ControlStateBits::Normal);
        if (auto f = fontOfAttributes(attrs)) button->titleLabel()->setFont(f);
        ColorRef tint = isSelected ? (selectedImageTintColor ? selectedImageTintColor : tintColor()) : Color::grayColor();
        button->setTitleColor(colorOfAttributes(attrs) ? colorOfAttributes(attrs) : tint);
        button->setImage(displayedImageForItem(item));
        button->setSelected(isSelected);
        button->setEnabled(item->enabled);
        button->setTag(item->tag);
    }
    setNeedsLayout();
}

void TabBar::tapped(const TabBarItemRef& item) {
    // The delegate may drop the last reference to the bar during the call.
    auto keep = selfAs<TabBar>();
    if (!item->enabled) return;
    setSelectedItem(item);
    if (auto d = delegate.lock()) d->tabBarDidSelectItem(*this, *item);
}

void TabBar::layoutSubviews() {
    View::layoutSubviews();
    if (buttons_.empty()) return;
    // A bar 320 wide with 4 items gives buttons 80 wide, the third starting at 160.
    double w = bounds().width() / static_cast<double>(buttons_.size());
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setFrame(Rect{w * static_cast<double>(i), 0, w, bounds().height()});
}

}  // namespace ui
