// An ordered list of HTTP header fields with case-insensitive names.
//
// Setting a name that is already present replaces its value in place (the first spelling of the
// name is kept); adding appends another field of that name. A value holding CR, LF or NUL, or a
// name that is not an HTTP token, is refused: it would let outside text write further headers.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

// Header text as HTTP reads it: ASCII letters folded to lower case byte by byte, and the spaces
// and tabs at either end trimmed.
std::string asciiLowercase(std::string s);
std::string trimSpacesAndTabs(std::string_view s);

bool equalsIgnoringCase(std::string_view a, std::string_view b);
// True for a header name that is an HTTP token and a value free of CR, LF and NUL.
bool isSafeHeaderField(std::string_view name, std::string_view value);

class HeaderFields {
public:
    using Field = std::pair<std::string, std::string>;

    // Returns false (and changes nothing) when the field is refused.
    bool set(std::string_view name, std::string_view value);
    bool add(std::string_view name, std::string_view value);
    void remove(std::string_view name);

    bool contains(std::string_view name) const;
    // The value of the first field of that name, or "" when there is none.
    std::string value(std::string_view name) const;
    // Every value of that name, joined with ", " (how the platform reports repeated fields).
    std::string joinedValue(std::string_view name) const;
    std::vector<std::string> values(std::string_view name) const;

    const std::vector<Field>& fields() const { return fields_; }
    bool empty() const { return fields_.empty(); }
    std::size_t size() const { return fields_.size(); }

private:
    std::vector<Field> fields_;
};

}  // namespace net
