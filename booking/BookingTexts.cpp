/*
 * Turns loosely typed values into display texts: displayText converts a single value, and
 * storeAddressLine feeds such texts through joinedText.
 */
#include "booking/BookingTexts.h"

namespace booking {

std::string displayText(const fnd::Value& value) {
    if (value.isString()) return value.str();
    if (value.isNumber()) return value.stringValue();
    return {};
}

std::string joinedText(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        if (!out.empty()) out += separator;
        out += part;
    }
    return out;
}

std::string storeAddressLine(const fnd::Value& store) {
    // State and zip are joined first, as one part. With only city "Austin" and state "TX" present,
    // the result is "Austin, TX".
    return joinedText({displayText(store["address"]), displayText(store["city"]),
                       joinedText({displayText(store["state"]), displayText(store["zip"])}, " ")},
                      ", ");
}

}  // namespace booking
