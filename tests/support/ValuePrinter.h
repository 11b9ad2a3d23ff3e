// Lets GoogleTest print a Value in failure messages (as JSON where it can, else its description).
#pragma once

#include "platform/foundation/Json.h"
#include "platform/foundation/Value.h"

#include <ostream>

namespace fnd {

inline void PrintTo(const Value& value, std::ostream* os) {
    ErrorRef error;
    std::string json = value.isAbsent() ? std::string() : json::write(value, false, &error);
    *os << (value.isAbsent() ? std::string("(absent)") : error ? value.description() : json);
}

}  // namespace fnd
