/*
 * Turns the raw header lines and body of an HTTP answer into values callers can use. The
 * constructor parses the lines once into fields, and from those derives the media type, charset
 * and expected length. Body text is decoded separately: decode() picks a charset and a fallback,
 * returns valid UTF-8 untouched and sends the rest through ICU by way of UTF-16. The two public
 * decoding functions differ only in whether bad bytes are replaced or make the whole result empty
 * of a value.
 */
#include "platform/net/HTTPURLResponse.h"

#include "platform/net/HeaderFields.h"

#include "platform/foundation/Text.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <string_view>

namespace net {

namespace {
// Splits a content type into its media type and charset parameter.
void parseContentType(const std::string& text, std::string& mime, std::string& charset) {
    // For 'Text/HTML; Charset="utf-8"' the semicolon is at 9, so mime becomes "text/html" and the
    // loop then finds the charset utf-8. Without a semicolon the whole text is the type and the
    // loop is skipped.
    auto semi = text.find(';');
    mime = asciiLowercase(trimSpacesAndTabs(std::string_view(text).substr(0, semi)));
    while (semi != std::string::npos) {
        auto next = text.find(';', semi + 1);
        std::string param = trimSpacesAndTabs(std::string_view(text).substr(semi + 1, next == std::string::npos ? std::string::npos : next - semi - 1));
        auto eq = param.find('=');
        if (eq != std::string::npos && asciiLowercase(trimSpacesAndTabs(std::string_view(param).substr(0, eq))) == "charset") {
            std::string v = trimSpacesAndTabs(std::string_view(param).substr(eq + 1));
            // A lone quote is both front and back, so the length test keeps it from being taken
            // for a quoted pair.
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
            charset = v;
            // The first charset parameter wins; later ones are not looked at.
            return;
        }
        semi = next;
    }
}

// The caller goes on to its fallback charset after unknownConverter, but gives up after
// undecodable.
enum class Conversion { done, unknownConverter, undecodable };

// Converts with ICU. Undecodable bytes become the substitution character, or with `exact` fail
// the conversion.
Conversion convertToUtf8(const char* converterName, const fnd::Bytes& body, std::string& out, bool exact) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(converterName, &status);
    if (U_FAILURE(status) || !conv) return Conversion::unknownConverter;
    // The stop callback makes the conversion report an error at the first bad sequence, which is
    // how `exact` is noticed below.
    ucnv_setToUCallBack(conv, exact ? UCNV_TO_U_CALLBACK_STOP : UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr,
                        nullptr, &status);
    // Room for two UTF-16 units per byte and two more: a body of 10 bytes gets 22 units.
    std::u16string wide(body.size() * 2 + 2, u'\0');
    status = U_ZERO_ERROR;
    int32_t n = ucnv_toUChars(conv, reinterpret_cast<UChar*>(wide.data()), static_cast<int32_t>(wide.size()),
                              reinterpret_cast<const char*>(body.data()), static_cast<int32_t>(body.size()), &status);
    ucnv_close(conv);
    // With substitution on, bad bytes are no error, so a failure here is passed on as a converter
    // that can't be used, and the caller tries the fallback.
    if (U_FAILURE(status)) return exact ? Conversion::undecodable : Conversion::unknownConverter;
    wide.resize(static_cast<std::size_t>(n));
    int32_t needed = 0;
    status = U_ZERO_ERROR;
    // This first pass has no buffer and only measures the UTF-8 length. It leaves an overflow
    // error in status, which must be cleared because ICU functions return at once when handed a
    // failure. Unpaired surrogates become U+FFFD.
    u_strToUTF8WithSub(nullptr, 0, &needed, reinterpret_cast<const UChar*>(wide.data()), n, 0xFFFD, nullptr, &status);
    out.assign(static_cast<std::size_t>(needed), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), needed, &needed, reinterpret_cast<const UChar*>(wide.data()), n, 0xFFFD, nullptr, &status);
    // The string is sized to exactly the measured bytes, with no room for ICU's terminator, so the
    // "not terminated" warning is the expected result.
    return U_SUCCESS(status) || status == U_STRING_NOT_TERMINATED_WARNING ? Conversion::done
                                                                           : Conversion::unknownConverter;
}

// The charset named, else ISO Latin-1 for a text/ type, else (and for an unknown name) UTF-8.
std::optional<std::string> decode(const fnd::Bytes& body, const std::string& mimeType, const std::string& charset,
                                  bool exact) {
    std::string out;
    // An empty body is a valid empty text even when `exact` is set, not a failed decode.
    if (body.empty()) return out;
    // Latin-1 applies only when no charset was named: "text/plain" alone falls back to ISO-8859-1,
    // while "text/plain" with an unknown charset falls back to UTF-8, as "application/json" does.
    const char* fallback = charset.empty() && mimeType.rfind("text/", 0) == 0 ? "ISO-8859-1" : "UTF-8";
    // Well-formed UTF-8 read as UTF-8 comes out as it went in, so only other charsets and broken
    // bytes go through the converter (large replies are mostly the former).
    const std::string name = asciiLowercase(charset);
    const bool readAsUtf8 = charset.empty() ? std::string_view(fallback) == "UTF-8" : name == "utf-8" || name == "utf8";
    const std::string_view raw(reinterpret_cast<const char*>(body.data()), body.size());
    if (readAsUtf8 && fnd::text::isValidUtf8(raw)) return std::string(raw);
    // The named charset is tried first, then the fallback. With no charset both entries are the
    // same.
    for (const char* name : {charset.empty() ? fallback : charset.c_str(), fallback}) {
        switch (convertToUtf8(name, body, out, exact)) {
            case Conversion::done: return out;
            case Conversion::undecodable: return std::nullopt;
            case Conversion::unknownConverter: break;
        }
    }
    return exact ? std::nullopt : std::optional<std::string>(std::string());
}
}  // namespace

HTTPURLResponse::HTTPURLResponse(std::string url, long statusCode, std::vector<std::string> headerLines)
    : url_(std::move(url)), status_(statusCode), lines_(std::move(headerLines)) {
    for (const auto& line : lines_) {
        // Split at the first colon, so a value such as a URL may contain more of them. A line
        // without a colon gives no field but stays in lines_.
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        // Field lines from a server go in as received; only names that are no token are skipped.
        std::string name = trimSpacesAndTabs(std::string_view(line).substr(0, colon));
        std::string value = trimSpacesAndTabs(std::string_view(line).substr(colon + 1));
        // add() also refuses a value holding CR, LF or NUL; such a field is missing from fields_
        // while its raw line is kept.
        fields_.add(name, value);
    }
    parseContentType(fields_.value("Content-Type"), mime_, charset_);
    std::string length = fields_.value("Content-Length");
    std::int64_t n = 0;
    // The number has to fill the whole value: "12abc" stops early, "5, 5" stops at the comma, and
    // a number too large sets ec. In each case, as for a negative number, the length stays -1.
    auto [p, ec] = std::from_chars(length.data(), length.data() + length.size(), n);
    if (!length.empty() && ec == std::errc() && p == length.data() + length.size() && n >= 0) expectedLength_ = n;
}

std::vector<std::pair<std::string, std::string>> HTTPURLResponse::allHeaderFields() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& f : fields_.fields()) {
        // The first spelling of a name stands for all: "Set-Cookie: a" and "set-cookie: b" give
        // one entry, "Set-Cookie" with "a, b".
        bool seen = std::any_of(out.begin(), out.end(), [&](const auto& o) { return equalsIgnoringCase(o.first, f.first); });
        if (!seen) out.emplace_back(f.first, fields_.joinedValue(f.first));
    }
    return out;
}

std::string HTTPURLResponse::description() const {
    return "<HTTPURLResponse> { URL: " + url_ + " } { Status Code: " + std::to_string(status_) + " }";
}

// Codes not listed are described by their hundred: 418 gives "client error" and 599 "server
// error". complete() in the request operation puts this text in its error message.
std::string HTTPURLResponse::localizedStringForStatusCode(long code) {
    switch (code) {
    case 200: return "no error";
    case 201: return "created";
    case 204: return "no content";
    case 301: return "moved permanently";
    case 302: return "found";
    case 304: return "not modified";
    case 400: return "bad request";
    case 401: return "unauthorized";
    case 403: return "forbidden";
    case 404: return "not found";
    case 405: return "method not allowed";
    case 408: return "request timed out";
    case 500: return "internal server error";
    case 502: return "bad gateway";
    case 503: return "service unavailable";
    case 504: return "gateway timed out";
    default: break;
    }
    if (code >= 100 && code < 200) return "informational";
    if (code >= 200 && code < 300) return "success";
    if (code >= 300 && code < 400) return "redirected";
    if (code >= 400 && code < 500) return "client error";
    return "server error";
}

std::string decodeResponseText(const fnd::Bytes& body, const std::string& mimeType, const std::string& charset) {
    // Without `exact`, decode() always returns a value, if only an empty one, so value_or() just
    // unwraps it.
    return decode(body, mimeType, charset, false).value_or(std::string());
}

std::optional<std::string> decodeResponseTextExactly(const fnd::Bytes& body, const std::string& mimeType,
                                                     const std::string& charset) {
    return decode(body, mimeType, charset, true);
}

}  // namespace net
