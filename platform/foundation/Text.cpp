/*
 * Helpers for UTF-8 text held in plain byte strings: reading numbers, printing them, case mapping,
 * comparing, trimming, splitting and converting to and from UTF-16. The functions keep no state
 * between calls. Work that depends on code points goes through one strict decoder, and the
 * conversions that meet a malformed byte turn it into U+FFFD and move on by a single byte, so
 * lengths, conversions and repaired text agree. Case functions take a byte-wise path for pure
 * ASCII and convert to UTF-16 for ICU otherwise. Searching, splitting and replacing compare raw
 * bytes, with no Unicode normalisation.
 */
#include "platform/foundation/Text.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace fnd::text {

namespace {

// Compares ASCII values directly, so the result does not depend on the C locale and negative char
// values are harmless. The number readers skip these; trimming uses the Unicode test isWhitespace
// instead.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t skipBlanks(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    return i;
}

// Reads blanks, one optional sign and then digits, stopping at the first other character: " -42px"
// gives -42, and text without digits gives 0. Values out of range clamp to the limits of T instead
// of wrapping.
template <class T>
T readInteger(std::string_view s) {
    std::size_t i = skipBlanks(s);
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // Accumulate as a negative number so the most negative value fits too.
    constexpr T lo = std::numeric_limits<T>::min();
    constexpr T hi = std::numeric_limits<T>::max();
    T acc = 0;
    bool saturated = false;
    for (; i < s.size() && isDigit(s[i]); ++i) {
        int digit = s[i] - '0';
        if (saturated) continue;
        // Tests before multiplying, since signed overflow is undefined. For a 32-bit int and acc =
        // -214748364, digit 8 gives the bound -214748364 and is accepted, reaching exactly
        // -2147483648; digit 9 gives the bound -214748363, so the value saturates.
        if (acc < (lo + digit) / 10) {
            saturated = true;
            continue;
        }
        acc = static_cast<T>(acc * 10 - digit);
    }
    if (saturated) return negative ? lo : hi;
    if (negative) return acc;
    // Without a minus sign, acc may still be the minimum, whose negation does not fit:
    // "2147483648" read as a 32-bit int ends here and becomes 2147483647.
    return acc < -hi ? hi : static_cast<T>(-acc);
}

// Decodes one well-formed UTF-8 sequence at s[i]; returns its length, or 0 when the byte there
// does not start one (overlong forms, surrogates and values past U+10FFFF are not well-formed).
std::size_t decode(std::string_view s, std::size_t i, char32_t& cp) {
    // Requires i < s.size(). The cast to unsigned keeps bytes from 0x80 up from turning negative.
    // When the result is 0, cp may hold a partial value that callers must not use.
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t n;
    char32_t min;
    // The lead byte gives the length and the top bits of the value; min is the smallest code point
    // that needs that length. A stray continuation byte such as 0x82 matches none of the patterns
    // and yields 0.
    if ((b0 & 0xE0) == 0xC0) { n = 2; cp = b0 & 0x1F; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { n = 3; cp = b0 & 0x0F; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { n = 4; cp = b0 & 0x07; min = 0x10000; }
    else return 0;
    // A sequence cut off by the end of the text is refused here, before the loop could read past
    // it.
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects what the bit patterns alone let through: C0 80 decodes to 0, below the two-byte
    // minimum 0x80, while E2 82 AC gives 0x20AC and passes.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// Appends cp as one to four bytes without checking it, so callers replace surrogates and values
// past U+10FFFF first.
void encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

constexpr char32_t kReplacement = 0xFFFD;

bool isAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The space separator category takes in the no-break space U+00A0 as well as the ordinary space,
// but no line breaks; those are left to isNewline.
bool isWhitespace(char32_t cp) { return cp == '\t' || u_charType(static_cast<UChar32>(cp)) == U_SPACE_SEPARATOR; }
bool isNewline(char32_t cp) { return (cp >= 0x0A && cp <= 0x0D) || cp == 0x85 || cp == 0x2028 || cp == 0x2029; }

// Drops matching code points from both ends and copies the bytes between them unchanged. A
// malformed byte stops the trimming on its side, so it is kept rather than repaired.
template <class Pred>
std::string trimIf(std::string_view s, Pred pred) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        char32_t cp;
        std::size_t n = decode(s, begin, cp);
        if (n == 0 || !pred(cp)) break;
        begin += n;
    }
    std::size_t end = s.size();
    while (end > begin) {
        // Step back to the start of the last sequence.
        std::size_t start = end - 1;
        while (start > begin && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        char32_t cp;
        std::size_t n = decode(s, start, cp);
        // The sequence must end exactly at end. If stepping back over continuation bytes landed on
        // a shorter or broken sequence, the lengths differ and the tail stays as it is.
        if (n != end - start || !pred(cp)) break;
        end = start;
    }
    return std::string(s.substr(begin, end - begin));
}

// Maps case in ICU's root locale (the empty name), so results do not vary with the user's
// language. Malformed bytes come back as U+FFFD because the text passes through UTF-16; if ICU
// fails, the input is returned untouched.
std::string icuCase(std::string_view s, bool upper) {
    std::u16string in = toUtf16(s);
    // Case mapping can lengthen text, as "ß" becomes "SS", hence the spare room. If it is not
    // enough, ICU reports the length needed and the second attempt uses exactly that; the missing
    // terminator is then only a warning, which U_FAILURE does not count.
    std::u16string out(in.size() + 16, u'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode err = U_ZERO_ERROR;
        int32_t len = upper ? u_strToUpper(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                                           reinterpret_cast<const UChar*>(in.data()), static_cast<int32_t>(in.size()), "", &err)
                            : u_strToLower(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                                           reinterpret_cast<const UChar*>(in.data()), static_cast<int32_t>(in.size()), "", &err);
        if (err == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(static_cast<std::size_t>(len), u'\0');
            continue;
        }
        if (U_FAILURE(err)) return std::string(s);
        out.resize(static_cast<std::size_t>(len));
        return fromUtf16(out);
    }
    return std::string(s);
}

// Reduces a comparison result of any size to -1, 0 or 1, the values the compare functions here
// return.
int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

int intValue(std::string_view s) { return readInteger<int>(s); }
long integerValue(std::string_view s) { return readInteger<long>(s); }
long long longLongValue(std::string_view s) { return readInteger<long long>(s); }

// Finds the extent of the number by hand and passes only that part to from_chars, which would
// refuse a leading plus and accept words such as "inf". Trailing text is ignored, and text without
// digits gives 0.
double doubleValue(std::string_view s) {
    std::size_t i = skipBlanks(s);
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::size_t start = i;
    std::size_t intDigits = 0, fracDigits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++intDigits;
    if (i < s.size() && s[i] == '.') {
        std::size_t j = i + 1;
        while (j < s.size() && isDigit(s[j])) ++j, ++fracDigits;
        // A dot counts only with a digit on at least one side, so "5." and ".5" are numbers while
        // "." alone gives 0.
        if (intDigits + fracDigits > 0) i = j;
    }
    if (intDigits + fracDigits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        // The exponent is taken only when a digit follows, so "2em" reads as 2 and "1e+" as 1.
        if (j < s.size() && isDigit(s[j])) {
            while (j < s.size() && isDigit(s[j])) ++j;
            i = j;
        }
    }
    double value = 0;
    auto [ptr, ec] = std::from_chars(s.data() + start, s.data() + i, value, std::chars_format::general);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // Too large gives infinity; too small gives zero (an exponent that is negative).
        std::string_view part = s.substr(start, i - start);
        std::size_t e = part.find_first_of("eE");
        bool tiny = e != std::string_view::npos && e + 1 < part.size() && part[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (ec != std::errc()) {
        return 0;
    }
    return negative ? -value : value;
}

float floatValue(std::string_view s) { return static_cast<float>(doubleValue(s)); }

// Skips blanks, one sign and leading zeros, then judges a single character: "007" and "yes" are
// true, while "0.5" stops at the dot and is false, as are "no" and empty text.
bool boolValue(std::string_view s) {
    std::size_t i = skipBlanks(s);
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    while (i < s.size() && s[i] == '0') ++i;
    if (i >= s.size()) return false;
    char c = s[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

namespace {

// Lays out the shortest scientific digits the way %g would: plain for exponents -4 to 16,
// exponent form beyond.
std::string layoutShortest(const std::string& sci) {
    // Needs the scientific form of a finite number, which always has an 'e'; the caller handles
    // nan and infinities before this point.
    std::size_t e = sci.find('e');
    int exponent = std::atoi(sci.c_str() + e + 1);
    if (exponent < -4 || exponent >= 17) return sci;
    std::string digits;
    for (std::size_t i = 0; i < e; ++i)
        if (isDigit(sci[i])) digits += sci[i];
    std::string out = sci[0] == '-' ? "-" : "";
    if (exponent < 0) {
        out += "0.";
        // The leading digit stands at place -exponent after the point, so one zero fewer goes
        // before it: 1.25e-03 becomes "0." then "00" then "125", that is 0.00125.
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    } else {
        // With exponent 2, three digits belong before the point: 1.5e+02 has digits "15" and is
        // padded to "150", while 1.25e+01 keeps two and becomes "12.5". Whole numbers get no
        // point.
        std::size_t intLen = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= intLen) {
            out += digits;
            out.append(intLen - digits.size(), '0');
        } else {
            out += digits.substr(0, intLen);
            out += '.';
            out += digits.substr(intLen);
        }
    }
    return out;
}

// Without a precision, to_chars gives the fewest digits that read back as the same value of type
// F. The type therefore matters: 0.1f prints as "0.1", but widened to double first it would show
// the digits of its rounding error.
template <class F>
std::string shortestDescription(F d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    return layoutShortest(std::string(buf, res.ptr));
}

}  // namespace

std::string numberDescription(double d) { return shortestDescription(d); }
std::string numberDescription(float f) { return shortestDescription(f); }

std::string uppercase(std::string_view s) {
    if (isAscii(s)) {
        std::string out(s);
        for (char& c : out)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return out;
    }
    return icuCase(s, true);
}

std::string lowercase(std::string_view s) {
    if (isAscii(s)) {
        std::string out(s);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    return icuCase(s, false);
}

// Orders by case-folded code points and returns -1, 0 or 1. The ASCII path folds to lower case, so
// "_" sorts before letters, as in ICU's folding. Otherwise full folding applies, under which "ß"
// equals "ss".
int caseInsensitiveCompare(std::string_view a, std::string_view b) {
    if (isAscii(a) && isAscii(b)) {
        std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {
            char x = a[i], y = b[i];
            if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
            if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
            if (x != y) return x < y ? -1 : 1;
        }
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    }
    std::u16string ua = toUtf16(a), ub = toUtf16(b);
    UErrorCode err = U_ZERO_ERROR;
    int r = u_strCaseCompare(reinterpret_cast<const UChar*>(ua.data()), static_cast<int32_t>(ua.size()),
                             reinterpret_cast<const UChar*>(ub.data()), static_cast<int32_t>(ub.size()),
                             U_FOLD_CASE_DEFAULT | U_COMPARE_CODE_POINT_ORDER, &err);
    // If ICU fails, the order falls back to a case-sensitive comparison of the bytes.
    return U_FAILURE(err) ? sign(a.compare(b)) : sign(r);
}

bool caseInsensitiveEquals(std::string_view a, std::string_view b) { return caseInsensitiveCompare(a, b) == 0; }

// Compares digit runs by value and everything else byte by byte, case-sensitively, so "file2"
// comes before "file10". Runs are never converted to integers and so cannot overflow. Leading
// zeros are skipped, so a result of 0 does not mean identical text: "a07" and "a7" compare equal.
int numericCompare(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            std::size_t si = i, sj = j;
            while (si < a.size() && a[si] == '0') ++si;
            while (sj < b.size() && b[sj] == '0') ++sj;
            std::size_t ei = si, ej = sj;
            while (ei < a.size() && isDigit(a[ei])) ++ei;
            while (ej < b.size() && isDigit(b[ej])) ++ej;
            // More significant digits is the larger number; equal lengths compare digit by digit.
            if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
            int c = a.substr(si, ei - si).compare(b.substr(sj, ej - sj));
            if (c != 0) return sign(c);
            i = ei;
            j = ej;
            continue;
        }
        // Unsigned bytes keep well-formed UTF-8 in code point order; as signed chars, non-ASCII
        // text could sort before ASCII.
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[j]);
        if (x != y) return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    bool aDone = i >= a.size(), bDone = j >= b.size();
    if (aDone && bDone) return 0;
    return aDone ? -1 : 1;
}

std::string trimWhitespace(std::string_view s) { return trimIf(s, isWhitespace); }
std::string trimWhitespaceAndNewlines(std::string_view s) {
    return trimIf(s, [](char32_t cp) { return isWhitespace(cp) || isNewline(cp); });
}

// Keeps empty parts and returns at least one: "a,,b" gives "a", "" and "b", and empty text gives
// one empty part. An empty separator would match at every position without moving on, so the text
// is returned whole. Joining the parts with the same separator restores the input.
std::vector<std::string> split(std::string_view s, std::string_view separator) {
    std::vector<std::string> parts;
    if (separator.empty()) {
        parts.emplace_back(s);
        return parts;
    }
    std::size_t start = 0;
    for (;;) {
        std::size_t pos = s.find(separator, start);
        if (pos == std::string_view::npos) break;
        parts.emplace_back(s.substr(start, pos - start));
        start = pos + separator.size();
    }
    parts.emplace_back(s.substr(start));
    return parts;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

// An empty prefix gives false, unlike the usual convention; hasSuffix and contains treat empty
// arguments the same way.
bool hasPrefix(std::string_view s, std::string_view prefix) {
    return !prefix.empty() && s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

bool hasSuffix(std::string_view s, std::string_view suffix) {
    return !suffix.empty() && s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool contains(std::string_view s, std::string_view needle) {
    return !needle.empty() && s.find(needle) != std::string_view::npos;
}

std::string replaceAll(std::string_view s, std::string_view target, std::string_view replacement) {
    if (target.empty()) return std::string(s);
    std::string out;
    out.reserve(s.size());
    std::size_t start = 0;
    for (;;) {
        std::size_t pos = s.find(target, start);
        if (pos == std::string_view::npos) break;
        out.append(s.substr(start, pos - start));
        out.append(replacement);
        // The search resumes after the match in the source, so inserted text is never searched
        // again and a replacement containing the target cannot loop. Matches do not overlap:
        // replacing "aa" by "b" in "aaa" gives "ba".
        start = pos + target.size();
    }
    out.append(s.substr(start));
    return out;
}

// Counts the units toUtf16 would produce without building the string. The two must keep the same
// rule for malformed bytes, one unit per byte, or offsets computed here would not fit
// utf16Substring.
std::size_t utf16Length(std::string_view s) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp;
        std::size_t n = decode(s, i, cp);
        if (n == 0) {
            ++units;
            ++i;
            continue;
        }
        units += cp >= 0x10000 ? 2 : 1;
        i += n;
    }
    return units;
}

std::string utf16Substring(std::string_view s, std::size_t location, std::size_t length) {
    std::u16string u = toUtf16(s);
    if (location >= u.size()) return {};
    // Subtracting from the size avoids the overflow that location + length could cause with a huge
    // length. A range that cuts a surrogate pair leaves half of it, which fromUtf16 turns into
    // U+FFFD.
    length = std::min(length, u.size() - location);
    return fromUtf16(std::u16string_view(u).substr(location, length));
}

std::u16string toUtf16(std::string_view s) {
    std::u16string out;
    // One unit per byte is always enough: even a four-byte sequence yields only two units.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp;
        std::size_t n = decode(s, i, cp);
        if (n == 0) {
            cp = kReplacement;
            n = 1;
        }
        if (cp >= 0x10000) {
            // Splits the remaining 20 bits into two halves of ten: U+1F600 leaves 0xF600, giving
            // 0xD83D and 0xDE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += n;
    }
    return out;
}

std::string fromUtf16(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        // Only a high surrogate directly followed by a low one forms a pair, and the extra
        // increment consumes the second unit. A surrogate on its own falls to the next branch,
        // since encode would write it as malformed UTF-8.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        encode(cp, out);
    }
    return out;
}

std::string fromCodePoint(char32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
    std::string out;
    encode(cp, out);
    return out;
}

bool isValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        // Runs of ASCII, most of any reply, are checked eight bytes at a time.
        if (i + 8 <= s.size()) {
            std::uint64_t word;
            // Copying into the word avoids an unaligned read. The mask picks the top bit of each
            // byte, so byte order does not matter.
            std::memcpy(&word, s.data() + i, sizeof word);
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp;
        std::size_t n = decode(s, i, cp);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// Valid text is copied as is. Otherwise each byte that starts no well-formed sequence becomes its
// own U+FFFD, so a truncated E2 82 yields two of them.
std::string validUtf8(std::string_view s) {
    if (isValidUtf8(s)) return std::string(s);
    std::string out;
    out.reserve(s.size() + 8);
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp;
        std::size_t n = decode(s, i, cp);
        if (n == 0) {
            encode(kReplacement, out);
            ++i;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

// Escapes in a single pass, so the ampersands it inserts are not escaped again, but a second call
// would turn "&lt;" into "&amp;lt;". Bytes of multi-byte characters are all 0x80 or above and pass
// through unchanged.
std::string escapedForHTML(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace fnd::text
