/*
 * Checks the printf-style format() by comparing its output with expected text, for plain C++
 * arguments and for Value objects. The calls are made while the table is being built, and the loop
 * afterwards only compares. A second test passes huge widths and unsupported letters and checks
 * the length or text that comes back.
 */
#include "platform/foundation/Format.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace fnd {
namespace {

// Unscoped, so an enumerator can go straight to %d: kBlue prints as 2.
enum Colour { kRed, kGreen, kBlue };

TEST(Format, Conversions) {
    Value dict = Value::dictionary({{"a", 1}});
    std::string text = "txt";
    std::string_view view = "view";
    const char* none = nullptr;
    struct Case {
        std::string got;
        const char* want;
    };
    // The argument's own type counts as well as the letter: %d prints 9000000000 in full and reads
    // the text "42abc" as 42. A conversion with no argument left prints nothing, and an unknown
    // one such as %y stays as written. 2.25 is an exact tie and rounds to the even 2.2.
    const Case cases[] = {
        {format("plain"), "plain"},
        {format("%d|%i|%ld|%li|%lld", 1, -2, 3L, -4L, 5LL), "1|-2|3|-4|5"},
        {format("%u|%lu|%llu", 7u, 8UL, 18446744073709551615ULL), "7|8|18446744073709551615"},
        {format("%u|%lu", -1, -1), "4294967295|18446744073709551615"},
        {format("%d", std::int64_t{9000000000}), "9000000000"},
        {format("%d", 18446744073709551615ULL), "18446744073709551615"},
        {format("%f|%.1f|%.2f|%.02f", 1.5, 2.25, 3.14159, 0.005), "1.500000|2.2|3.14|0.01"},
        {format("%02x|%x|%X|%02x", 10, 255, 255, 0x1ab), "0a|ff|FF|1ab"},
        {format("%c%c|%s|%s|%s", 'o', 'k', "lit", text, view), "ok|lit|txt|view"},
        {format("%s", none), "(null)"},
        {format("100%% %d%%", 5), "100% 5%"},
        {format("[%5d][%-5d][%05d][%+d]", 42, 42, 42, 42), "[   42][42   ][00042][+42]"},
        {format("[%6.2f][%-8s][%3s][%.2s]", 3.14159, "ab", "abcd", "abcd"), "[  3.14][ab      ][abcd][ab]"},
        {format("[%*d][%.*f]", 4, 7, 1, 2.25), "[   7][2.2]"},
        {format("%@ %@ %@ %@", Value("t"), Value(12), Value(2.5), Value(true)), "t 12 2.5 1"},
        {format("%@|%@|%@", Value(), Value::null(), Value::array()), "(null)|<null>|(\n)"},
        {format("%@", dict), "{\n    a = 1;\n}"},
        {format("%@ %@ %@ %@|%.3f", 12, 0.1, "s", 0.1f, 0.1f), "12 0.1 s 0.1|0.100"},
        {format("%@", makeError("D", 4, "bad")), "Error Domain=D Code=4 \"bad\""},
        {format("%d|%d|%.1f|%s", Value("42abc"), Value(3.9), Value("2.25"), Value(7)), "42|3|2.2|7"},
        {format("%d|%f", "12", "1.5"), "12|1.500000"},
        {format("%d %d", true, kBlue), "1 2"},
        {format("%2$@ %1$@", "a", "b"), "b a"},
        {format("%d and %@ and %s", 1), "1 and  and "},
        {format("%y %", 1), "%y %"},
        {format("%C", 0xE9), "\u00e9"},
        {format("[%4@]", Value("\u00e9")), "[   \u00e9]"},
        {format("%.1s", "\u00e9t\u00e9"), "\u00e9"},
        {format("%e|%g", 12345.678, 0.0001), "1.234568e+04|0.0001"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Format, HostileFormatsStayBounded) {
    EXPECT_EQ(format("%999999999d", 1).size(), 4096u);
    // The precision is cut to 4096 digits; the leading "1" and the point make 4098.
    EXPECT_EQ(format("%.999999999f", 1.0).size(), 4098u);
    EXPECT_EQ(format("%n%p", 1), "%n%p");
}

}  // namespace
}  // namespace fnd
