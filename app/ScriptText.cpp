/*
 * Copies the text byte by byte, putting backslash escapes in place of what would end a script
 * literal.
 */
#include "app/ScriptText.h"

// Other bytes pass unchanged, so a"b becomes a\"b.
std::string scriptStringLiteralContent(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
            case '\\': out += "\\\\"; continue;
            case '\'': out += "\\'"; continue;
            case '"': out += "\\\""; continue;
            case '\r': out += "\\r"; continue;
            case '\n': out += "\\n"; continue;
            default: break;
        }
        // U+2028 and U+2029 (E2 80 A8 / E2 80 A9) end a line inside a script literal too.
        if (static_cast<unsigned char>(c) == 0xE2 && i + 2 < text.size() &&
            static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            // Skips the two remaining bytes; the loop's own step passes the first. A sequence cut
            // short at the end is copied as it is.
            i += 2;
            continue;
        }
        out += c;
    }
    return out;
}
