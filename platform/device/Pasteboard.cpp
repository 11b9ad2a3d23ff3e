/*
 * Keeps one shared list of items behind a mutex; both setters end in setItems(), the one place
 * that replaces the list and moves the change count.
 */
#include "platform/device/Pasteboard.h"

namespace dev {

Pasteboard& Pasteboard::general() {
    static Pasteboard pasteboard;
    return pasteboard;
}

std::optional<std::string> Pasteboard::string() const {
    std::lock_guard lock(mutex_);
    for (const fnd::Value& item : items_.elements()) {
        // A value under the text key that is not a string is passed over, and the search goes on.
        fnd::Value text = item[kPasteboardTypeText];
        if (text.isString()) return text.str();
    }
    return std::nullopt;
}

void Pasteboard::setString(const std::string& text) {
    setItems(fnd::Value::array({fnd::Value::dictionary({{kPasteboardTypeText, text}})}));
}

fnd::Value Pasteboard::items() const {
    std::lock_guard lock(mutex_);
    return items_.deepCopy();
}

void Pasteboard::setItems(const fnd::Value& items) {
    // Copied before locking, to keep the lock short. Given a dictionary, a number and a
    // dictionary, two items are kept and the count grows by one.
    fnd::Value kept = fnd::Value::array();
    for (const fnd::Value& item : items.elements())
        if (item.isDictionary()) kept.append(item.deepCopy());
    std::lock_guard lock(mutex_);
    items_ = kept;
    ++changeCount_;
}

long Pasteboard::numberOfItems() const {
    std::lock_guard lock(mutex_);
    return static_cast<long>(items_.count());
}

long Pasteboard::changeCount() const {
    std::lock_guard lock(mutex_);
    return changeCount_;
}

}  // namespace dev
