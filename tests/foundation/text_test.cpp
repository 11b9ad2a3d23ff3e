#include "platform/foundation/Text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace fnd::text {
namespace {

TEST(Text, NumberConversionsOfTexts) {
    struct Case {
        const char* text;
        int i;
        long long ll;
        double d;
        bool b;
    };
    const Case cases[] = {
        {"42", 42, 42, 42, true},
        {"  -17abc", -17, -17, -17, true},
        {"\n\t +5", 5, 5, 5, true},
        {"abc", 0, 0, 0, false},
        {"", 0, 0, 0, false},
        {"-", 0, 0, 0, false},
        {"3.9", 3, 3, 3.9, true},
        {"0.5", 0, 0, 0.5, false},
        {"00012", 12, 12, 12, true},
        {"-0", 0, 0, -0.0, false},
        {"yes", 0, 0, 0, true},
        {"True", 0, 0, 0, true},
        {"no", 0, 0, 0, false},
        {"-1", -1, -1, -1, true},
        {"1e3", 1, 1, 1000, true},
        {"1.5e", 1, 1, 1.5, true},
        {".5", 0, 0, 0.5, false},
        {"-.5e-1x", 0, 0, -0.05, false},
        {"1,5", 1, 1, 1, true},
        {"99999999999", INT_MAX, 99999999999LL, 99999999999.0, true},
        {"-99999999999999999999", INT_MIN, LLONG_MIN, -99999999999999999999.0, true},
        {"9223372036854775807", INT_MAX, LLONG_MAX, 9223372036854775807.0, true},
        {"-9223372036854775808", INT_MIN, LLONG_MIN, -9223372036854775808.0, true},
        {"0x1A", 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(intValue(c.text), c.i);
        EXPECT_EQ(longLongValue(c.text), c.ll);
        EXPECT_EQ(integerValue(c.text), c.ll);
        EXPECT_DOUBLE_EQ(doubleValue(c.text), c.d);
        EXPECT_FLOAT_EQ(floatValue(c.text), static_cast<float>(c.d));
        EXPECT_EQ(boolValue(c.text), c.b);
    }
    EXPECT_TRUE(std::isinf(doubleValue("1e999")));
    EXPECT_EQ(doubleValue("1e-999"), 0.0);
}

TEST(Text, NumberDescription) {
    const std::pair<double, const char*> cases[] = {
        {12.0, "12"},       {12.5, "12.5"},         {0.1, "0.1"},
        {-0.0, "-0"},       {1e16, "10000000000000000"}, {1e17, "1e+17"},
        {0.0001, "0.0001"}, {0.00001, "1e-05"},     {1.0 / 3, "0.3333333333333333"},
        {-123456.789, "-123456.789"}, {2.5e-7, "2.5e-07"}, {NAN, "nan"},
        {INFINITY, "inf"},  {-INFINITY, "-inf"},    {1e300, "1e+300"},
    };
    for (const auto& [d, want] : cases) EXPECT_EQ(numberDescription(d), want) << d;
    EXPECT_EQ(numberDescription(-42), "-42");
    EXPECT_EQ(numberDescription(0.1f), "0.1");
    EXPECT_EQ(numberDescription(static_cast<double>(0.1f)), "0.10000000149011612");
}

TEST(Text, CaseMappingAndComparison) {
    EXPECT_EQ(uppercase("straße 1a"), "STRASSE 1A");
    EXPECT_EQ(lowercase("ÀÉ ABC"), "àé abc");
    EXPECT_EQ(uppercase("mixed Ascii"), "MIXED ASCII");
    const std::tuple<const char*, const char*, int> cases[] = {
        {"abc", "ABD", -1}, {"ABC", "abc", 0}, {"Ärger", "äRGER", 0},
        {"b", "A", 1},      {"ab", "AB c", -1}, {"", "", 0},
    };
    for (const auto& [a, b, want] : cases) {
        EXPECT_EQ(caseInsensitiveCompare(a, b), want) << a << " vs " << b;
        EXPECT_EQ(caseInsensitiveCompare(b, a), -want) << b << " vs " << a;
        EXPECT_EQ(caseInsensitiveEquals(a, b), want == 0);
    }
}

TEST(Text, NumericCompare) {
    const std::tuple<const char*, const char*, int> cases[] = {
        {"iPhone10,1", "iPhone5,2", 1}, {"a2", "a10", -1}, {"v1.10", "v1.9", 1},
        {"abc", "abc", 0},              {"a", "ab", -1},   {"007", "7", 0},
        {"x99999999999999999999", "x100000000000000000000", -1}, {"B", "a", -1},
    };
    for (const auto& [a, b, want] : cases) {
        EXPECT_EQ(numericCompare(a, b), want) << a << " vs " << b;
        EXPECT_EQ(numericCompare(b, a), -want) << b << " vs " << a;
    }
}

TEST(Text, Trimming) {
    EXPECT_EQ(trimWhitespace(" \t a b \n"), "a b \n");
    EXPECT_EQ(trimWhitespaceAndNewlines(" \t a b \r\n"), "a b");
    EXPECT_EQ(trimWhitespaceAndNewlines("\u00A0x\u3000\u2028"), "x");
    EXPECT_EQ(trimWhitespaceAndNewlines(" \n "), "");
    EXPECT_EQ(trimWhitespace("\xFF a \xFF"), "\xFF a \xFF");
}

TEST(Text, SplitJoinAndSearch) {
    using List = std::vector<std::string>;
    const std::tuple<const char*, const char*, List> cases[] = {
        {"a,,b", ",", {"a", "", "b"}}, {"", ",", {""}},      {"abc", ",", {"abc"}},
        {",a,", ",", {"", "a", ""}},   {"a::b", "::", {"a", "b"}}, {"abc", "", {"abc"}},
    };
    for (const auto& [s, sep, want] : cases) {
        EXPECT_EQ(split(s, sep), want) << s;
        if (*sep) EXPECT_EQ(join(want, sep), s);
    }
    EXPECT_EQ(join({}, ","), "");

    EXPECT_TRUE(hasPrefix("https://x", "https"));
    EXPECT_FALSE(hasPrefix("ab", "abc"));
    EXPECT_TRUE(hasSuffix("file.json", ".json"));
    EXPECT_TRUE(contains("hello", "ll"));
    // The platform never finds an empty text.
    EXPECT_FALSE(hasPrefix("abc", ""));
    EXPECT_FALSE(hasSuffix("abc", ""));
    EXPECT_FALSE(contains("abc", ""));

    EXPECT_EQ(replaceAll("a-b-c", "-", "--"), "a--b--c");
    EXPECT_EQ(replaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(replaceAll("abc", "", "x"), "abc");
}

TEST(Text, Utf16Ranges) {
    const std::string s = "h\u00e9llo\U0001F600!";
    EXPECT_EQ(utf16Length(s), 8u);
    EXPECT_EQ(utf16Length("\xFF"), 1u);
    EXPECT_EQ(utf16Substring(s, 5, 2), "\U0001F600");
    EXPECT_EQ(utf16Substring(s, 1, 4), "\u00e9llo");
    EXPECT_EQ(utf16Substring(s, 5, 1), "\uFFFD");     // half a pair
    EXPECT_EQ(utf16Substring(s, 3, 100), "lo\U0001F600!");
    EXPECT_EQ(utf16Substring(s, 100, 5), "");
    EXPECT_EQ(utf16Substring(s, 8, 0), "");
    EXPECT_EQ(fromUtf16(toUtf16(s)), s);
    EXPECT_EQ(fromCodePoint(0xE9), "\u00e9");
    EXPECT_EQ(fromCodePoint(0xD800), "\uFFFD");
}

TEST(Text, Utf8Validity) {
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"a\xFF" "b", "a\uFFFD" "b"},
        {"\xC0\xAF", "\uFFFD\uFFFD"},           // overlong '/'
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"}, // a surrogate
        {"x\xE2\x82", "x\uFFFD\uFFFD"},         // cut short
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
    };
    for (const auto& [in, want] : cases) {
        EXPECT_EQ(isValidUtf8(in), std::string(in) == want) << in;
        EXPECT_EQ(validUtf8(in), want);
        EXPECT_TRUE(isValidUtf8(validUtf8(in)));
    }
}

}  // namespace
}  // namespace fnd::text
