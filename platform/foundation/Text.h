// The platform's text operations on UTF-8 std::string: number conversions, case, comparison,
// trimming, splitting, and lengths and ranges counted in UTF-16 units as the platform counts them.
//
// Every function is pure and safe from any thread. None throws; unreadable input gives 0 / false /
// the input unchanged, as the platform answers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace fnd::text {

// Leading blanks, an optional sign, then digits up to the first other character; 0 when nothing
// can be read; saturating at the type's limits.
int intValue(std::string_view s);
long integerValue(std::string_view s);
long long longLongValue(std::string_view s);
// The leading decimal number (blanks, sign, digits, point, exponent), in any locale; 0 when none.
double doubleValue(std::string_view s);
float floatValue(std::string_view s);
// True when, after leading blanks, an optional sign and leading zeros, the text begins with
// Y, y, T, t or a digit 1-9.
bool boolValue(std::string_view s);

// The description of a number: "12" for 12.0, "12.5", the shortest text that reads back as the
// same double ("0.1"), exponent form for very large or small magnitudes ("1e+21"), "nan", "inf".
std::string numberDescription(double d);
// A float with a float's shortest digits: 0.1f gives "0.1".
std::string numberDescription(float f);
template <class I, std::enable_if_t<std::is_integral_v<I>, int> = 0>
std::string numberDescription(I i) { return std::to_string(i); }

// Case, by Unicode rules (not only ASCII).
std::string uppercase(std::string_view s);
std::string lowercase(std::string_view s);
// -1, 0 or 1, comparing case-folded texts.
int caseInsensitiveCompare(std::string_view a, std::string_view b);
bool caseInsensitiveEquals(std::string_view a, std::string_view b);
// -1, 0 or 1; runs of digits compare by numeric value ("iPhone10,1" after "iPhone5,2").
int numericCompare(std::string_view a, std::string_view b);

// Trimming: spaces and tabs (Unicode space separators included), or those plus line ends.
std::string trimWhitespace(std::string_view s);
std::string trimWhitespaceAndNewlines(std::string_view s);
// The platform's split: "a,,b" gives ["a", "", "b"], "" gives [""], a text without the separator
// gives [text]. An empty separator gives [text].
std::vector<std::string> split(std::string_view s, std::string_view separator);
std::string join(const std::vector<std::string>& parts, std::string_view separator);

// As the platform answers them, an empty needle is never a prefix, suffix or part of a text.
bool hasPrefix(std::string_view s, std::string_view prefix);
bool hasSuffix(std::string_view s, std::string_view suffix);
bool contains(std::string_view s, std::string_view needle);
// Every occurrence, left to right, non-overlapping; an empty target changes nothing.
std::string replaceAll(std::string_view s, std::string_view target, std::string_view replacement);

// Lengths and ranges in UTF-16 units. A range reaching outside the text is clipped to it; a
// surrogate pair cut in half becomes the replacement character.
std::size_t utf16Length(std::string_view s);
std::string utf16Substring(std::string_view s, std::size_t location, std::size_t length);
std::u16string toUtf16(std::string_view s);
std::string fromUtf16(std::u16string_view s);
// The UTF-8 of one code point (the replacement character for a surrogate or a value past U+10FFFF).
std::string fromCodePoint(char32_t cp);

// UTF-8 validity, and a valid copy of a text from outside: valid sequences are kept as they are,
// each invalid byte becomes U+FFFD.
bool isValidUtf8(std::string_view s);
std::string validUtf8(std::string_view s);

// The text as it stands in HTML, inside an element or a quoted attribute: "&", "<", ">", '"' and
// "'" become character references, so none of its characters becomes markup.
std::string escapedForHTML(std::string_view s);

}  // namespace fnd::text
