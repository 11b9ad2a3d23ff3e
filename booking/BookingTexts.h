// How the booking screens turn the server's and the visit's values into the texts they show.
#pragma once

#include "platform/foundation/Value.h"

#include <string>
#include <vector>

namespace booking {

// A text as it stands, a number as its description; anything else (absent included) is "".
std::string displayText(const fnd::Value& value);
// The non-empty parts joined by the separator, so a missing part leaves no stray separator.
std::string joinedText(const std::vector<std::string>& parts, const std::string& separator);
// "address, city, state zip" of a store or location dictionary, leaving out what it lacks.
std::string storeAddressLine(const fnd::Value& store);

}  // namespace booking
