// Property lists: the values user defaults and keyed archives can hold, and their stored form.
//
// A property list is a text, a number (integer, floating and boolean kept apart), a date, data,
// or an array or dictionary of property lists. Null, objects and containers that hold themselves
// are not. Texts and keys must be valid UTF-8. The stored form is JSON with type tags for the
// kinds JSON lacks, and it gives back every value exactly, keys starting with "$" included.
#pragma once

#include "platform/foundation/Value.h"

#include <string>
#include <string_view>

namespace fnd::plist {

bool isPropertyList(const Value& value);
// The stored form of a property list; false (and `out` untouched) for anything else.
[[nodiscard]] bool encode(const Value& value, std::string& out);
// Reads a stored form back as new mutable containers; absent when the text is not one.
Value decode(std::string_view text);

}  // namespace fnd::plist
