// Cookies: "Set-Cookie" values of any text from a few kinds of origin. What the store keeps is a
// valid cookie the origin may set, it goes back only to hosts its domain covers, and the "Cookie"
// header made of it is one clean line.
#include "fuzz/FuzzSupport.h"

#include "platform/net/CookieStorage.h"
#include "platform/net/HeaderFields.h"
#include "platform/net/UrlParts.h"

#include <array>
#include <string>
#include <vector>

namespace {

constexpr std::array<const char*, 6> kOrigins{
    "https://shop.example.com/store/home", "http://127.0.0.1:8080/geofencing/instore/doAction/",
    "https://example.com/", "http://localhost/a/b/c", "https://[::1]:8443/x", "https://a.b.c.example.co.uk/p?q=1"};
// "evil-example.com" ends in "example.com" without a dot before it, so a plain suffix match would
// wrongly send it that domain's cookies.
constexpr std::array<const char*, 6> kTargets{
    "https://shop.example.com/store/home/cart", "https://other.example.com/", "https://example.com/store",
    "http://127.0.0.1:9090/", "https://evil-example.com/", "https://co.uk/"};

// Whether the cookie's domain covers `host` under the cookie rules.
bool covers(const net::HTTPCookie& c, const std::string& host) {
    if (c.domain.empty()) return false;
    // Without a leading dot the cookie is host-only and needs an exact match. With one, the bare
    // domain and hosts below it match: for ".example.com", the last 12 characters of
    // "shop.example.com" equal the domain, while those of "evil-example.com" are "-example.com"
    // and fail.
    if (c.domain.front() != '.') return host == c.domain;
    const std::string bare = c.domain.substr(1);
    return host == bare || (host.size() > c.domain.size() &&
                            host.compare(host.size() - c.domain.size(), c.domain.size(), c.domain) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    net::CookieStorage& store = net::CookieStorage::shared();
    // The store is shared by the whole process, so cookies left by an earlier input would be
    // checked against the wrong origin below.
    store.deleteAllCookies();
    store.setCookieAcceptPolicy(net::HTTPCookieAcceptPolicy::always);

    fuzz::Input in(data, size);
    const std::string origin = kOrigins[in.choice(kOrigins.size())];
    const std::string originHost = net::UrlParts::parse(origin).host;
    std::vector<std::string> values;
    // Takes at most eight values. An empty first line is kept as a value of its own; a later empty
    // line ends the list.
    while (values.size() < 8) {
        std::string_view line = in.line();
        if (line.empty() && values.size() > 0) break;
        values.emplace_back(line);
    }
    for (const std::string& v : values) {
        // A value the parser refuses is no failure; only what it accepts must hold up.
        if (auto c = net::HTTPCookie::parse(v, origin)) {
            fuzz::require(c->isValid(), "a parsed cookie is valid");
            fuzz::require(covers(*c, originHost), "a cookie is only for the origin that set it or a domain above");
        }
    }
    // The same values now go through the store, whose own filtering is checked apart from the
    // parser's.
    store.setCookiesFromResponse(values, origin, "");
    for (const net::HTTPCookie& c : store.cookies())
        fuzz::require(c.isValid() && covers(c, originHost), "the store keeps only cookies the origin may set");

    for (const char* target : kTargets) {
        const std::string host = net::UrlParts::parse(target).host;
        // Coverage is now judged by the target's host, not by the origin that set the cookie.
        std::vector<net::HTTPCookie> sent = store.cookiesForURL(target);
        for (const net::HTTPCookie& c : sent)
            fuzz::require(covers(c, host), "a cookie goes only where its domain covers");
        net::HeaderFields header = net::CookieStorage::requestHeaderFields(sent);
        if (header.contains("Cookie"))
            fuzz::require(net::isSafeHeaderField("Cookie", header.value("Cookie")),
                          "the Cookie header is one clean line");
    }
    return 0;
}
