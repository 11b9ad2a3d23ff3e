/*
 * Each setter stores its value and then calls changed(), which reaches the bar through a weak
 * pointer. The animated flags are ignored here.
 */
#include "platform/ui/NavigationItem.h"

#include "platform/ui/NavigationBar.h"

namespace ui {

// With no bar, or one already destroyed, the lock fails and the new value just stays in the item.
void NavigationItem::changed() {
    if (auto bar = bar_.lock()) bar->itemsChanged();
}

void NavigationItem::setTitle(const std::string& title) {
    title_ = title;
    changed();
}

void NavigationItem::setTitleView(ViewRef view) {
    titleView_ = std::move(view);
    changed();
}

void NavigationItem::setLeftBarButtonItem(BarButtonItemRef item, bool) {
    left_.clear();
    // A null item leaves the list empty instead of holding a null entry.
    if (item) left_.push_back(std::move(item));
    changed();
}

void NavigationItem::setLeftBarButtonItems(std::vector<BarButtonItemRef> items, bool) {
    left_ = std::move(items);
    changed();
}

void NavigationItem::setRightBarButtonItem(BarButtonItemRef item, bool) {
    right_.clear();
    if (item) right_.push_back(std::move(item));
    changed();
}

void NavigationItem::setRightBarButtonItems(std::vector<BarButtonItemRef> items, bool) {
    right_ = std::move(items);
    changed();
}

void NavigationItem::setHidesBackButton(bool hides, bool) {
    hidesBackButton_ = hides;
    changed();
}

}  // namespace ui
