/*
 * Converts between JSON text and Value trees. Reading copies the text into a padded per-thread
 * buffer, has simdjson parse it and rebuilds the result recursively as Values; a number error
 * leads to one more attempt on a text whose oversized integers were widened. Writing walks the
 * tree depth first, appending to one string, and stops at the first value that has no JSON form.
 * Both directions clear the caller's error before they start and fill it on failure, if one was
 * passed.
 */
#include "platform/foundation/Json.h"

#include "platform/foundation/Text.h"

#include <simdjson.h>

#include <cmath>
#include <cstring>

namespace fnd::json {

namespace {

constexpr const char* kDomain = "NSCocoaErrorDomain";
constexpr long kReadCorrupt = 3840;
constexpr long kWriteInvalid = 3851;
// Some reasonable limit for nesting; the parser's own limit is the same.
constexpr int kMaxDepth = 1024;

// The parser's own message goes under the debug key only; the main description stays the same for
// every parse failure.
ErrorRef readError(const std::string& detail) {
    Value info = Value::dictionary();
    info.set("NSDebugDescription", detail);
    return makeError(kDomain, kReadCorrupt,
                     "The data couldn\u2019t be read because it isn\u2019t in the correct format.", info);
}

// Unlike a read error, the detail is also the main description, so the caller sees at once which
// kind of value was refused.
ErrorRef writeError(const std::string& detail) {
    Value info = Value::dictionary();
    info.set("NSDebugDescription", detail);
    return makeError(kDomain, kWriteInvalid, detail, info);
}

// Recurses once per nesting level, which the parser has already bounded. value_unsafe() skips the
// error check and is right only because the case has just matched the type, so a getter must not
// move under another case.
Value build(simdjson::dom::element e) {
    using simdjson::dom::element_type;
    switch (e.type()) {
        case element_type::ARRAY: {
            simdjson::dom::array a = e.get_array().value_unsafe();
            Value out = Value::array();
            out.reserve(a.size());
            for (simdjson::dom::element child : a) out.append(build(child));
            return out;
        }
        case element_type::OBJECT: {
            simdjson::dom::object o = e.get_object().value_unsafe();
            Value out = Value::dictionary();
            out.reserve(o.size());
            for (simdjson::dom::key_value_pair field : o) out.set(field.key, build(field.value));
            return out;
        }
        // 9223372036854775807 still arrives here; 9223372036854775808 arrives as UINT64 and
        // becomes a double, so large values lose their low digits: 18446744073709551615 turns into
        // 18446744073709551616.0.
        case element_type::INT64: return Value(e.get_int64().value_unsafe());
        // Beyond the signed range the number is kept as a double, as the platform's reader does.
        case element_type::UINT64: return Value(static_cast<double>(e.get_uint64().value_unsafe()));
        case element_type::DOUBLE: return Value(e.get_double().value_unsafe());
        case element_type::STRING: return Value(e.get_string().value_unsafe());
        case element_type::BOOL: return Value(e.get_bool().value_unsafe());
        case element_type::NULL_VALUE: return Value::null();
    }
    // Reached only if the type matches no case above.
    return Value::null();
}

// The parser refuses integers past 64 bits; the platform reads them as floating numbers. Outside
// strings, such integer literals get a ".0" so a second pass reads them as doubles.
std::string widenBigIntegers(std::string_view in) {
    // Copies the text run by run: whole strings, whole digit runs, single other characters.
    // {"id":123456789012345678901} has a run of 21 digits and becomes
    // {"id":123456789012345678901.0}. A minus sign is copied as an ordinary character before its
    // digits.
    std::string out;
    bool changed = false;
    out.reserve(in.size() + 16);
    for (std::size_t i = 0; i < in.size();) {
        char c = in[i];
        if (c == '"') {
            // A backslash skips two characters, so an escaped quote does not end the string and
            // digits inside strings stay untouched.
            std::size_t j = i + 1;
            while (j < in.size() && in[j] != '"') j += in[j] == '\\' ? 2 : 1;
            // Steps past the closing quote. In an unterminated string j may already be at the end,
            // or one beyond it after a final backslash, so it is clamped.
            j = std::min(j + 1, in.size());
            out.append(in.substr(i, j - i));
            i = j;
        } else if (c >= '0' && c <= '9') {
            std::size_t j = i;
            while (j < in.size() && in[j] >= '0' && in[j] <= '9') ++j;
            out.append(in.substr(i, j - i));
            // A run followed by a point or an exponent already reads as a double. The threshold is
            // 20 because a non-negative integer of 19 digits still fits 64 unsigned bits.
            bool fraction = j < in.size() && (in[j] == '.' || in[j] == 'e' || in[j] == 'E');
            if (j - i >= 20 && !fraction) {
                out += ".0";
                changed = true;
            }
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    // Empty means nothing was widened, which tells parse() to keep its first error instead of
    // trying again.
    return changed ? out : std::string();
}

void appendString(std::string& out, const std::string& raw) {
    static const char* hex = "0123456789abcdef";
    // A text from outside may hold broken UTF-8; the output is always valid.
    const std::string& s = text::isValidUtf8(raw) ? raw : text::validUtf8(raw);
    out += '"';
    for (char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '/': out += "\\/"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\\u00";
                    out += hex[(c >> 4) & 15];
                    out += hex[c & 15];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

// State of one write. After a failure `out` holds a partial text, which the outer write() drops,
// and `error` holds the message from the value that failed.
struct Writer {
    bool pretty;
    std::string out;
    std::string error;

    void newline(int level) {
        out += '\n';
        out.append(static_cast<std::size_t>(level) * 2, ' ');
    }

    bool write(const Value& v, int level) {
        // The root is level 0, so values down to level 1024 are written and one at level 1025
        // fails. This also ends the recursion for a container that holds itself.
        if (level > kMaxDepth) {
            error = "Nesting too deep (or a container that holds itself) in JSON write";
            return false;
        }
        switch (v.kind()) {
            case Kind::Null: out += "null"; return true;
            case Kind::Bool: out += v.boolValue() ? "true" : "false"; return true;
            case Kind::Integer: out += std::to_string(v.longLongValue()); return true;
            case Kind::Double: {
                double d = v.doubleValue();
                // JSON has no spelling for NaN or infinity, so one such number fails the whole
                // write.
                if (!std::isfinite(d)) {
                    error = std::isnan(d) ? "Invalid number value (NaN) in JSON write"
                                          : "Invalid number value (infinite) in JSON write";
                    return false;
                }
                // The exact rewrite below is limited to magnitudes under 2^63, since casting a
                // larger double to long long is undefined. Zero is left out because the cast would
                // lose the sign of -0.0.
                std::string digits = v.description();   // a float keeps a float's digits
                // Shortest digits without a point or exponent ("-92407323372036860" for
                // -92407323372036864.0, "123456790" for the float 123456792) read back as an
                // integer of another value: such a number is written with its exact digits.
                if (d != 0 && digits.find_first_of(".eE") == std::string::npos && std::fabs(d) < 9223372036854775808.0)
                    digits = std::to_string(static_cast<long long>(d));
                out += digits;
                return true;
            }
            case Kind::String: appendString(out, v.str()); return true;
            case Kind::Array: {
                auto items = v.elements();
                out += '[';
                for (std::size_t i = 0; i < items.size(); ++i) {
                    if (i) out += ',';
                    // Children are indented one level deeper than their container and the closing
                    // bracket returns to the container's level. An empty container gets no line
                    // break and stays [] even when pretty.
                    if (pretty) newline(level + 1);
                    if (!write(items[i], level + 1)) return false;
                }
                if (pretty && !items.empty()) newline(level);
                out += ']';
                return true;
            }
            case Kind::Dictionary: {
                auto entries = v.entries();
                out += '{';
                for (std::size_t i = 0; i < entries.size(); ++i) {
                    if (i) out += ',';
                    if (pretty) newline(level + 1);
                    appendString(out, entries[i].first);
                    out += pretty ? " : " : ":";
                    if (!write(entries[i].second, level + 1)) return false;
                }
                if (pretty && !entries.empty()) newline(level);
                out += '}';
                return true;
            }
            case Kind::Absent: error = "Invalid (absent) value in JSON write"; return false;
            case Kind::Date: error = "Invalid type in JSON write (date)"; return false;
            case Kind::Data: error = "Invalid type in JSON write (data)"; return false;
            case Kind::Object: error = "Invalid type in JSON write (object)"; return false;
        }
        return false;
    }
};

}  // namespace

Value parse(std::string_view bytes, ErrorRef* error) {
    // Cleared first so that an error left from an earlier call cannot be taken for this one's.
    if (error) *error = nullptr;
    if (bytes.size() >= 3 && std::memcmp(bytes.data(), "\xEF\xBB\xBF", 3) == 0) bytes.remove_prefix(3);
    // One parser and one padded buffer per thread, reused: replies are parsed often.
    thread_local simdjson::dom::parser parser;
    // The root element points into this thread's parser, and the next parse overwrites it, so
    // build() has to finish before the thread parses again.
    thread_local std::string buffer;
    auto run = [&](std::string_view text, simdjson::dom::element& root) {
        // simdjson may read past the end of the text, so the buffer carries its padding; the false
        // argument tells the parser not to make a padded copy of its own.
        buffer.resize(text.size() + simdjson::SIMDJSON_PADDING);
        if (!text.empty()) std::memcpy(buffer.data(), text.data(), text.size());
        return parser.parse(buffer.data(), text.size(), false).get(root);
    };
    simdjson::dom::element root;
    auto code = run(bytes, root);
    if (code == simdjson::NUMBER_ERROR) {
        std::string widened = widenBigIntegers(bytes);
        if (!widened.empty()) code = run(widened, root);
    }
    if (code != simdjson::SUCCESS) {
        if (error) *error = readError(simdjson::error_message(code));
        // Absent, which differs from the Value::null() that the valid text "null" gives.
        return {};
    }
    return build(root);
}

std::string write(const Value& value, bool pretty, ErrorRef* error) {
    if (error) *error = nullptr;
    Writer w{pretty, {}, {}};
    if (!w.write(value, 0)) {
        if (error) *error = writeError(w.error);
        return {};
    }
    // A member of a local is not moved implicitly on return; without std::move the text would be
    // copied.
    return std::move(w.out);
}

}  // namespace fnd::json
