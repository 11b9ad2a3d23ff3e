// URLs and percent escaping.
//
// A Url is an immutable value parsed from text (RFC 3986 syntax). Text holding a character that
// may not appear in a URL (a space, a quote, "<", a non-ASCII letter, a "%" not followed by two
// hexadecimal digits...) is not a URL: parsing fails rather than guessing. A Url made relative to
// a base keeps that base and answers for the resolved address. Everything here is safe to use
// from any thread.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fnd {

class Url {
public:
    // Parses an absolute URL ("https://host/path?q#f") or a relative reference ("a/b?c").
    // Empty text or text with an illegal character gives std::nullopt.
    static std::optional<Url> parse(std::string_view text);
    // `relative` resolved against `base`: an absolute reference wins, "//host/p" keeps the
    // base's scheme, "?q" keeps the base's path, and a path is taken relative to the base's
    // folder (a base path without a trailing "/" resolves against its parent).
    static std::optional<Url> resolve(std::string_view relative, const Url& base);

    // The full, resolved text.
    const std::string& absoluteString() const { return absolute_; }
    // The text this Url was made from (the relative part when there is a base).
    const std::string& relativeString() const { return relative_; }
    // The base this Url was resolved against, or nullptr.
    const Url* baseURL() const { return base_.get(); }

    // Components of the resolved address; "" when absent. Scheme and host are as written (an
    // IPv6 host without its brackets); user and password have their escapes removed.
    const std::string& scheme() const { return scheme_; }
    const std::string& host() const { return host_; }
    std::optional<int> port() const { return port_; }
    const std::string& user() const { return user_; }
    const std::string& password() const { return password_; }
    // The path with its percent escapes removed and any trailing "/" dropped ("/" stays "/").
    std::string path() const;
    // The path exactly as written.
    const std::string& percentEncodedPath() const { return path_; }
    // As written (still escaped); std::nullopt when the URL has no "?" or "#" part.
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }
    // Last component of path(): "b" for "/a/b/", "/" for "/", "" for no path.
    std::string lastPathComponent() const;
    // Components of path(), the root included: "/a/b" gives {"/", "a", "b"}.
    std::vector<std::string> pathComponents() const;

    // "scheme://host[:port]", lower-cased, the port only when not the scheme's default;
    // "" for a URL without a host.
    std::string origin() const;
    // The host is 127.0.0.0/8, ::1 or localhost.
    bool isLoopbackHost() const;

private:
    Url() = default;
    static std::optional<Url> fromAbsolute(std::string absolute);

    std::string absolute_;
    std::string relative_;
    std::shared_ptr<const Url> base_;
    std::string scheme_, user_, password_, host_, path_;
    bool hostIsIpLiteral_ = false;
    std::optional<int> port_;
    std::optional<std::string> query_, fragment_;
};

namespace url {

enum class Encoding { UTF8, ASCII };

// A set of ASCII characters left as they are by addingPercentEncoding; everything else is
// written as %XX of its UTF-8 bytes.
class CharacterSet {
public:
    static CharacterSet queryAllowed();     // letters, digits, !$&'()*+,-./:;=?@_~
    static CharacterSet pathAllowed();      // letters, digits, !$&'()*+,-./:=@_~
    static CharacterSet hostAllowed();      // letters, digits, !$&'()*+,-.:;=[]_~
    static CharacterSet fragmentAllowed();  // letters, digits, !$&'()*+,-./:;=?@_~
    static CharacterSet userAllowed();      // letters, digits, !$&'()*+,-.;=_~
    static CharacterSet passwordAllowed();  // letters, digits, !$&'()*+,-.;=_~
    // Letters and digits, non-ASCII ones included (those are kept unescaped).
    static CharacterSet alphanumeric();
    // Exactly the ASCII characters of `chars`.
    static CharacterSet custom(std::string_view chars);

    bool contains(char c) const { return static_cast<unsigned char>(c) < 128 && ascii_[static_cast<unsigned char>(c)]; }
    bool keepsUnicodeAlphanumerics() const { return unicodeAlphanumerics_; }

private:
    std::bitset<128> ascii_;
    bool unicodeAlphanumerics_ = false;
};

// The legacy whole-URL escaping: letters, digits and !$&'()*+,-./:;=?@_~#[] stay, everything else
// (space, "%", quotes, <>\^`{|}, controls, non-ASCII) becomes %XX. With ASCII as the encoding a
// text holding non-ASCII characters cannot be escaped: std::nullopt.
std::optional<std::string> addingPercentEscapes(std::string_view text, Encoding encoding = Encoding::UTF8);
// Escapes every character outside `allowed`, as %XX of its UTF-8 bytes (upper-case hex).
std::string addingPercentEncoding(std::string_view text, const CharacterSet& allowed);
// For outside text going into one query key or value: everything but ALPHA, DIGIT and -._~ is
// escaped, so "&", "=", "+", "#" and "%" cannot change the query's shape.
std::string escapeQueryValue(std::string_view text);
// Replaces %XX escapes; std::nullopt when a "%" is not followed by two hexadecimal digits or the
// result is not UTF-8.
std::optional<std::string> removingPercentEncoding(std::string_view text);

// application/x-www-form-urlencoded: "k=v&k2=v2", keys and values escaped as escapeQueryValue
// (a space is %20).
std::string formEncode(const std::vector<std::pair<std::string, std::string>>& fields);
// Splits at "&" and at each piece's first "="; decodes %XX and "+" (a space). A piece without "="
// has an empty value; a key or value that does not decode is kept as it came; empty pieces are
// skipped.
std::vector<std::pair<std::string, std::string>> formDecode(std::string_view query);
// One key or value as formDecode reads it: "+" a space, %XX removed; as it came when it does not
// decode.
std::string formDecodeComponent(std::string_view raw);

}  // namespace url
}  // namespace fnd
