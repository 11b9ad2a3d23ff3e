// Errors of the URL loading system: domain "NSURLErrorDomain" with the platform's codes.
//
// Every error carries the failing URL under "NSErrorFailingURLStringKey" in its user info, and
// transport detail (when there is any) under "NSDebugDescription".
#pragma once

#include "platform/foundation/Value.h"

#include <string>

namespace net {

extern const char* const kURLErrorDomain;   // "NSURLErrorDomain"

enum URLErrorCode : long {
    kURLErrorUnknown = -1,
    kURLErrorCancelled = -999,
    kURLErrorBadURL = -1000,
    kURLErrorTimedOut = -1001,
    kURLErrorUnsupportedURL = -1002,
    kURLErrorCannotFindHost = -1003,
    kURLErrorCannotConnectToHost = -1004,
    kURLErrorNetworkConnectionLost = -1005,
    kURLErrorHTTPTooManyRedirects = -1007,
    kURLErrorResourceUnavailable = -1008,
    kURLErrorNotConnectedToInternet = -1009,
    kURLErrorBadServerResponse = -1011,
    kURLErrorAppTransportSecurityRequiresSecureConnection = -1022,
    kURLErrorSecureConnectionFailed = -1200,
    kURLErrorServerCertificateUntrusted = -1202,
};

// An error of the domain with the platform's description for `code`.
fnd::ErrorRef makeURLError(long code, const std::string& url, const std::string& detail = {});

// The refusal of a URL that may not be loaded at all: only http and https are loaded, and plain
// http only to loopback hosts; while the phone is offline, nothing. Null when the URL may be loaded.
fnd::ErrorRef transportRefusal(const std::string& url);

// The simulated phone without any network (the fuzz targets): every load and redirect is refused
// with kURLErrorNotConnectedToInternet before any connection is tried. Off unless set; safe from
// any thread.
void setOfflineForTesting(bool offline);

}  // namespace net
