/*
 * Expands printf-style formats over an array of typed arguments. formatArgs scans the text, copies
 * the plain parts, and parses each "%" sequence into a Spec; convert then picks the output by the
 * conversion letter. Since arguments carry their own type, the letter does not have to match it:
 * signedOf, unsignedOf, doubleOf and textOf turn an argument into what the letter asks for.
 * Numbers are laid out by snprintf, while texts are padded here so that widths count characters
 * rather than bytes.
 */
#include "platform/foundation/Format.h"

#include "platform/foundation/Text.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace fnd {

namespace {

// Some reasonable limit for widths and precisions written in a format.
constexpr int kMaxField = 4096;

// One parsed "%" sequence. A width or precision of -1 means none was written, which differs from
// 0: "%.0f" is not "%f".
struct Spec {
    std::string flags;
    int width = -1;
    int precision = -1;
    std::string length;
    char conversion = 0;
    bool leftAlign() const { return flags.find('-') != std::string::npos; }
};

long long signedOf(const FormatArg& a) {
    switch (a.type) {
        case FormatArg::Type::Signed:
        case FormatArg::Type::Bool: return a.i;
        // Values above the signed range turn negative here; convert prints unsigned arguments by
        // another path to avoid that.
        case FormatArg::Type::Unsigned: return static_cast<long long>(a.u);
        case FormatArg::Type::Double: {
            double d = a.d;
            if (std::isnan(d)) return 0;
            // Casting an out-of-range double to an integer is undefined in C++, so it is held at
            // the nearest limit. The upper literal rounds to 2^63 as a double, and >= catches that
            // value too.
            if (d <= -9223372036854775808.0) return std::numeric_limits<long long>::min();
            if (d >= 9223372036854775807.0) return std::numeric_limits<long long>::max();
            return static_cast<long long>(d);
        }
        case FormatArg::Type::Text: return text::longLongValue(a.s);
        case FormatArg::Type::NullText: return 0;
        case FormatArg::Type::Value: return a.value.longLongValue();
    }
    return 0;
}

double doubleOf(const FormatArg& a) {
    switch (a.type) {
        case FormatArg::Type::Double: return a.d;
        case FormatArg::Type::Unsigned: return static_cast<double>(a.u);
        case FormatArg::Type::Text: return text::doubleValue(a.s);
        case FormatArg::Type::Value: return a.value.doubleValue();
        // Signed, Bool and NullText end up here, the last as 0.
        default: return static_cast<double>(signedOf(a));
    }
}

std::string textOf(const FormatArg& a) {
    switch (a.type) {
        case FormatArg::Type::Signed:
        case FormatArg::Type::Bool: return std::to_string(a.i);
        case FormatArg::Type::Unsigned: return std::to_string(a.u);
        case FormatArg::Type::Double: return text::numberDescription(a.d);
        case FormatArg::Type::Text: return std::string(a.s);
        case FormatArg::Type::NullText: return "(null)";
        case FormatArg::Type::Value: return a.value.description();
    }
    return {};
}

// printf itself lays out numbers, so flags, widths and precisions behave exactly as in C.
template <class T>
std::string cFormat(const Spec& spec, const char* lengthAndConversion, T value) {
    // Rebuilds a C format: flags "0", width 8, precision 2 and "f" give "%08.2f", which prints
    // 3.14159 as "00003.14". T must match lengthAndConversion, as snprintf cannot check it.
    std::string f = "%" + spec.flags;
    if (spec.width >= 0) f += std::to_string(spec.width);
    if (spec.precision >= 0) f += "." + std::to_string(spec.precision);
    f += lengthAndConversion;
    // The first call only measures; the second writes into a buffer with one extra byte for the
    // terminator, which is then cut off.
    int n = std::snprintf(nullptr, 0, f.c_str(), value);
    // Zero is a normal result: C prints nothing for the value 0 with precision 0.
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), f.c_str(), value);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// Counts the bytes that start a UTF-8 character, skipping continuation bytes of the form 10xxxxxx.
// "é" is two bytes and counts once.
std::size_t codePoints(std::string_view s) {
    std::size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// Precision cuts a text to that many characters, never inside one; width pads with spaces.
std::string padText(std::string s, const Spec& spec) {
    if (spec.precision >= 0) {
        std::size_t keep = 0, chars = 0;
        // Stops at the first byte of the character after the last one allowed. With precision 2,
        // "né!" keeps 3 bytes: "n" and both bytes of "é".
        while (keep < s.size()) {
            if ((static_cast<unsigned char>(s[keep]) & 0xC0) != 0x80) {
                if (chars == static_cast<std::size_t>(spec.precision)) break;
                ++chars;
            }
            ++keep;
        }
        s.resize(keep);
    }
    std::size_t len = codePoints(s);
    if (spec.width > 0 && len < static_cast<std::size_t>(spec.width)) {
        std::string pad(static_cast<std::size_t>(spec.width) - len, ' ');
        s = spec.leftAlign() ? s + pad : pad + s;
    }
    return s;
}

std::string character(const FormatArg& a) {
    if (a.type == FormatArg::Type::Text) return std::string(a.s.substr(0, a.s.empty() ? 0 : 1));
    long long code = signedOf(a);
    // Codes outside Unicode's range, and 0, give an empty text, which the caller still pads to the
    // width.
    if (code <= 0 || code > 0x10FFFF) return {};
    return text::fromCodePoint(static_cast<char32_t>(code));
}

// For -1 the result is 255 with "hh", 65535 with "h", 4294967295 with no modifier and
// 18446744073709551615 with the longer ones.
std::uint64_t unsignedOf(const FormatArg& a, const std::string& length) {
    if (a.type == FormatArg::Type::Unsigned) return a.u;
    long long v = signedOf(a);
    if (v >= 0) return static_cast<std::uint64_t>(v);
    // A negative number prints as the unsigned number of the width its length modifier names.
    if (length == "hh") return static_cast<unsigned char>(v);
    if (length == "h") return static_cast<unsigned short>(v);
    if (length.empty()) return static_cast<unsigned int>(v);
    return static_cast<std::uint64_t>(v);
}

std::string convert(const Spec& spec, const FormatArg& a) {
    switch (spec.conversion) {
        case 'd':
        case 'i':
            // Prints large unsigned values as they are: 18446744073709551615 does not come out as
            // -1.
            if (a.type == FormatArg::Type::Unsigned) return cFormat(spec, "llu", static_cast<unsigned long long>(a.u));
            return cFormat(spec, "lld", signedOf(a));
        case 'u': return cFormat(spec, "llu", static_cast<unsigned long long>(unsignedOf(a, spec.length)));
        case 'x': return cFormat(spec, "llx", static_cast<unsigned long long>(unsignedOf(a, spec.length)));
        case 'X': return cFormat(spec, "llX", static_cast<unsigned long long>(unsignedOf(a, spec.length)));
        case 'o': return cFormat(spec, "llo", static_cast<unsigned long long>(unsignedOf(a, spec.length)));
        case 'f': return cFormat(spec, "f", doubleOf(a));
        case 'F': return cFormat(spec, "F", doubleOf(a));
        case 'e': return cFormat(spec, "e", doubleOf(a));
        case 'E': return cFormat(spec, "E", doubleOf(a));
        case 'g': return cFormat(spec, "g", doubleOf(a));
        case 'G': return cFormat(spec, "G", doubleOf(a));
        case 'c':
        case 'C': {
            Spec plain = spec;
            // Otherwise a precision of 0 would cut the character away.
            plain.precision = -1;
            return padText(character(a), plain);
        }
        case 's':
        case 'S':
        case '@': return padText(textOf(a), spec);
    }
    return {};
}

// Keep in step with the cases in convert: a letter added only here would use up an argument and
// print nothing.
bool isConversion(char c) { return std::string_view("diuxXofFeEgGcCsS@").find(c) != std::string_view::npos; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string formatArgs(std::string_view fmt, const FormatArg* args, std::size_t count) {
    std::string out;
    out.reserve(fmt.size() + 16);
    std::size_t next = 0;   // the next sequential argument
    // Null for a position past the end, so a format that asks for too many arguments never reads
    // outside the array.
    auto take = [&](std::size_t position) -> const FormatArg* { return position < count ? &args[position] : nullptr; };
    auto readNumber = [&](std::size_t& i) {
        long long n = 0;
        while (i < fmt.size() && isDigit(fmt[i])) {
            // Limited at every digit, so a long run of digits cannot overflow.
            n = std::min<long long>(n * 10 + (fmt[i] - '0'), kMaxField);
            ++i;
        }
        return static_cast<int>(n);
    };

    for (std::size_t i = 0; i < fmt.size();) {
        char c = fmt[i];
        if (c != '%') {
            std::size_t end = fmt.find('%', i);
            if (end == std::string_view::npos) end = fmt.size();
            out.append(fmt.substr(i, end - i));
            i = end;
            continue;
        }
        // Remembers where the "%" stands, so that an unknown sequence can be copied whole.
        std::size_t start = i++;
        if (i < fmt.size() && fmt[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        Spec spec;
        // Position: digits followed by '$'.
        std::size_t positional = std::string_view::npos;
        {
            // Reads ahead on a copy of the index. In "%2$@" the 2 is a position, and i moves past
            // the "$"; in "%08d" no "$" follows, so i stays put and the digits are read again as
            // flag "0" and width 8.
            std::size_t j = i;
            int n = readNumber(j);
            if (j > i && j < fmt.size() && fmt[j] == '$' && n > 0) {
                positional = static_cast<std::size_t>(n - 1);
                i = j + 1;
            }
        }
        while (i < fmt.size() && std::string_view("-+ #0'").find(fmt[i]) != std::string_view::npos) {
            // The grouping flag is accepted but not passed on, so numbers print without
            // separators.
            if (fmt[i] != '\'') spec.flags += fmt[i];
            ++i;
        }
        if (i < fmt.size() && fmt[i] == '*') {
            ++i;
            // Taken before the value itself: "%*d" with 5 and 42 prints 42 in a field of 5.
            const FormatArg* w = take(next++);
            long long n = w ? signedOf(*w) : 0;
            // As in C, a negative width means left alignment.
            if (n < 0) {
                spec.flags += '-';
                n = -n;
            }
            spec.width = static_cast<int>(std::min<long long>(n, kMaxField));
        } else if (i < fmt.size() && isDigit(fmt[i])) {
            spec.width = readNumber(i);
        }
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            if (i < fmt.size() && fmt[i] == '*') {
                ++i;
                const FormatArg* p = take(next++);
                long long n = p ? signedOf(*p) : 0;
                // As in C, a negative precision counts as none.
                spec.precision = n < 0 ? -1 : static_cast<int>(std::min<long long>(n, kMaxField));
            } else {
                // A "." with no digits after it reads as 0, so "%.f" prints 3.7 as "4".
                spec.precision = readNumber(i);
            }
        }
        while (i < fmt.size() && std::string_view("hlqzjtL").find(fmt[i]) != std::string_view::npos) {
            // Of the conversions, only the unsigned ones look at this, to choose the width of a
            // negative number.
            spec.length += fmt[i] == 'q' ? "ll" : std::string(1, fmt[i]);
            ++i;
        }
        if (i >= fmt.size() || !isConversion(fmt[i])) {
            // Not a conversion we know: keep the text as written.
            std::size_t end = i < fmt.size() ? i + 1 : i;
            // "%5y" comes out as "%5y", and a lone "%" at the end stays. Arguments already taken
            // by "*" remain used up.
            out.append(fmt.substr(start, end - start));
            i = end;
            continue;
        }
        spec.conversion = fmt[i++];
        // A position does not advance the sequence: "%2$@ %@" with A and B prints "B A".
        const FormatArg* arg = positional != std::string_view::npos ? take(positional) : take(next++);
        // A missing argument prints nothing, not even padding.
        if (arg) out += convert(spec, *arg);
    }
    return out;
}

}  // namespace fnd
