/*
 * Resolves a bar item's title attributes and runs its action. An item's own attributes come first,
 * then, for bar button items, those of the one shared appearance object.
 */
#include "platform/ui/BarButtonItem.h"

namespace ui {

void BarItem::setTitleTextAttributes(const fnd::Value& attributes, ControlState state) { attributes_[state] = attributes; }

fnd::Value BarItem::attributesOr(ControlState state, const std::map<ControlState, fnd::Value>& appearance) const {
    auto it = attributes_.find(state);
    if (it != attributes_.end()) return it->second;
    auto jt = appearance.find(state);
    return jt == appearance.end() ? fnd::Value() : jt->second;
}

// A plain BarItem has no class defaults to offer, so it passes an empty map and a state without
// its own attributes gives an empty value.
fnd::Value BarItem::titleTextAttributesForState(ControlState state) const { return attributesOr(state, {}); }

BarButtonItem::BarButtonItem(ImageRef img, BarButtonItemStyle s, Action action) : style(s), action_(std::move(action)) {
    image = std::move(img);
}

BarButtonItem::BarButtonItem(const std::string& t, BarButtonItemStyle s, Action action)
    : style(s), action_(std::move(action)) {
    title = t;
}

BarButtonItem::BarButtonItem(BarButtonSystemItem item, Action action)
    : action_(std::move(action)), systemItem_(std::make_shared<BarButtonSystemItem>(item)) {
    // Indexed by the enum's value, so the order must follow BarButtonSystemItem; the two empty
    // titles are FlexibleSpace and FixedSpace.
    static const char* const titles[] = {"Done", "Cancel", "Edit", "Save", "+", "", "", "Compose", "Reply",
                                         "Action", "Organize", "Bookmarks", "Search", "Refresh", "Stop", "Camera",
                                         "Trash", "Play", "Pause", "Rewind", "Fast Forward", "Undo", "Redo"};
    title = titles[static_cast<int>(item)];
    if (item == BarButtonSystemItem::Done) style = BarButtonItemStyle::Done;
}

BarButtonItem::BarButtonItem(ViewRef view) : customView(std::move(view)) {}

void BarButtonItem::sendAction() {
    if (!enabled || !action_) return;
    // The action may drop the last reference to this item or set a new action; the held reference
    // and the copied function keep both alive until the call returns.
    auto keep = selfAs<BarButtonItem>();
    auto action = action_;
    action(*this);
}

fnd::Value BarButtonItem::titleTextAttributesForState(ControlState state) const {
    return attributesOr(state, appearance().titleTextAttributes);
}

BarButtonItemAppearance& BarButtonItem::appearance() {
    static BarButtonItemAppearance proxy;
    return proxy;
}

void BarButtonItem::resetAppearance() { appearance() = BarButtonItemAppearance{}; }

}  // namespace ui
