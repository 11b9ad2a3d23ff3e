/*
 * Compiles patterns and checks counts, ranges, group text, whole-text matching and replacement.
 * Text goes in and comes out as UTF-8, while match ranges count UTF-16 units, so several inputs
 * hold characters whose lengths differ between the two. Most tests compile through must(), which
 * reports a pattern that fails; the bad-pattern test calls Regex::compile directly to look at the
 * error.
 */
#include "platform/foundation/Regex.h"

#include <gtest/gtest.h>

#include <string>

namespace fnd {
namespace {

// Adds the pattern and the compiler's reason to the failure message, so that a broken table row
// can be told from a wrong match.
std::shared_ptr<Regex> must(const char* pattern, RegexOptions options = RegexOptions::None) {
    ErrorRef error;
    auto re = Regex::compile(pattern, options, &error);
    EXPECT_TRUE(re) << pattern << ": " << (error ? error->description() : "");
    return re;
}

TEST(Regex, Options) {
    struct Case { const char* pattern; RegexOptions options; const char* text; std::size_t matches; };
    // Case-insensitive matching folds whole strings, so ß matches "SS". "x*" finds an empty match
    // at each of the positions 0 to 3 of "abc", which makes 4. Literals are split after a hex
    // escape where the next letter would be read as another hex digit.
    const Case cases[] = {
        {"abc", RegexOptions::None, "xABCx abc", 1},
        {"abc", RegexOptions::CaseInsensitive, "xABCx abc", 2},
        {"stra\xC3\x9F" "e", RegexOptions::CaseInsensitive, "STRASSE", 1},
        {"^b$", RegexOptions::None, "a\nb\nc", 0},
        {"^b$", RegexOptions::AnchorsMatchLines, "a\nb\nc", 1},
        {"a.b", RegexOptions::None, "a\nb", 0},
        {"a.b", RegexOptions::DotMatchesLineSeparators, "a\nb", 1},
        {"a.b", RegexOptions::IgnoreMetacharacters, "axb a.b", 1},
        {"(", RegexOptions::IgnoreMetacharacters, "f(x)", 1},
        {"^B.C$", RegexOptions::CaseInsensitive | RegexOptions::AnchorsMatchLines | RegexOptions::DotMatchesLineSeparators,
         "a\nb\nc\nb\nc", 2},
        {"x*", RegexOptions::None, "abc", 4},
    };
    for (const auto& c : cases) {
        auto re = must(c.pattern, c.options);
        ASSERT_TRUE(re);
        EXPECT_EQ(re->numberOfMatches(c.text), c.matches) << c.pattern << " in " << c.text;
        EXPECT_EQ(re->firstMatch(c.text).has_value(), c.matches > 0) << c.pattern;
    }
}

TEST(Regex, RangesAreUtf16AndGroupsUtf8) {
    // "é" is one UTF-16 unit, the emoji two.
    auto re = must("(?<=\\$)(\\d+)(?:\\.(\\d\\d))?( \xE2\x82\xAC)?");
    std::string text = "\xC3\xA9\xF0\x9F\x98\x80 $42.50 \xE2\x82\xAC";
    auto m = re->firstMatch(text);
    ASSERT_TRUE(m);
    ASSERT_EQ(m->numberOfRanges(), 4u);
    // é takes unit 0, the emoji 1 and 2, the space 3 and the dollar sign 4, so the match starts at
    // 5. "42.50", a space and the euro sign make 7 units. The dollar sign is only looked behind at
    // and is not part of the match.
    EXPECT_EQ(m->range(), (TextRange{5, 7}));
    EXPECT_EQ(m->group(), "42.50 \xE2\x82\xAC");
    EXPECT_EQ(m->range(1), (TextRange{5, 2}));
    EXPECT_EQ(m->group(2), "50");
    EXPECT_EQ(m->group(3), " \xE2\x82\xAC");
    auto partial = re->firstMatch("$7");
    ASSERT_TRUE(partial);
    // A group that took no part in the match has no range and gives empty text. An index past the
    // last group, such as 9, is answered in the same way.
    EXPECT_FALSE(partial->range(2).found());
    EXPECT_EQ(partial->group(2), "");
    EXPECT_FALSE(partial->range(9).found());
    EXPECT_EQ(re->numberOfCaptureGroups(), 3u);
    auto all = re->allMatches("$1 and $22.05");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].group(1), "22");
    EXPECT_FALSE(re->firstMatch("42"));
}

TEST(Regex, WholeTextMatches) {
    struct Case { const char* pattern; const char* text; bool matches; };
    const Case cases[] = {
        {"^[0-9]{15,20}$", "123456789012345", true},
        {"^[0-9]{15,20}$", "12345678901234", false},
        {"^[0-9]{15,20}$", "1234567890123456x", false},
        {"^\\d{5}(?:[-\\s]\\d{4})?$", "12345 6789", true},
        {"^\\d{5}(?:[-\\s]\\d{4})?$", "12345-678", false},
        {".+@([A-Za-z0-9-]+\\.)+[A-Za-z]{2}[A-Za-z]*", "a@b.co", true},
        {".+@([A-Za-z0-9-]+\\.)+[A-Za-z]{2}[A-Za-z]*", "a@b.co ", false},
        {".+@([A-Za-z0-9-]+\\.)+[A-Za-z]{2}[A-Za-z]*", "@b.co", false},
        {"b", "abc", false},
    };
    // matches() wants the pattern to cover the whole text, even without anchors: "b" does not
    // match "abc".
    for (const auto& c : cases) EXPECT_EQ(must(c.pattern)->matches(c.text), c.matches) << c.pattern << " / " << c.text;
}

TEST(Regex, ReplaceAll) {
    auto re = must("(\\w+)@(\\w+)");
    EXPECT_EQ(re->replaceAll("joe@shop, ann@store", "$2 at $1"), "shop at joe, store at ann");
    // A backslash in the template makes the dollar sign literal, so no group is put in.
    EXPECT_EQ(re->replaceAll("joe@shop", "\\$1"), "$1");
    EXPECT_EQ(re->replaceAll("no match", "$1"), "no match");
    // The pattern has no group 9, and the text comes back unchanged instead of losing the match.
    EXPECT_EQ(re->replaceAll("joe@shop", "$9"), "joe@shop");
    auto token = must("token=[^&]+", RegexOptions::CaseInsensitive);
    EXPECT_EQ(token->replaceAll("a=1&TOKEN=s3cr3t&b=2", "#sanitized#"), "a=1&#sanitized#&b=2");
}

TEST(Regex, BadPatternsGiveAnError) {
    for (const char* pattern : {"(", "[a-", "a{2,1}", "*a", "(?<=a+)b", "\\", "(?<name", "x{99999999999}"}) {
        ErrorRef error;
        EXPECT_EQ(Regex::compile(pattern, RegexOptions::None, &error), nullptr) << pattern;
        ASSERT_TRUE(error) << pattern;
        EXPECT_EQ(error->domain, "NSCocoaErrorDomain");
        EXPECT_EQ(error->code, 2048);
        // The error carries the offending pattern, so a caller can report it without keeping a
        // copy.
        EXPECT_EQ(error->userInfo["NSInvalidValue"].str(), pattern);
    }
    // The error pointer is optional; a null result alone tells of the failure.
    EXPECT_EQ(Regex::compile("(", RegexOptions::None, nullptr), nullptr);
}

TEST(Regex, MalformedUtf8TextDoesNotBreakMatching) {
    auto re = must("b+");
    EXPECT_EQ(re->numberOfMatches("a\xFF\xC3" "bb"), 1u);
    // The group text is cut from the original bytes, so malformed bytes ahead of the match must
    // not shift it.
    EXPECT_EQ(re->firstMatch("a\xFF\xC3" "bb")->group(), "bb");
}

}  // namespace
}  // namespace fnd
