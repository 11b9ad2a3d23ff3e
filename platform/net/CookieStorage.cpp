/*
 * Turns the Set-Cookie values of an answer into stored cookies, and stored cookies into the Cookie
 * field of a request. Inbound, setCookiesFromResponse applies the accept policy, HTTPCookie::parse
 * reads each value against the answering URL, and setCookie adds, replaces or removes. Outbound,
 * cookiesForURL picks and orders the matching cookies and requestHeaderFields joins them. One
 * mutex guards the list, the policy and the emptied count. No timer drops expired cookies: the
 * methods that read the list sweep it first.
 */
#include "platform/net/CookieStorage.h"

#include "platform/net/HeaderFields.h"
#include "platform/net/UrlParts.h"

#include "platform/foundation/RunLoop.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace net {

namespace {
bool hasForbidden(std::string_view s) {
    // Read as unsigned, so that UTF-8 bytes from 0x80 up pass; as negative chars they would fall
    // below 0x20 and be refused.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f || c == ';') return true;
    return false;
}

bool isIpAddress(const std::string& host) {
    return host.find(':') != std::string::npos ||
           std::all_of(host.begin(), host.end(), [](unsigned char c) { return std::isdigit(c) || c == '.'; });
}

// Domain match of the cookie rules: the host itself, or a sub-domain of a domain cookie's domain.
bool domainMatches(const std::string& host, const HTTPCookie& c) {
    if (c.domain.empty()) return false;
    if (c.domain.front() != '.') return host == c.domain;
    std::string bare = c.domain.substr(1);
    if (host == bare) return true;
    // The stored leading dot is part of the compared suffix, so ".example.com" matches
    // "a.example.com" but not "badexample.com".
    return !isIpAddress(host) && host.size() > c.domain.size() &&
           host.compare(host.size() - c.domain.size(), c.domain.size(), c.domain) == 0;
}

bool pathMatches(const std::string& requestPath, const std::string& cookiePath) {
    if (requestPath == cookiePath) return true;
    if (requestPath.rfind(cookiePath, 0) != 0) return false;
    // A prefix counts only when it ends at a segment border: "/app" covers "/app/x" but not
    // "/apple". The index is in range because the request path is longer here, and back() needs
    // the non-empty path that isValid demands.
    return cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
}

// The directory of the request path, without its last slash: "/a/b" gives "/a", while "/a" and a
// path without a slash give "/".
std::string defaultPath(const std::string& requestPath) {
    auto slash = requestPath.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return requestPath.substr(0, slash);
}

// The identity of a cookie in the store. The domain's leading dot counts, so "example.com" and
// ".example.com" are two cookies.
bool sameCookie(const HTTPCookie& a, const HTTPCookie& b) {
    return a.name == b.name && a.domain == b.domain && a.path == b.path;
}

// True for equal hosts or when one lies below the other, in either direction. Siblings such as
// "a.example.com" and "b.example.com" are not related.
bool related(const std::string& a, const std::string& b) {
    auto under = [](const std::string& sub, const std::string& dom) {
        return sub.size() > dom.size() && sub.compare(sub.size() - dom.size(), dom.size(), dom) == 0 &&
               sub[sub.size() - dom.size() - 1] == '.';
    };
    return a == b || under(a, b) || under(b, a);
}
}  // namespace

bool HTTPCookie::isValid() const {
    // A "=" in the name would move the point where the pair is split when read back; in the value
    // it does no harm, as parse splits at the first one.
    if (name.empty() || name.find('=') != std::string::npos || hasForbidden(name)) return false;
    if (hasForbidden(value) || hasForbidden(domain) || hasForbidden(path)) return false;
    return !domain.empty() && !path.empty() && path.front() == '/';
}

std::optional<HTTPCookie> HTTPCookie::parse(std::string_view text, const std::string& url) {
    UrlParts where = UrlParts::parse(url);
    if (!where.valid) return std::nullopt;
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Runs at least once even for empty text, so parts[0] exists below. A trailing ";" adds an
    // empty part, which matches no attribute.
    while (start <= text.size()) {
        auto semi = text.find(';', start);
        parts.push_back(text.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start));
        if (semi == std::string_view::npos) break;
        start = semi + 1;
    }
    auto eq = parts[0].find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    HTTPCookie c;
    c.name = trimSpacesAndTabs(parts[0].substr(0, eq));
    c.value = trimSpacesAndTabs(parts[0].substr(eq + 1));
    // The length test keeps a value that is a single quote character from being taken as a pair.
    if (c.value.size() >= 2 && c.value.front() == '"' && c.value.back() == '"') c.value = c.value.substr(1, c.value.size() - 2);
    c.domain = where.host;
    c.path = defaultPath(where.path);
    const double now = fnd::Clock::now();
    std::optional<double> expires, maxAge;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        auto aeq = parts[i].find('=');
        std::string key = asciiLowercase(trimSpacesAndTabs(parts[i].substr(0, aeq)));
        std::string val = aeq == std::string_view::npos ? std::string() : trimSpacesAndTabs(parts[i].substr(aeq + 1));
        if (key == "domain" && !val.empty()) {
            std::string d = asciiLowercase(val);
            if (d.front() == '.') d.erase(0, 1);
            if (d.empty()) continue;
            // The answer may set a cookie only for its own host or a domain above it, and never for
            // a bare top-level name.
            bool covers = where.host == d ||
                          (!isIpAddress(where.host) && where.host.size() > d.size() &&
                           where.host.compare(where.host.size() - d.size(), d.size(), d) == 0 &&
                           where.host[where.host.size() - d.size() - 1] == '.');
            if (!covers) return std::nullopt;
            if (where.host != d && d.find('.') == std::string::npos) return std::nullopt;
            // A Domain attribute makes a domain cookie even when it names the host itself; an IP
            // address stays host-only, since it has no sub-domains.
            c.domain = where.host == d && isIpAddress(d) ? d : "." + d;
        } else if (key == "path") {
            c.path = (!val.empty() && val.front() == '/') ? val : defaultPath(where.path);
        } else if (key == "expires") {
            time_t t = curl_getdate(val.c_str(), nullptr);
            // An unreadable date leaves the expiry as it was, so alone it yields a session cookie.
            if (t != -1) expires = static_cast<double>(t);
        } else if (key == "max-age") {
            long long secs = 0;
            auto [p, ec] = std::from_chars(val.data(), val.data() + val.size(), secs);
            // The whole text must be a number that fits: "60s" or an overflowing one is ignored.
            // Zero or less becomes 0.0, a time long past, so that setCookie removes the stored
            // match.
            if (!val.empty() && ec == std::errc() && p == val.data() + val.size())
                maxAge = secs <= 0 ? 0.0 : now + static_cast<double>(secs);
        } else if (key == "secure") {
            c.secure = true;
        } else if (key == "httponly") {
            c.httpOnly = true;
        }
    }
    // Max-Age wins over Expires whatever their order in the text.
    c.expiresDate = maxAge ? maxAge : expires;
    c.created = now;
    if (!c.isValid()) return std::nullopt;
    return c;
}

CookieStorage& CookieStorage::shared() {
    static CookieStorage* storage = new CookieStorage();   // lives to process end; used from any thread
    return *storage;
}

HTTPCookieAcceptPolicy CookieStorage::cookieAcceptPolicy() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return policy_;
}

void CookieStorage::setCookieAcceptPolicy(HTTPCookieAcceptPolicy policy) {
    std::lock_guard<std::mutex> lock(mutex_);
    policy_ = policy;
}

// The caller must hold mutex_, which is not recursive. A cookie whose expiry equals now is already
// gone. It is const so that the reading methods can sweep the mutable list.
void CookieStorage::removeExpiredLocked(double now) const {
    cookies_.erase(std::remove_if(cookies_.begin(), cookies_.end(),
                                  [&](const HTTPCookie& c) { return c.expiresDate && *c.expiresDate <= now; }),
                   cookies_.end());
}

std::vector<HTTPCookie> CookieStorage::cookies() const {
    std::lock_guard<std::mutex> lock(mutex_);
    removeExpiredLocked(fnd::Clock::now());
    return cookies_;
}

std::vector<HTTPCookie> CookieStorage::cookiesForURL(const std::string& url) const {
    UrlParts where = UrlParts::parse(url);
    std::vector<HTTPCookie> out;
    if (!where.valid) return out;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        removeExpiredLocked(fnd::Clock::now());
        for (const auto& c : cookies_)
            if (domainMatches(where.host, c) && pathMatches(where.path, c.path) && (!c.secure || where.scheme == "https"))
                out.push_back(c);
    }
    // Works on copies, so the lock is already released. Equal path lengths fall back to age, and
    // the stable sort keeps storage order for equal times.
    std::stable_sort(out.begin(), out.end(), [](const HTTPCookie& a, const HTTPCookie& b) {
        if (a.path.size() != b.path.size()) return a.path.size() > b.path.size();
        return a.created < b.created;
    });
    return out;
}

std::optional<HTTPCookie> CookieStorage::cookie(std::string_view name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    removeExpiredLocked(fnd::Clock::now());
    for (const auto& c : cookies_)
        if (c.name == name) return c;
    return std::nullopt;
}

bool CookieStorage::setCookie(HTTPCookie cookie) {
    if (!cookie.isValid()) return false;
    // Done before the search, because sameCookie compares domains exactly and the hosts matched
    // against them are expected in lower case.
    cookie.domain = asciiLowercase(cookie.domain);
    const double now = fnd::Clock::now();
    if (cookie.created == 0) cookie.created = now;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(cookies_.begin(), cookies_.end(), [&](const HTTPCookie& c) { return sameCookie(c, cookie); });
    // An expired cookie acts as a delete order: it erases its match or does nothing, and the call
    // still returns true.
    bool expired = cookie.expiresDate && *cookie.expiresDate <= now;
    if (it != cookies_.end()) {
        if (expired) {
            cookies_.erase(it);
        } else {
            cookie.created = it->created;   // a replaced cookie keeps its place in the sending order
            *it = std::move(cookie);
        }
    } else if (!expired) {
        cookies_.push_back(std::move(cookie));
    }
    return true;
}

void CookieStorage::setCookiesFromResponse(const std::vector<std::string>& values, const std::string& url,
                                           const std::string& mainDocumentURL) {
    // Read through the locking getter, which releases the mutex again; holding it here would
    // deadlock in setCookie.
    HTTPCookieAcceptPolicy policy = cookieAcceptPolicy();
    if (policy == HTTPCookieAcceptPolicy::never || values.empty()) return;
    // With no main document URL there is nothing to compare, so the cookies are accepted.
    if (policy == HTTPCookieAcceptPolicy::onlyFromMainDocumentDomain && !mainDocumentURL.empty()) {
        UrlParts from = UrlParts::parse(url), main = UrlParts::parse(mainDocumentURL);
        if (!from.valid || !main.valid || !related(from.host, main.host)) return;
    }
    // A value that does not parse is skipped and the others are still stored.
    for (const auto& v : values)
        if (auto c = HTTPCookie::parse(v, url)) setCookie(std::move(*c));
}

void CookieStorage::deleteCookie(const HTTPCookie& cookie) {
    std::lock_guard<std::mutex> lock(mutex_);
    cookies_.erase(std::remove_if(cookies_.begin(), cookies_.end(),
                                  [&](const HTTPCookie& c) { return sameCookie(c, cookie); }),
                   cookies_.end());
}

void CookieStorage::deleteAllCookies() {
    std::lock_guard<std::mutex> lock(mutex_);
    cookies_.clear();
    // Counts calls, even on an empty store; removing single cookies or expiry does not change it.
    ++emptied_;
}

std::uint64_t CookieStorage::emptiedCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return emptied_;
}

HeaderFields CookieStorage::requestHeaderFields(const std::vector<HTTPCookie>& cookies) {
    HeaderFields out;
    std::string text;
    for (const auto& c : cookies) {
        // The list comes from the caller and may hold cookies that never passed setCookie, so each
        // is checked again before it enters a header line.
        if (!c.isValid()) continue;
        if (!text.empty()) text += "; ";
        text += c.name + "=" + c.value;
    }
    if (!text.empty()) out.set("Cookie", text);
    return out;
}

}  // namespace net
