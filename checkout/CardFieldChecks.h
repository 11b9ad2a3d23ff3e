// The checks the card forms run on every keystroke, and the red marking of a field that fails one.
// The patterns are anchored at both ends, so a match within the text means the whole text matches.
// Main thread only (the marking); the checks may run anywhere.
#pragma once

#include "platform/ui/TextField.h"

#include <string>

struct CardFieldChecks {
    static constexpr const char* kCardNumberPattern = "^[0-9]{15,20}$";
    static constexpr const char* kSecurityCodePattern = "^[0-9]{3,4}$";
    // Five digits, optionally a hyphen or one white-space character and four digits.
    static constexpr const char* kZipCodePattern = "^\\d{5}(?:[-\\s]\\d{4})?$";
    static constexpr const char* kErrorImage = "Input-Text-Icon-30-Error";

    static bool isValidCardNumber(const std::string& text);
    static bool isValidSecurityCode(const std::string& text);
    static bool isValidZipCode(const std::string& text);

    // Valid: no right view and no border. Invalid: a red border of one point and the error icon
    // on the right, always shown.
    static void validateVisual(ui::TextField& field, bool isValid);
};
