/*
 * Stores a property list as JSON text and reads it back, with a plain tree of JSON kinds as the
 * middle step in each direction. Encoding walks the value into that tree, turning doubles, dates
 * and data into one-entry dictionaries whose key is a "$" tag, and then writes it. Decoding parses
 * the text and undoes the tags. One absent element makes either walk absent as a whole, so no
 * partly converted container gets out. The two walks must agree on depth limit, tags and key
 * escaping.
 */
#include "platform/foundation/PropertyList.h"

#include "platform/foundation/Json.h"

#include <simdjson.h>

#include <charconv>
#include <vector>

namespace fnd::plist {

namespace {

// Some reasonable limit; the JSON reader refuses much deeper texts anyway.
constexpr int kMaxDepth = 256;

constexpr std::string_view kReal = "$real";
constexpr std::string_view kDate = "$date";
constexpr std::string_view kData = "$data";

bool validText(const std::string& s) { return simdjson::validate_utf8(s.data(), s.size()); }

// Looks only at the containers on the path from the root, so one array held twice side by side
// passes, while an array inside itself does not.
bool isCycle(const Value& v, const std::vector<Value>& ancestors) {
    for (const Value& a : ancestors)
        if (a.sameAs(v)) return true;
    return false;
}

std::string numberText(double d) {
    char buf[64];
    // Without a precision this gives the shortest text that reads back as the same double. 2.0
    // becomes "2", and only the tag around it keeps it from turning into an integer.
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, res.ptr);
}

bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    const char* first = s.data();
    const char* last = first + s.size();
    auto res = std::from_chars(first, last, out);
    // The number must fill the whole text: "1.5x" stops early and is refused, and so is "1e999",
    // which is out of range.
    return res.ec == std::errc() && res.ptr == last;
}

std::string hex(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xf]);
    }
    return out;
}

// Accepts just the lower-case digits that hex() writes; -1 marks anything else, "A" to "F"
// included.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// An empty text gives empty data. On failure `out` may be partly filled, so the caller must drop
// it.
bool unhex(const std::string& s, Bytes& out) {
    if (s.size() % 2 != 0) return false;
    out.resize(s.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        int hi = hexDigit(s[2 * i]), lo = hexDigit(s[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        // For "2f", hi is 2 and lo is 15, which gives 2 * 16 + 15 = 47.
        out[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    return true;
}

Value tagged(std::string_view tag, std::string text) {
    return Value::dictionary({{std::string(tag), Value(std::move(text))}});
}

// Property list -> JSON-writable tree; absent when the value is not a property list.
// Takes exactly the depths fromTree reads, so whatever was read can be stored again.
Value toTree(const Value& v, std::vector<Value>& ancestors) {
    if (ancestors.size() > static_cast<std::size_t>(kMaxDepth)) return {};
    switch (v.kind()) {
    case Kind::String:
        return validText(v.str()) ? v : Value();
    case Kind::Bool:
    case Kind::Integer:
        return v;
    case Kind::Double:
        return tagged(kReal, numberText(v.doubleValue()));
    case Kind::Date:
        return tagged(kDate, numberText(v.dateValue()));
    case Kind::Data:
        return tagged(kData, hex(v.bytes()));
    case Kind::Array: {
        if (isCycle(v, ancestors)) return {};
        ancestors.push_back(v);
        Value out = Value::array();
        for (const Value& e : v.elements()) {
            Value t = toTree(e, ancestors);
            // Leaves `ancestors` without its pop; that does no harm, because the absent result
            // travels up to the root and the vector is then dropped.
            if (t.isAbsent()) return {};
            out.append(std::move(t));
        }
        ancestors.pop_back();
        return out;
    }
    case Kind::Dictionary: {
        if (isCycle(v, ancestors)) return {};
        ancestors.push_back(v);
        Value out = Value::dictionary();
        for (const auto& [key, e] : v.entries()) {
            if (!validText(key)) return {};
            Value t = toTree(e, ancestors);
            if (t.isAbsent()) return {};
            // "$" starts a type tag, so a key of the caller's that starts with one gets another.
            out.set(!key.empty() && key[0] == '$' ? "$" + key : key, std::move(t));
        }
        ancestors.pop_back();
        return out;
    }
    default:
        return {};
    }
}

Value fromTag(const std::string& tag, const Value& body) {
    if (!body.isString()) return {};
    if (tag == kData) {
        Bytes bytes;
        return unhex(body.str(), bytes) ? Value::data(std::move(bytes)) : Value();
    }
    double d = 0;
    // Every tag but the data one carries a number as text, so the body is parsed before the tag is
    // told apart. An unknown tag ends up absent.
    if (!parseNumber(body.str(), d)) return {};
    if (tag == kReal) return Value(d);
    if (tag == kDate) return Value::date(d);
    return {};
}

Value fromTree(const Value& t, int depth) {
    if (depth > kMaxDepth) return {};
    switch (t.kind()) {
    case Kind::String:
    case Kind::Bool:
    case Kind::Integer:
    case Kind::Double:
        return t;
    case Kind::Array: {
        Value out = Value::array();
        for (const Value& e : t.elements()) {
            Value v = fromTree(e, depth + 1);
            if (v.isAbsent()) return {};
            out.append(std::move(v));
        }
        return out;
    }
    case Kind::Dictionary: {
        auto entries = t.entries();
        // A lone key with a single "$" is a tag; "$$" marks an escaped key of the caller's. The
        // body goes to fromTag without a depth step, since toTree counted the tagged value as one
        // leaf.
        if (entries.size() == 1 && !entries[0].first.empty() && entries[0].first[0] == '$' &&
            entries[0].first.compare(0, 2, "$$") != 0)
            return fromTag(entries[0].first, entries[0].second);
        Value out = Value::dictionary();
        for (const auto& [key, e] : entries) {
            // Tags stand alone, so a single "$" beside other keys is not a stored form.
            if (!key.empty() && key[0] == '$' && key.compare(0, 2, "$$") != 0) return {};
            Value v = fromTree(e, depth + 1);
            if (v.isAbsent()) return {};
            // Takes off the one "$" that toTree added: "$real" was stored as "$$real" and comes
            // back as "$real".
            out.set(!key.empty() && key[0] == '$' ? key.substr(1) : key, std::move(v));
        }
        return out;
    }
    default:
        return {};
    }
}

}  // namespace

bool isPropertyList(const Value& value) {
    std::vector<Value> ancestors;
    // Does the full conversion and throws the tree away, so a check costs about as much as
    // building the tree in encode.
    return !toTree(value, ancestors).isAbsent();
}

bool encode(const Value& value, std::string& out) {
    std::vector<Value> ancestors;
    Value tree = toTree(value, ancestors);
    if (tree.isAbsent()) return false;
    ErrorRef error;
    std::string text = json::write(tree, false, &error);
    // A written tree has at least some characters, so an empty text counts as failure. `out` is
    // assigned only after this check.
    if (error || text.empty()) return false;
    out = std::move(text);
    return true;
}

Value decode(std::string_view text) {
    ErrorRef error;
    Value tree = json::parse(text, &error);
    if (error) return {};
    return fromTree(tree, 0);
}

}  // namespace fnd::plist
