// The log sanitiser: takes URLs, IPv4 addresses, telephone numbers and e-mail addresses out of a
// text before it is written anywhere.
//
// Safe from any thread: the pattern is compiled once, on first use, and never changes.
#pragma once

#include "platform/foundation/Value.h"

#include <stdexcept>
#include <string>
#include <string_view>

// Raised when the sanitising pattern does not compile; userInfo "error" holds the compiler's error.
class RegexError : public std::runtime_error {
public:
    RegexError(const std::string& reason, fnd::Value userInfo)
        : std::runtime_error(reason), userInfo(std::move(userInfo)) {}
    static constexpr const char* kName = "RegexError";
    fnd::Value userInfo;
};

class OQLogger {
public:
    OQLogger() = delete;

    static constexpr const char* kReplacement = "#sanitized#";

    // The text with every URL, IPv4 address, telephone number and e-mail address replaced by
    // "#sanitized#".
    static std::string sanitizeLog(std::string_view text);

    // The whole pattern, in the order URL | IPv4 | telephone | e-mail (case-insensitive).
    static const std::string& sanitizingPattern();
};
