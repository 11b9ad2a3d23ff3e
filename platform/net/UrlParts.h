// The pieces of an absolute URL that loading needs (scheme, host, port, path), parsed strictly.
// Used inside platform/net only.
#pragma once

#include <string>

namespace net {

struct UrlParts {
    bool valid = false;
    std::string scheme;   // lower case
    std::string host;     // lower case, IPv6 without brackets
    int port = 0;         // the explicit port, or the scheme's default
    std::string path;     // "/" when empty
    std::string query;

    static UrlParts parse(const std::string& url);
    // "scheme://host:port" with the port always written, for same-origin tests.
    std::string origin() const;
    bool isLoopbackHost() const;
};

// Resolves a reference (a redirect's Location) against an absolute URL; "" when it cannot.
std::string resolveUrl(const std::string& base, const std::string& reference);

}  // namespace net
