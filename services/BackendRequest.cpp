/*
 * Builds the POST that carries a command to the in-store server and turns the finished operation
 * back into a JSON value. A caller wraps its command with envelopeBody, passes the bytes to
 * commandRequest with the URL, and later reads the answer through replyOf. The server root and
 * session cookie are read from shared globals at each call, so a change applies to the next
 * request built.
 */
#include "services/BackendRequest.h"

#include "services/InStoreGlobals.h"

#include "platform/net/HTTPURLResponse.h"
#include "platform/net/URLCache.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"

namespace backend {

// The counter is shared by all owners and incremented first, so numbering starts at 1 and two
// clients using the same owner text still get different tokens. It is not synchronized, hence the
// main thread rule.
std::string newRequestToken(const char* owner) {
    static std::uint64_t counter = 0;
    return fnd::format("%s-%llu", owner, static_cast<unsigned long long>(++counter));
}

// Joined without a separator, so the stored root must end in a slash.
std::string commandURL() { return kInStoreServerRoot.get() + "geofencing/instore/doAction/"; }

fnd::Value headerBlock() {
    return fnd::Value::dictionary({{"appid", "KELP_APP"}, {"clientid", "QRL"}, {"user", ""}, {"password", ""}});
}

fnd::Bytes envelopeBody(const fnd::Value& command) {
    std::string text = fnd::json::write(fnd::Value::dictionary({{"request", command}}), true);
    return fnd::Bytes(text.begin(), text.end());
}

net::URLRequest commandRequest(const std::optional<fnd::Bytes>& body, const std::string& url, int timeOut) {
    net::URLCache::shared()->removeAllCachedResponses();
    net::URLRequest request(url, net::URLRequestCachePolicy::useProtocolCachePolicy, timeOut);
    request.setValue("application/json", "Content-type");
    request.setValue("application/json", "Accept");
    request.setHTTPMethod("POST");
    request.setValue("no-cache", "cache-control");
    request.setHTTPShouldHandleCookies(true);
    // Always present, empty while no session is known.
    request.setValue(gInStoreSessionCookie.get(), "Cookie");
    // An empty body is still a body: it sends a length of 0, whereas an absent one sets no length
    // at all.
    if (body) {
        request.setValue(fnd::format("%lu", static_cast<unsigned long>(body->size())), "Content-Length");
        request.setHTTPBody(*body);
    }
    return request;
}

fnd::Value replyOf(const net::HTTPRequestOperation::Ref& operation) {
    if (!operation) return {};
    // A body that does not decode by its charset gives no reply text, so no reply: a damaged
    // answer is a failure, never a success with replacement characters in it.
    auto response = operation->response();
    std::optional<std::string> text =
        net::decodeResponseTextExactly(operation->responseData(), response ? response->MIMEType() : "",
                                       response ? response->textEncodingName() : "");
    if (!text || text->empty()) return {};
    return fnd::json::parse(*text);
}

fnd::Value userInfoWithToken(const fnd::Value& token) {
    // An absent token gives absent user info, not a dictionary with an empty entry.
    if (token.isAbsent()) return {};
    return fnd::Value::dictionary({{kRequestTokenKey, token}});
}

}  // namespace backend
