// JSON in and out of Value, in the platform's style.
//
// Parsing gives mutable containers (dictionaries keep the text's key order); a failure gives
// absent plus an error with domain "NSCocoaErrorDomain", code 3840 and a description.
// Writing: compact, or pretty-printed the way the platform writes (two-space indent, " : " between
// key and value); "/" is written as "\/", as the platform's writer does. Dates, data and objects
// cannot be written: write() then gives "" and an error.
#pragma once

#include "platform/foundation/Value.h"

#include <string>
#include <string_view>

namespace fnd::json {

// Parses a JSON text. Top-level scalars are accepted ("fragments allowed").
Value parse(std::string_view bytes, ErrorRef* error = nullptr);
// Writes a value as JSON text.
std::string write(const Value& value, bool pretty = false, ErrorRef* error = nullptr);

}  // namespace fnd::json
