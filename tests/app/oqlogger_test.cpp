// The log sanitiser's four patterns and where each one stops.
#include "app/OQLogger.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct Case {
    const char* input;
    const char* expected;
};
void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.input << '"'; }

class SanitizeLog : public ::testing::TestWithParam<Case> {};

TEST_P(SanitizeLog, ReplacesWhatItMustAndNothingElse) {
    EXPECT_EQ(OQLogger::sanitizeLog(GetParam().input), GetParam().expected) << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, SanitizeLog,
    ::testing::Values(
        // URLs: schemes, hosts with a path, bare domains, closing punctuation and brackets.
        Case{"load http://m.example.com/hybridClient/index.html?x=1 failed", "load #sanitized# failed"},
        Case{"HTTPS://Example.COM/a", "#sanitized#"},
        Case{"see www.example.org/help.", "see #sanitized#."},
        Case{"(at https://example.com/wiki/A_(b))", "(at #sanitized#)"},
        Case{"\"http://example.com/q\"", "\"#sanitized#\""},
        Case{"host orvane.co.uk is down", "host #sanitized# is down"},
        Case{"old site.yu and new site.Ja", "old #sanitized# and new #sanitized#"},
        Case{"example.xyz and file.txt stay", "example.xyz and file.txt stay"},
        // URLs come first: one holding an address goes whole.
        Case{"http://10.0.0.1/keep-alive", "#sanitized#"},
        // IPv4 addresses.
        Case{"server 10.0.0.1 refused", "server #sanitized# refused"},
        // Telephone numbers in their usual spellings.
        Case{"call (555) 123-4567", "call #sanitized#"},
        Case{"call +1 555.123.4567 now", "call #sanitized# now"},
        Case{"mdn=5551234567&x", "mdn=#sanitized#&x"},
        Case{"code 12345 and 123-45", "code 12345 and 123-45"},
        // E-mail addresses, whole, whatever their case; a domain in the local part stays inside.
        Case{"from John.Doe@Example.COM:", "from #sanitized#:"},
        Case{"to bob.de@mail.example.net", "to #sanitized#"},
        Case{"user@localhost", "user@localhost"},
        // Several kinds in one text; a text without any stays as it is.
        Case{"a@b.com at 192.168.1.20 via http://x.org/", "#sanitized# at #sanitized# via #sanitized#"},
        Case{"Error: Timeout [Line 42]", "Error: Timeout [Line 42]"},
        Case{"", ""}));

}  // namespace
