/*
 * Splits and resolves URLs with libcurl's URL API and normalises the parts, so that schemes, hosts
 * and origins can be compared as plain strings. A unique_ptr frees each curl handle, and part()
 * copies and frees the strings curl allocates. Failure shows as valid being false or as an empty
 * string, not as an exception.
 */
#include "platform/net/UrlParts.h"

#include "platform/net/HeaderFields.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace net {

namespace {
struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// A component that is absent and one curl cannot deliver both come back empty.
std::string part(CURLU* u, CURLUPart which, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(u, which, &text, flags) != CURLUE_OK || !text) return {};
    std::string out(text);
    curl_free(text);
    return out;
}

}  // namespace

UrlParts UrlParts::parse(const std::string& url) {
    UrlParts out;
    UrlHandle u(curl_url());
    // The flag lets schemes that libcurl does not support parse as well, so transportRefusal can
    // answer "unsupported URL" for them instead of "bad URL".
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return out;
    out.scheme = asciiLowercase(part(u.get(), CURLUPART_SCHEME));
    out.host = asciiLowercase(part(u.get(), CURLUPART_HOST));
    // curl gives IPv6 hosts in brackets; "[::1]" becomes "::1", the form isLoopbackHost compares
    // with.
    if (out.host.size() >= 2 && out.host.front() == '[' && out.host.back() == ']')
        out.host = out.host.substr(1, out.host.size() - 2);
    // The flag fills in the scheme's default when no port is written, such as 443 for https; 0
    // means none is known.
    std::string port = part(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    out.port = port.empty() ? 0 : std::atoi(port.c_str());
    out.path = part(u.get(), CURLUPART_PATH);
    if (out.path.empty()) out.path = "/";
    out.query = part(u.get(), CURLUPART_QUERY);
    out.valid = !out.scheme.empty() && !out.host.empty();
    return out;
}

std::string UrlParts::origin() const {
    return scheme + "://" + host + ":" + std::to_string(port);
}

bool UrlParts::isLoopbackHost() const {
    if (host == "localhost" || host == "::1") return true;
    // 127.0.0.0/8 written as a dotted quad.
    if (host.rfind("127.", 0) != 0) return false;
    int dots = 0;
    for (char c : host) {
        if (c == '.') ++dots;
        else if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return dots == 3;
}

std::string resolveUrl(const std::string& base, const std::string& reference) {
    UrlHandle u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK) return {};
    // Setting a URL on a handle that already holds one resolves it against that one: base path
    // /a/b with reference c gives /a/c.
    if (curl_url_set(u.get(), CURLUPART_URL, reference.c_str(), 0) != CURLUE_OK) return {};
    return part(u.get(), CURLUPART_URL);
}

}  // namespace net
