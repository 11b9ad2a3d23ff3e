// The general pasteboard: items, each a dictionary from a type name to a value.
//
// A text sits under kPasteboardTypeText. Values go in and come out as deep copies, so what one
// side changes later never shows through to the other. Safe from any thread.
#pragma once

#include "platform/foundation/Value.h"

#include <mutex>
#include <optional>
#include <string>

namespace dev {

inline constexpr char kPasteboardTypeText[] = "public.utf8-plain-text";

class Pasteboard {
public:
    static Pasteboard& general();

    // The text of the first item that holds one.
    std::optional<std::string> string() const;
    void setString(const std::string& text);   // replaces every item with one text item
    // An array of dictionaries; anything else empties the pasteboard.
    fnd::Value items() const;
    void setItems(const fnd::Value& items);
    long numberOfItems() const;
    long changeCount() const;                   // grows on every change

private:
    mutable std::mutex mutex_;
    fnd::Value items_ = fnd::Value::array();
    long changeCount_ = 0;
};

}  // namespace dev
