// Cookies: the shared cookie store of every load (and, later, of the web view).
//
// Thread-safe: loads on the network thread store the cookies of each answer while the main thread
// reads or deletes them. Expiry follows the one clock, so advancing the manual clock expires
// cookies. Cookie texts with CR, LF, NUL or ";" in a name or value are refused: they would write
// further cookies or header lines into a request.
#pragma once

#include "platform/net/HeaderFields.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

struct HTTPCookie {
    std::string name;
    std::string value;
    // The host for a host-only cookie; a domain cookie (sent to sub-domains too) starts with ".".
    std::string domain;
    std::string path = "/";
    std::optional<double> expiresDate;   // seconds since 1970; none: ends with the session
    bool secure = false;                 // sent over https only
    bool httpOnly = false;               // hidden from page scripts
    double created = 0;

    bool isSessionOnly() const { return !expiresDate.has_value(); }
    // True when name, value, domain and path can be stored and sent.
    bool isValid() const;

    // One "Set-Cookie" field value received from `url`; none when it is malformed or its Domain
    // attribute does not cover the URL's host.
    static std::optional<HTTPCookie> parse(std::string_view setCookie, const std::string& url);
};

enum class HTTPCookieAcceptPolicy { always, never, onlyFromMainDocumentDomain };

class CookieStorage {
public:
    static CookieStorage& shared();

    HTTPCookieAcceptPolicy cookieAcceptPolicy() const;
    void setCookieAcceptPolicy(HTTPCookieAcceptPolicy policy);

    std::vector<HTTPCookie> cookies() const;
    // The unexpired cookies that go to `url`: domain and path match, secure ones over https only;
    // longer paths first, then older first.
    std::vector<HTTPCookie> cookiesForURL(const std::string& url) const;
    // The first stored cookie of that name, whatever its domain.
    std::optional<HTTPCookie> cookie(std::string_view name) const;

    // Stores (or replaces, by name, domain and path) one cookie; an expired one removes its match.
    // Refused (false) when the cookie is not valid. The accept policy does not apply here.
    bool setCookie(HTTPCookie cookie);
    // The "Set-Cookie" values of an answer from `url`, under the accept policy.
    void setCookiesFromResponse(const std::vector<std::string>& setCookieValues, const std::string& url,
                                const std::string& mainDocumentURL);
    void deleteCookie(const HTTPCookie& cookie);
    void deleteAllCookies();
    // How often the store was emptied: a copy of it elsewhere (the web engine's) empties too.
    std::uint64_t emptiedCount() const;

    // {"Cookie": "a=1; b=2"} for the cookies, or no field for none.
    static HeaderFields requestHeaderFields(const std::vector<HTTPCookie>& cookies);

private:
    CookieStorage() = default;
    void removeExpiredLocked(double now) const;

    mutable std::mutex mutex_;
    mutable std::vector<HTTPCookie> cookies_;
    HTTPCookieAcceptPolicy policy_ = HTTPCookieAcceptPolicy::always;
    std::uint64_t emptied_ = 0;
};

}  // namespace net
