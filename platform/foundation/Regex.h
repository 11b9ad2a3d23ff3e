// Regular expressions with the platform's syntax (look-behind, Unicode classes, case folding).
//
// A compiled Regex is immutable and may be shared between threads. Texts are UTF-8; positions are
// counted in UTF-16 units, as the platform's text ranges are, and every match also carries its
// substrings as UTF-8.
#pragma once

#include "platform/foundation/Value.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

enum class RegexOptions : unsigned {
    None = 0,
    CaseInsensitive = 1 << 0,
    IgnoreMetacharacters = 1 << 2,      // the pattern is a literal text
    DotMatchesLineSeparators = 1 << 3,
    AnchorsMatchLines = 1 << 4,         // ^ and $ match at every line
};
constexpr RegexOptions operator|(RegexOptions a, RegexOptions b) {
    return static_cast<RegexOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool hasOption(RegexOptions set, RegexOptions o) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(o)) != 0;
}

// A range of UTF-16 units; a capture group that took no part in the match has kNotFound.
struct TextRange {
    static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
    std::size_t location = kNotFound;
    std::size_t length = 0;
    bool found() const { return location != kNotFound; }
    bool operator==(const TextRange&) const = default;
};

struct RegexMatch {
    // Index 0 is the whole match, index i capture group i.
    std::vector<TextRange> ranges;
    std::vector<std::string> groups;    // "" for a group that did not take part
    TextRange range(std::size_t i = 0) const { return i < ranges.size() ? ranges[i] : TextRange{}; }
    const std::string& group(std::size_t i = 0) const;
    std::size_t numberOfRanges() const { return ranges.size(); }
};

class Regex {
public:
    // nullptr, and the "NSCocoaErrorDomain" error 2048 in *error, for a pattern that does not
    // compile.
    static std::shared_ptr<Regex> compile(std::string_view pattern, RegexOptions options = RegexOptions::None,
                                          ErrorRef* error = nullptr);
    ~Regex();

    std::optional<RegexMatch> firstMatch(std::string_view text) const;
    std::vector<RegexMatch> allMatches(std::string_view text) const;
    std::size_t numberOfMatches(std::string_view text) const;
    // The whole text matches the pattern.
    bool matches(std::string_view text) const;
    // Every match replaced by the template, where $0..$n stand for the groups and "\" escapes
    // the next character. A template naming a group the pattern lacks leaves the text as it is.
    std::string replaceAll(std::string_view text, std::string_view replacementTemplate) const;

    const std::string& pattern() const { return pattern_; }
    RegexOptions options() const { return options_; }
    std::size_t numberOfCaptureGroups() const;

    struct Compiled;

private:
    Regex() = default;
    std::string pattern_;
    RegexOptions options_ = RegexOptions::None;
    std::unique_ptr<Compiled> compiled_;
};

namespace regex {
// Domain and code of a pattern that does not compile.
inline constexpr const char* kErrorDomain = "NSCocoaErrorDomain";
inline constexpr long kInvalidPattern = 2048;
}  // namespace regex

}  // namespace fnd
