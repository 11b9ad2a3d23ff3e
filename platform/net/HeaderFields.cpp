/*
 * Keeps HTTP header fields as an ordered list of name and value pairs, and holds the small text
 * helpers that header parsing shares. Names are matched without regard to ASCII case, but keep the
 * spelling they were stored with. Both ways of storing a field, set() and add(), go through
 * isSafeHeaderField() first and leave the list unchanged when it refuses. Lookups scan from the
 * front, so the earliest field of a name comes first.
 */
#include "platform/net/HeaderFields.h"

#include <algorithm>
#include <cctype>

namespace net {

namespace {
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool isTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}
}  // namespace

std::string asciiLowercase(std::string s) {
    // The unsigned parameter matters: std::tolower is undefined for negative values, which bytes
    // above 127 can be as plain char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string trimSpacesAndTabs(std::string_view s) {
    auto b = s.find_first_not_of(" \t");
    // Text that is empty or all blanks ends here, before the length below is worked out. For " a
    // b\t", b is 1 and e is 3, which gives "a b" with its inner space.
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(" \t");
    return std::string(s.substr(b, e - b + 1));
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool isSafeHeaderField(std::string_view name, std::string_view value) {
    if (name.empty() || !std::all_of(name.begin(), name.end(), isTokenChar)) return false;
    // The explicit length 3 keeps the NUL in the search set; as a plain literal it would end after
    // "\n". A line break inside a value would start a new line in the header. An empty value
    // passes.
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool HeaderFields::set(std::string_view name, std::string_view value) {
    if (!isSafeHeaderField(name, value)) return false;
    auto it = std::find_if(fields_.begin(), fields_.end(),
                           [&](const Field& f) { return equalsIgnoringCase(f.first, name); });
    if (it == fields_.end()) {
        fields_.emplace_back(std::string(name), std::string(value));
        return true;
    }
    // The field keeps its place and its old spelling: with A:1, b:2, a:3, setting "a" to 9 leaves
    // A:9, b:2.
    it->second = std::string(value);
    // Later duplicates of the same name go: a set leaves exactly one field.
    fields_.erase(std::remove_if(it + 1, fields_.end(),
                                 [&](const Field& f) { return equalsIgnoringCase(f.first, name); }),
                  fields_.end());
    return true;
}

bool HeaderFields::add(std::string_view name, std::string_view value) {
    if (!isSafeHeaderField(name, value)) return false;
    // Unlike set(), this keeps earlier fields of the same name, as repeated "Set-Cookie" lines
    // need.
    fields_.emplace_back(std::string(name), std::string(value));
    return true;
}

void HeaderFields::remove(std::string_view name) {
    fields_.erase(std::remove_if(fields_.begin(), fields_.end(),
                                 [&](const Field& f) { return equalsIgnoringCase(f.first, name); }),
                  fields_.end());
}

bool HeaderFields::contains(std::string_view name) const {
    return std::any_of(fields_.begin(), fields_.end(),
                       [&](const Field& f) { return equalsIgnoringCase(f.first, name); });
}

std::string HeaderFields::value(std::string_view name) const {
    for (const auto& f : fields_)
        if (equalsIgnoringCase(f.first, name)) return f.second;
    // A missing field and one with an empty value look the same here; contains() tells them apart.
    return {};
}

std::vector<std::string> HeaderFields::values(std::string_view name) const {
    std::vector<std::string> out;
    for (const auto& f : fields_)
        if (equalsIgnoringCase(f.first, name)) out.push_back(f.second);
    return out;
}

std::string HeaderFields::joinedValue(std::string_view name) const {
    std::string out;
    bool first = true;
    for (const auto& v : values(name)) {
        // A flag is used rather than a test for empty output, so an empty first value still
        // counts: "" and "x" join to ", x".
        if (!first) out += ", ";
        out += v;
        first = false;
    }
    return out;
}

}  // namespace net
