/*
 * Parses, resolves and decodes URLs, and escapes or unescapes text for use in them. Both parse and
 * resolve end in fromAbsolute, which runs split for the five parts and parseAuthority for user,
 * host and port, so a Url exists only when both accept its text. resolve works on Parts: it merges
 * the reference with the base, writes the result back to text through compose and parses that text
 * again. The accessors compute from the stored fields and change nothing. The functions in the url
 * namespace work on plain text, and removingPercentEncoding there is also what Url uses to decode
 * user, password and path.
 */
#include "platform/foundation/Url.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>

namespace fnd {
namespace {

// Plain ASCII ranges keep these tests independent of the locale. Bytes of 0x80 and above match
// none of them, which is how non-ASCII text gets rejected or escaped further down.
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlnum(char c) { return isAlpha(c) || isDigit(c); }
// Gives -1 for anything that is not a hexadecimal digit; callers test for a negative result before
// they use the value.
int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
bool isUnreserved(char c) { return isAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
// strchr also finds the terminating zero of its string, so without the first test a NUL byte would
// count as a delimiter.
bool isSubDelim(char c) { return c != '\0' && std::strchr("!$&'()*+,;=", c) != nullptr; }
bool isPchar(char c) { return isUnreserved(c) || isSubDelim(c) || c == ':' || c == '@'; }
bool isPathChar(char c) { return isPchar(c) || c == '/'; }
// Serves for the fragment as well as the query. "#" is not in the set, so a second "#" in a text
// makes the parse fail.
bool isQueryChar(char c) { return isPchar(c) || c == '/' || c == '?'; }
bool isUserInfoChar(char c) { return isUnreserved(c) || isSubDelim(c) || c == ':'; }
// Leaves out ":" and "@", so a host with a stray colon, as in "a:b:80", is refused once the port
// has been cut off.
bool isRegNameChar(char c) { return isUnreserved(c) || isSubDelim(c); }

// Every character is allowed by `allowed` or starts a well-formed %XX escape.
bool validComponent(std::string_view s, bool (*allowed)(char)) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%') {
            // Both digits must lie inside the text: for "%4" at the end, i + 2 equals the size and
            // the check fails before s[i + 1] is read.
            if (i + 2 >= s.size() || hexValue(s[i + 1]) < 0 || hexValue(s[i + 2]) < 0) return false;
            i += 2;
        } else if (!allowed(s[i])) {
            return false;
        }
    }
    return true;
}

bool validScheme(std::string_view s) {
    if (s.empty() || !isAlpha(s[0])) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return isAlnum(c) || c == '+' || c == '-' || c == '.'; });
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A URI reference split into its five parts, each checked for its own characters.
struct Parts {
    std::optional<std::string> scheme;
    std::optional<std::string> authority;
    std::string path;
    std::optional<std::string> query, fragment;
};

// Cuts from the outside in, and the order matters: the fragment goes first because it may contain
// "?", then the query because it may contain ":" and "/", and only then are scheme and authority
// looked for. The authority is not checked here; parseAuthority does that. The parts are copies,
// so they outlive the text passed in.
std::optional<Parts> split(std::string_view text) {
    Parts p;
    std::string_view rest = text;
    if (auto hash = rest.find('#'); hash != std::string_view::npos) {
        p.fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (auto q = rest.find('?'); q != std::string_view::npos) {
        p.query = std::string(rest.substr(q + 1));
        rest = rest.substr(0, q);
    }
    if (auto colon = rest.find(':'); colon != std::string_view::npos) {
        std::string_view candidate = rest.substr(0, colon);
        // A colon counts as the end of a scheme only when a valid scheme stands before it. "a/b:c"
        // and "1a:b" therefore stay whole as paths.
        if (candidate.find('/') == std::string_view::npos && validScheme(candidate)) {
            p.scheme = std::string(candidate);
            rest = rest.substr(colon + 1);
        }
    }
    if (rest.substr(0, 2) == "//") {
        rest = rest.substr(2);
        auto slash = rest.find('/');
        // With no slash, substr takes the whole rest as the authority and the path becomes empty.
        // For "//h/p" the authority is "h" and the path "/p", its slash included.
        p.authority = std::string(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    p.path = std::string(rest);
    if (!validComponent(p.path, isPathChar)) return std::nullopt;
    if (p.query && !validComponent(*p.query, isQueryChar)) return std::nullopt;
    if (p.fragment && !validComponent(*p.fragment, isQueryChar)) return std::nullopt;
    return p;
}

struct Authority {
    std::string user, password, host;
    bool ipLiteral = false;
    std::optional<int> port;
};

// Splits "user:password@host:port". The last "@" ends the user info, and an earlier "@" makes the
// parse fail because isUserInfoChar does not allow it. User and password are returned still
// escaped. An empty host is accepted, and so is an empty port, which leaves port unset.
std::optional<Authority> parseAuthority(std::string_view a) {
    Authority out;
    if (auto at = a.rfind('@'); at != std::string_view::npos) {
        std::string_view info = a.substr(0, at);
        if (!validComponent(info, isUserInfoChar)) return std::nullopt;
        // The first colon divides user from password, so "u:a:b" gives the password "a:b". Without
        // a colon the whole text is the user.
        auto colon = info.find(':');
        out.user = std::string(info.substr(0, colon));
        if (colon != std::string_view::npos) out.password = std::string(info.substr(colon + 1));
        a = a.substr(at + 1);
    }
    std::string_view portText;
    if (!a.empty() && a[0] == '[') {
        auto close = a.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        // The host is stored without its brackets; ipLiteral remembers them so that origin can put
        // them back.
        out.host = std::string(a.substr(1, close - 1));
        in6_addr addr;
        if (inet_pton(AF_INET6, out.host.c_str(), &addr) != 1) return std::nullopt;
        out.ipLiteral = true;
        std::string_view after = a.substr(close + 1);
        if (!after.empty()) {
            // Only a port may follow the closing bracket; "[::1]x" is refused.
            if (after[0] != ':') return std::nullopt;
            portText = after.substr(1);
        }
    } else {
        // Without a colon the position is npos, and substr then returns the whole text as the
        // host.
        auto colon = a.rfind(':');
        std::string_view host = a.substr(0, colon);
        if (colon != std::string_view::npos) portText = a.substr(colon + 1);
        if (!validComponent(host, isRegNameChar)) return std::nullopt;
        out.host = std::string(host);
    }
    if (!portText.empty()) {
        // Limiting the text to five digits before the conversion keeps std::stoi in range, so it
        // cannot throw; the largest value reaching it is 99999, and the next test refuses all
        // above 65535.
        if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), isDigit)) return std::nullopt;
        int port = std::stoi(std::string(portText));
        if (port > 65535) return std::nullopt;
        out.port = port;
    }
    return out;
}

// Moves the path from `in` to `out` one segment at a time, dropping "." and letting ".." take back
// the last segment moved. For "/a/b/../c", out grows to "/a/b", falls back to "/a", and ends as
// "/a/c". A final ".." leaves a trailing slash: "/a/b/.." gives "/a/".
std::string removeDotSegments(std::string_view in) {
    std::string out;
    while (!in.empty()) {
        if (in.substr(0, 3) == "../") {
            in.remove_prefix(3);
        } else if (in.substr(0, 2) == "./") {
            in.remove_prefix(2);
        } else if (in.substr(0, 3) == "/./") {
            in.remove_prefix(2);
        } else if (in == "/.") {
            in = "/";
        } else if (in.substr(0, 4) == "/../" || in == "/..") {
            in = in.size() == 3 ? std::string_view("/") : in.substr(3);
            // Erases the last segment together with its slash. With nothing left to take back, out
            // is simply empty, so ".." cannot climb above the root: "/../x" gives "/x".
            auto last = out.rfind('/');
            out.erase(last == std::string::npos ? 0 : last);
        } else if (in == "." || in == "..") {
            in = {};
        } else {
            // The search starts at 1 to step over the segment's own leading slash; from 0 it would
            // find that slash and move nothing, and the loop would not end.
            auto next = in.find('/', 1);
            out.append(in.substr(0, next));
            in = next == std::string_view::npos ? std::string_view() : in.substr(next);
        }
    }
    return out;
}

// Tests whether a part is present, not whether it is empty, so "h?" keeps its "?" and a bare "//"
// survives.
std::string compose(const Parts& p) {
    std::string s;
    if (p.scheme) s += *p.scheme + ":";
    if (p.authority) s += "//" + *p.authority;
    s += p.path;
    if (p.query) s += "?" + *p.query;
    if (p.fragment) s += "#" + *p.fragment;
    return s;
}

// Percent-decodes without checking that the bytes form UTF-8.
std::optional<std::string> decodeBytes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size() || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0) return std::nullopt;
        out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
        i += 2;
    }
    return out;
}

// U8_NEXT moves i past one sequence and sets c negative when the bytes are ill-formed, which
// covers overlong forms and surrogates.
bool isUtf8(std::string_view s) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.data());
    int32_t length = static_cast<int32_t>(s.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

void appendEscaped(std::string& out, std::uint8_t byte) {
    static const char kHex[] = "0123456789ABCDEF";
    out.push_back('%');
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0xF]);
}

}  // namespace

// Shared last step of parse and resolve. It fills the fields except relative_ and base_, which the
// callers set. The absolute text is kept exactly as given, with no change of case or escapes.
std::optional<Url> Url::fromAbsolute(std::string absolute) {
    auto parts = split(absolute);
    if (!parts) return std::nullopt;
    Url u;
    if (parts->authority) {
        auto auth = parseAuthority(*parts->authority);
        if (!auth) return std::nullopt;
        // User info whose escapes do not decode to UTF-8, such as "%FF", is kept in its escaped
        // form instead of failing the parse.
        u.user_ = url::removingPercentEncoding(auth->user).value_or(auth->user);
        u.password_ = url::removingPercentEncoding(auth->password).value_or(auth->password);
        u.host_ = std::move(auth->host);
        u.hostIsIpLiteral_ = auth->ipLiteral;
        u.port_ = auth->port;
    }
    u.scheme_ = parts->scheme.value_or("");
    u.path_ = std::move(parts->path);
    u.query_ = std::move(parts->query);
    u.fragment_ = std::move(parts->fragment);
    u.absolute_ = std::move(absolute);
    return u;
}

std::optional<Url> Url::parse(std::string_view text) {
    if (text.empty()) return std::nullopt;
    auto u = fromAbsolute(std::string(text));
    if (u) u->relative_ = u->absolute_;
    return u;
}

// Builds the target from the first part the reference supplies: scheme, authority, path, then
// query. What comes before that part is taken from the base and what comes after it from the
// reference. Unlike parse, it accepts an empty reference, which yields the base without its
// fragment.
std::optional<Url> Url::resolve(std::string_view relative, const Url& base) {
    auto r = split(relative);
    auto b = split(base.absoluteString());
    if (!r || !b) return std::nullopt;
    Parts t;
    if (r->scheme) {
        t = *r;
    } else {
        t.scheme = b->scheme;
        if (r->authority) {
            t.authority = r->authority;
            t.path = removeDotSegments(r->path);
            t.query = r->query;
        } else {
            t.authority = b->authority;
            if (r->path.empty()) {
                t.path = b->path;
                // With an empty path, "?q" replaces the base's query, while "" or "#f" keeps it.
                t.query = r->query ? r->query : b->query;
            } else {
                if (r->path[0] == '/') {
                    t.path = removeDotSegments(r->path);
                } else if (b->authority && b->path.empty()) {
                    t.path = removeDotSegments("/" + r->path);
                } else {
                    auto slash = b->path.rfind('/');
                    // Keeps the base path up to and including its last slash. For base "/a/b" and
                    // reference "../c" the merged text is "/a/../c", which reduces to "/c".
                    std::string merged = slash == std::string::npos ? "" : b->path.substr(0, slash + 1);
                    t.path = removeDotSegments(merged + r->path);
                }
                t.query = r->query;
            }
        }
        // The fragment comes from the reference alone; the base's fragment is not inherited.
        t.fragment = r->fragment;
    }
    auto u = fromAbsolute(compose(t));
    if (!u) return std::nullopt;
    u->relative_ = std::string(relative);
    // Holds a copy of the base, so the result does not depend on how long the caller's object
    // lives. Copies of the result share it.
    u->base_ = std::make_shared<const Url>(base);
    return u;
}

std::string Url::path() const {
    std::string p = path_;
    // The slash is dropped before decoding, so an escaped "%2F" at the end is not taken for a
    // trailing slash. Only one slash is removed.
    if (p.size() > 1 && p.back() == '/') p.pop_back();
    auto decoded = url::removingPercentEncoding(p);
    return decoded ? *decoded : p;
}

std::vector<std::string> Url::pathComponents() const {
    std::vector<std::string> out;
    std::string p = path();
    std::size_t i = 0;
    if (!p.empty() && p[0] == '/') {
        out.emplace_back("/");
        i = 1;
    }
    while (i < p.size()) {
        auto next = p.find('/', i);
        if (next == std::string::npos) next = p.size();
        // Empty pieces between repeated slashes are skipped: "/a//b" gives "/", "a", "b".
        if (next > i) out.push_back(p.substr(i, next - i));
        i = next + 1;
    }
    return out;
}

std::string Url::lastPathComponent() const {
    auto components = pathComponents();
    return components.empty() ? std::string() : components.back();
}

std::string Url::origin() const {
    if (host_.empty()) return {};
    std::string s = lower(scheme_);
    std::string out = s + "://" + (hostIsIpLiteral_ ? "[" + lower(host_) + "]" : lower(host_));
    bool defaultPort = (s == "http" && port_ == 80) || (s == "https" && port_ == 443);
    if (port_ && !defaultPort) out += ":" + std::to_string(*port_);
    return out;
}

bool Url::isLoopbackHost() const {
    std::string h = lower(host_);
    if (h == "localhost" || h == "localhost.") return true;
    if (hostIsIpLiteral_) {
        in6_addr a6;
        if (inet_pton(AF_INET6, h.c_str(), &a6) != 1) return false;
        return IN6_IS_ADDR_LOOPBACK(&a6) || (IN6_IS_ADDR_V4MAPPED(&a6) && a6.s6_addr[12] == 127);
    }
    // Only the dotted-quad form counts; "127.1" and the like are not taken as loopback.
    in_addr a4;
    if (inet_pton(AF_INET, h.c_str(), &a4) != 1) return false;
    // The address arrives in network byte order; after ntohl the first number of the dotted quad
    // is the top byte, so all of 127.x.x.x matches.
    return (ntohl(a4.s_addr) >> 24) == 127;
}

namespace url {

namespace {
constexpr std::string_view kAlnum = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
CharacterSet alnumAnd(std::string_view extra) { return CharacterSet::custom(std::string(kAlnum) + std::string(extra)); }
}  // namespace

CharacterSet CharacterSet::custom(std::string_view chars) {
    CharacterSet set;
    for (char c : chars)
        if (static_cast<unsigned char>(c) < 128) set.ascii_.set(static_cast<unsigned char>(c));
    return set;
}

CharacterSet CharacterSet::queryAllowed() { return alnumAnd("!$&'()*+,-./:;=?@_~"); }
CharacterSet CharacterSet::pathAllowed() { return alnumAnd("!$&'()*+,-./:=@_~"); }
CharacterSet CharacterSet::hostAllowed() { return alnumAnd("!$&'()*+,-.:;=[]_~"); }
CharacterSet CharacterSet::fragmentAllowed() { return alnumAnd("!$&'()*+,-./:;=?@_~"); }
CharacterSet CharacterSet::userAllowed() { return alnumAnd("!$&'()*+,-.;=_~"); }
CharacterSet CharacterSet::passwordAllowed() { return alnumAnd("!$&'()*+,-.;=_~"); }
CharacterSet CharacterSet::alphanumeric() {
    auto set = alnumAnd("");
    // The bitset can hold only ASCII, so this flag tells addingPercentEncoding to judge other
    // characters by their Unicode category.
    set.unicodeAlphanumerics_ = true;
    return set;
}

// "%" is not among the legal characters, so text that is already escaped gets escaped again: "%20"
// becomes "%2520".
std::optional<std::string> addingPercentEscapes(std::string_view text, Encoding encoding) {
    static const CharacterSet legal = alnumAnd("!$&'()*+,-./:;=?@_~#[]");
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<std::uint8_t>(c);
        if (byte >= 0x80 && encoding == Encoding::ASCII) return std::nullopt;
        if (legal.contains(c)) out.push_back(c);
        else appendEscaped(out, byte);
    }
    return out;
}

std::string addingPercentEncoding(std::string_view text, const CharacterSet& allowed) {
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    int32_t length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        if (bytes[i] < 0x80) {
            if (allowed.contains(static_cast<char>(bytes[i]))) out.push_back(static_cast<char>(bytes[i]));
            else appendEscaped(out, bytes[i]);
            ++i;
            continue;
        }
        int32_t start = i;
        UChar32 c;
        // Reads one whole sequence and moves i past it. Ill-formed bytes give a negative c, so
        // they are escaped even when the set keeps Unicode letters.
        U8_NEXT(bytes, i, length, c);
        bool keep = false;
        if (c >= 0 && allowed.keepsUnicodeAlphanumerics()) {
            auto category = U_GET_GC_MASK(c);
            // Keeps letters, combining marks and numbers; marks are included so that a letter
            // written with a separate accent stays in one piece.
            keep = (category & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
        }
        for (int32_t k = start; k < i; ++k) {
            if (keep) out.push_back(static_cast<char>(bytes[k]));
            else appendEscaped(out, bytes[k]);
        }
    }
    return out;
}

std::string escapeQueryValue(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (isUnreserved(c)) out.push_back(c);
        else appendEscaped(out, static_cast<std::uint8_t>(c));
    }
    return out;
}

// Validity is checked on the complete result, because one character may be spread over several
// escapes: "%C3%A9" is valid only as a pair.
std::optional<std::string> removingPercentEncoding(std::string_view text) {
    auto decoded = decodeBytes(text);
    if (!decoded || !isUtf8(*decoded)) return std::nullopt;
    return decoded;
}

std::string formEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [key, value] : fields) {
        // Each field writes at least its "=", so an empty out reliably means that no field has
        // been written yet, even when the first key is empty.
        if (!out.empty()) out.push_back('&');
        out += escapeQueryValue(key);
        out.push_back('=');
        out += escapeQueryValue(value);
    }
    return out;
}

std::string formDecodeComponent(std::string_view raw) {
    std::string spaced(raw);
    // Plus signs must be replaced before decoding; afterwards a "+" that came from "%2B" would
    // turn into a space as well. On failure the untouched raw text is returned, its plus signs
    // included.
    std::replace(spaced.begin(), spaced.end(), '+', ' ');
    auto decoded = removingPercentEncoding(spaced);
    return decoded ? *decoded : std::string(raw);
}

std::vector<std::pair<std::string, std::string>> formDecode(std::string_view query) {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t i = 0;
    // i may equal the size, for an empty query or after a trailing "&"; the piece is then empty
    // and skipped, and i moves past the end, which stops the loop.
    while (i <= query.size()) {
        auto amp = query.find('&', i);
        if (amp == std::string_view::npos) amp = query.size();
        std::string_view piece = query.substr(i, amp - i);
        if (!piece.empty()) {
            auto eq = piece.find('=');
            // Without "=", substr takes the whole piece as the key. In "a=b=c" the key is "a" and
            // the value "b=c". Splitting comes before decoding, so an escaped "%26" or "%3D" stays
            // part of its key or value.
            std::string_view key = piece.substr(0, eq);
            std::string_view value = eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1);
            out.emplace_back(formDecodeComponent(key), formDecodeComponent(value));
        }
        i = amp + 1;
    }
    return out;
}

}  // namespace url
}  // namespace fnd
