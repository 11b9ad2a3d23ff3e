// Search requests: plain GETs of the URLs the search screen fills from the store's templates.
#include "services/InStoreGlobals.h"
#include "services/WebServiceManager.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/net/URLConnection.h"

#include <cctype>
#include <string_view>

namespace {

constexpr double kSearchTimeOut = 10.0;

bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Makes a filled template a URL without escaping anything twice: escapes already in the text (the
// search term comes escaped as a query value) stay as they are, and every character a URL cannot
// hold, non-ASCII ones included, becomes %XX of its UTF-8 bytes. The URL's structure ("?", "&",
// "=", "/", ":") is kept.
std::string escapeSearchURL(std::string_view text) {
    static constexpr std::string_view kKept = "!$&'()*+,-./:;=?@_~#[]";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool isEscape = c == '%' && i + 2 < text.size() && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2]);
        if (std::isalnum(static_cast<unsigned char>(c)) || kKept.find(c) != std::string_view::npos || isEscape) {
            out += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

// The session goes with a search only when the URL's last query value reads as true.
bool asksForSessionCookie(const std::string& url) {
    std::vector<std::string> pieces = fnd::text::split(url, "&");
    std::vector<std::string> sides = fnd::text::split(pieces.back(), "=");
    return fnd::text::boolValue(sides.back());
}

}  // namespace

void WebServiceManager::searchSuggestion(const std::string& url) {
    search(url, "NOTIFICATION_SEARCH_SUGGESTION_SUCCESS", "NOTIFICATION_SEARCH_SUGGESTION_FAIL");
}

void WebServiceManager::searchSuggestionDetail(const std::string& url) {
    search(url, "NOTIFICATION_SEARCH_DETAIL_SUCCESS", "NOTIFICATION_SEARCH_DETAIL_FAIL");
}

void WebServiceManager::search(const std::string& url, const char* success, const char* failure) {
    if (!requestSearch) {
        requestSearch.emplace(std::string(), net::URLRequestCachePolicy::reloadIgnoringLocalAndRemoteCacheData,
                              kSearchTimeOut);
        requestSearch->setValue("application/json", "Accept");
        requestSearch->setValue("application/x-www-form-urlencoded;charset=UTF-8", "Content-type");
    }
    if (asksForSessionCookie(url)) requestSearch->setValue(gInStoreSessionCookie.get(), "Cookie");
    else requestSearch->removeValue("Cookie");
    requestSearch->setURL(escapeSearchURL(url));
    requestSearch->setHTTPMethod("GET");

    fnd::Value userInfo = fnd::Value::dictionary({{kRequestURLKey, url}});
    net::URLConnection::sendAsynchronousRequest(
        *requestSearch, nullptr,
        [success = std::string(success), failure = std::string(failure), userInfo](
            net::HTTPURLResponseRef response, fnd::Bytes data, fnd::ErrorRef error) {
            searchReplyReceived(response, data, error, success, failure, userInfo);
        });
}

void WebServiceManager::searchReplyReceived(const net::HTTPURLResponseRef& response, const fnd::Bytes& data,
                                            const fnd::ErrorRef& error, const std::string& success,
                                            const std::string& failure, const fnd::Value& userInfo) {
    auto& center = fnd::NotificationCenter::defaultCenter();
    // An error status is a failure even when its body is JSON.
    const bool answered = !error && !data.empty() && response && response->statusCode() >= 200 &&
                          response->statusCode() <= 299;
    fnd::Value result = answered ? getJSONOutputForData(data) : fnd::Value();
    if (result.isAbsent()) center.post(failure, {}, userInfo);
    else center.post(success, result, userInfo);
}
