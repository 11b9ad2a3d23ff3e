// A URL request: a plain value, copied wherever it is kept, so changing one copy never touches a
// request already handed to a load.
#pragma once

#include "platform/net/HeaderFields.h"

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace net {

enum class URLRequestCachePolicy {
    useProtocolCachePolicy,                 // a fresh cached GET answer serves, else the network
    reloadIgnoringLocalCacheData,           // always the network
    reloadIgnoringLocalAndRemoteCacheData,  // always the network
    returnCacheDataElseLoad,                // any cached answer, however old, else the network
    returnCacheDataDontLoad,                // a cached answer or the "resource unavailable" error
    reloadRevalidatingCacheData,            // treated as the protocol's policy
};

class URLRequest {
public:
    static constexpr double kDefaultTimeoutInterval = 60.0;

    URLRequest() = default;
    explicit URLRequest(std::string url,
                        URLRequestCachePolicy policy = URLRequestCachePolicy::useProtocolCachePolicy,
                        std::optional<double> timeoutInterval = std::nullopt)
        : url_(std::move(url)), cachePolicy_(policy), timeout_(timeoutInterval) {}

    const std::string& url() const { return url_; }
    void setURL(std::string url) { url_ = std::move(url); }

    // "GET" unless set; names are kept as given.
    const std::string& HTTPMethod() const { return method_; }
    void setHTTPMethod(std::string method) { method_ = std::move(method); }

    // Header fields in the order first set; a name set again (in any case) keeps its place and
    // takes the new value. Refused fields (CR, LF or NUL in the value, a name that is not a
    // token) are not set and the call answers false.
    bool setValue(std::string_view value, std::string_view field) { return headers_.set(field, value); }
    bool addValue(std::string_view value, std::string_view field) { return headers_.add(field, value); }
    void removeValue(std::string_view field) { headers_.remove(field); }
    std::string valueForHTTPHeaderField(std::string_view field) const { return headers_.value(field); }
    const HeaderFields& allHTTPHeaderFields() const { return headers_; }

    const fnd::Bytes& HTTPBody() const { return body_; }
    void setHTTPBody(fnd::Bytes body) { body_ = std::move(body); }
    void setHTTPBody(std::string_view body) { body_.assign(body.begin(), body.end()); }

    // Seconds of the clock before the load fails with the time-out error; 60 unless set.
    double timeoutInterval() const { return timeout_.value_or(kDefaultTimeoutInterval); }
    bool hasExplicitTimeout() const { return timeout_.has_value(); }
    void setTimeoutInterval(double seconds) { timeout_ = seconds; }

    URLRequestCachePolicy cachePolicy() const { return cachePolicy_; }
    void setCachePolicy(URLRequestCachePolicy policy) { cachePolicy_ = policy; }

    // Whether the shared cookie store adds its cookies and keeps the answer's cookies.
    bool HTTPShouldHandleCookies() const { return handleCookies_; }
    void setHTTPShouldHandleCookies(bool on) { handleCookies_ = on; }

    // The page this request loads for; the cookie policy "only from the main document's domain"
    // compares against it. Empty: the request is its own main document.
    const std::string& mainDocumentURL() const { return mainDocumentURL_; }
    void setMainDocumentURL(std::string url) { mainDocumentURL_ = std::move(url); }

private:
    std::string url_;
    std::string method_ = "GET";
    HeaderFields headers_;
    fnd::Bytes body_;
    URLRequestCachePolicy cachePolicy_ = URLRequestCachePolicy::useProtocolCachePolicy;
    std::optional<double> timeout_;
    bool handleCookies_ = true;
    std::string mainDocumentURL_;
};

}  // namespace net
