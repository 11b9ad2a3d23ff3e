/*
 * Wraps ICU regular expressions behind a type whose header needs no ICU. Compiling turns the
 * options into ICU flags and keeps the resulting pattern; after that each query converts its text
 * to UTF-16 and makes a matcher of its own, so no matching state lives in the shared Regex.
 * Searches run through one find loop and copy what they need out of the matcher, while whole-text
 * matching and replacing call ICU directly. A matcher that fails gives no match, or the text
 * unchanged.
 */
#include "platform/foundation/Regex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace fnd {

struct Regex::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {

icu::UnicodeString utf16(std::string_view text) {
    // ICU puts U+FFFD in place of malformed UTF-8, so such bytes do not come back unchanged in
    // groups.
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

RegexMatch matchOf(const icu::RegexMatcher& m) {
    RegexMatch match;
    UErrorCode status = U_ZERO_ERROR;
    // groupCount() leaves out the whole match, hence <=: "(a)(b)" has two groups and gives three
    // ranges.
    for (int32_t g = 0; g <= m.groupCount(); ++g) {
        int32_t start = m.start(g, status);
        int32_t end = m.end(g, status);
        // ICU reports start -1 for a group that took no part, as group 1 of "(a)|b" on "b". Both
        // vectors still get an entry, so their indexes stay equal to the group numbers.
        if (U_FAILURE(status) || start < 0) {
            status = U_ZERO_ERROR;
            match.ranges.push_back({});
            match.groups.emplace_back();
            continue;
        }
        match.ranges.push_back({static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)});
        match.groups.push_back(utf8(m.group(g, status)));
    }
    return match;
}

}  // namespace

const std::string& RegexMatch::group(std::size_t i) const {
    // Static because the method returns a reference, which must stay valid after the call.
    static const std::string kEmpty;
    return i < groups.size() ? groups[i] : kEmpty;
}

std::shared_ptr<Regex> Regex::compile(std::string_view pattern, RegexOptions options, ErrorRef* error) {
    // The options cannot be cast to ICU flags: DotMatchesLineSeparators is 8, which is the value
    // of UREGEX_MULTILINE.
    uint32_t flags = 0;
    if (hasOption(options, RegexOptions::CaseInsensitive)) flags |= UREGEX_CASE_INSENSITIVE;
    if (hasOption(options, RegexOptions::IgnoreMetacharacters)) flags |= UREGEX_LITERAL;
    if (hasOption(options, RegexOptions::DotMatchesLineSeparators)) flags |= UREGEX_DOTALL;
    if (hasOption(options, RegexOptions::AnchorsMatchLines)) flags |= UREGEX_MULTILINE;
    UParseError parseError;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(utf16(pattern), flags, parseError, status));
    if (U_FAILURE(status) || !compiled) {
        if (error) {
            std::string text(pattern);
            *error = makeError(regex::kErrorDomain, regex::kInvalidPattern,
                               "The value \xE2\x80\x9C" + text + "\xE2\x80\x9D is invalid.",
                               Value::dictionary({{"NSInvalidValue", Value(text)}}));
        }
        return nullptr;
    }
    // The constructor is private, which rules out make_shared here.
    std::shared_ptr<Regex> regex(new Regex());
    regex->pattern_ = std::string(pattern);
    regex->options_ = options;
    regex->compiled_ = std::make_unique<Compiled>(Compiled{std::move(compiled)});
    return regex;
}

// Defined here, where Compiled is complete; unique_ptr cannot delete it from the header's forward
// declaration.
Regex::~Regex() = default;

std::size_t Regex::numberOfCaptureGroups() const {
    UErrorCode status = U_ZERO_ERROR;
    // This matcher has no input and serves only to ask for the group count.
    std::unique_ptr<icu::RegexMatcher> m(compiled_->pattern->matcher(status));
    return U_SUCCESS(status) && m ? static_cast<std::size_t>(m->groupCount()) : 0;
}

namespace {

// The matcher keeps a reference to `input`, which must outlive it.
std::unique_ptr<icu::RegexMatcher> matcherOn(const icu::RegexPattern& pattern, const icu::UnicodeString& input) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(pattern.matcher(input, status));
    if (U_FAILURE(status)) return nullptr;
    return m;
}

template <class OnMatch>
void forEachMatch(const icu::RegexPattern& pattern, std::string_view text, OnMatch onMatch) {
    // Declared before the matcher, so it is destroyed after it.
    icu::UnicodeString input = utf16(text);
    auto m = matcherOn(pattern, input);
    UErrorCode status = U_ZERO_ERROR;
    // After an empty match ICU moves on by itself, so the loop ends: "a*" on "b" matches at 0 and
    // at 1. An error status also ends it, keeping the matches already handed over.
    while (m && m->find(status) && U_SUCCESS(status))
        if (!onMatch(*m)) break;
}

}  // namespace

std::vector<RegexMatch> Regex::allMatches(std::string_view text) const {
    std::vector<RegexMatch> out;
    forEachMatch(*compiled_->pattern, text, [&](const icu::RegexMatcher& m) {
        // Copied at once, because the next find() overwrites the matcher's positions.
        out.push_back(matchOf(m));
        return true;
    });
    return out;
}

std::optional<RegexMatch> Regex::firstMatch(std::string_view text) const {
    std::optional<RegexMatch> out;
    forEachMatch(*compiled_->pattern, text, [&](const icu::RegexMatcher& m) {
        out = matchOf(m);
        return false;
    });
    return out;
}

std::size_t Regex::numberOfMatches(std::string_view text) const {
    std::size_t n = 0;
    // The comma expression counts and then returns true to go on; no substrings are built.
    forEachMatch(*compiled_->pattern, text, [&](const icu::RegexMatcher&) { return ++n, true; });
    return n;
}

bool Regex::matches(std::string_view text) const {
    icu::UnicodeString input = utf16(text);
    auto m = matcherOn(*compiled_->pattern, input);
    UErrorCode status = U_ZERO_ERROR;
    // Unlike find(), this needs the match to cover all the input: "b" is found in "abc" but does
    // not match it.
    return m && m->matches(status) && U_SUCCESS(status);
}

std::string Regex::replaceAll(std::string_view text, std::string_view replacementTemplate) const {
    icu::UnicodeString input = utf16(text);
    auto m = matcherOn(*compiled_->pattern, input);
    if (!m) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString result = m->replaceAll(utf16(replacementTemplate), status);
    return U_SUCCESS(status) ? utf8(result) : std::string(text);
}

}  // namespace fnd
