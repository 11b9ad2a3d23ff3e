/*
 * Builds the error objects of URL loading and decides, before any connection is tried, whether a
 * URL may be loaded at all. transportRefusal runs its checks in a fixed order and makes each
 * refusal through makeURLError, which looks up the description for the code and packs it with the
 * URL into the user info. The only shared state is an atomic offline flag, so one thread may set
 * it while others check URLs.
 */
#include "platform/net/URLError.h"

#include "platform/net/UrlParts.h"

#include <atomic>

namespace net {

const char* const kURLErrorDomain = "NSURLErrorDomain";

namespace {
const char* describe(long code) {
    switch (code) {
    case kURLErrorCancelled: return "cancelled";
    case kURLErrorBadURL: return "bad URL";
    case kURLErrorTimedOut: return "The request timed out.";
    case kURLErrorUnsupportedURL: return "unsupported URL";
    case kURLErrorCannotFindHost: return "A server with the specified hostname could not be found.";
    case kURLErrorCannotConnectToHost: return "Could not connect to the server.";
    case kURLErrorNetworkConnectionLost: return "The network connection was lost.";
    case kURLErrorHTTPTooManyRedirects: return "too many HTTP redirects";
    case kURLErrorResourceUnavailable: return "resource unavailable";
    case kURLErrorNotConnectedToInternet: return "The Internet connection appears to be offline.";
    case kURLErrorBadServerResponse: return "bad server response";
    case kURLErrorAppTransportSecurityRequiresSecureConnection:
        return "The resource could not be loaded because the App Transport Security policy requires "
               "the use of a secure connection.";
    case kURLErrorSecureConnectionFailed: return "An SSL error has occurred and a secure connection to the server cannot be made.";
    case kURLErrorServerCertificateUntrusted: return "The certificate for this server is invalid.";
    // Catches kURLErrorUnknown and any code without a case of its own, so the description is never
    // null.
    default: return "unknown error";
    }
}
std::atomic<bool> gOffline{false};

}  // namespace

// With an empty detail the NSDebugDescription key is left out, not set to an empty string.
fnd::ErrorRef makeURLError(long code, const std::string& url, const std::string& detail) {
    fnd::Value info = fnd::Value::dictionary();
    info.set("NSLocalizedDescription", describe(code));
    info.set("NSErrorFailingURLStringKey", url);
    if (!detail.empty()) info.set("NSDebugDescription", detail);
    return fnd::makeError(kURLErrorDomain, code, describe(code), info);
}

void setOfflineForTesting(bool offline) { gOffline = offline; }

// The order decides which error wins: while offline even a malformed URL gives -1009, since
// parsing comes later. After that an ftp URL gives -1002 and plain http to a host other than
// loopback gives -1022.
fnd::ErrorRef transportRefusal(const std::string& url) {
    if (gOffline) return makeURLError(kURLErrorNotConnectedToInternet, url);
    UrlParts parts = UrlParts::parse(url);
    if (!parts.valid) return makeURLError(kURLErrorBadURL, url);
    // Comparing with lower-case literals is enough here because UrlParts::parse has already
    // lower-cased the scheme.
    if (parts.scheme == "https") return nullptr;
    if (parts.scheme != "http") return makeURLError(kURLErrorUnsupportedURL, url);
    if (parts.isLoopbackHost()) return nullptr;
    return makeURLError(kURLErrorAppTransportSecurityRequiresSecureConnection, url,
                        "plain http is allowed only to loopback hosts; use https for " + parts.host);
}

}  // namespace net
