// Search answers: any status, content type and body is announced exactly once, as the success
// (with the parsed reply) or as the failure (with no object), each with its user info.
#include "fuzz/FuzzSupport.h"

#include "services/WebServiceManager.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/URLError.h"

#include <array>
#include <string>
#include <vector>

namespace {

constexpr const char* kSuccess = "NOTIFICATION_SEARCH_SUGGESTION_SUCCESS";
constexpr const char* kFailure = "NOTIFICATION_SEARCH_SUGGESTION_FAIL";
// 200 and 299 are the ends of the success range, 300 the first status past it.
constexpr std::array<long, 8> kStatuses{200, 201, 204, 299, 300, 304, 404, 500};
// nullptr stands for an answer without a Content-Type line. The type plays no part in the expected
// outcome: JSON sent as text/html must still be a success.
constexpr std::array<const char*, 6> kContentTypes{
    "application/json", "application/json; charset=utf-8", "text/html; charset=utf-8",
    "text/plain; charset=iso-8859-1", "application/octet-stream", nullptr};

std::vector<fnd::Notification> gPosted;
fnd::ObserverTokenRef gObserver;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    // Registered once for the process; registering again for each input would add observers, and
    // one answer would be collected several times.
    gObserver = fnd::NotificationCenter::defaultCenter().addObserver(
        "", [](const fnd::Notification& n) { gPosted.push_back(n); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gPosted.clear();
    fuzz::Input in(data, size);
    const long status = kStatuses[in.choice(kStatuses.size())];
    const char* contentType = kContentTypes[in.choice(kContentTypes.size())];
    const bool failed = in.byte() & 1;
    std::string_view body = in.rest();

    std::vector<std::string> lines;
    if (contentType) lines.push_back(std::string("Content-Type: ") + contentType);
    const std::string url = "https://search.example.com/typeahead?q=case&session=true";
    auto response = std::make_shared<net::HTTPURLResponse>(url, status, lines);
    // The error comes with whatever status and body were drawn, so a 200 with valid JSON must
    // still be announced as a failure when it is set.
    fnd::ErrorRef error = failed ? net::makeURLError(net::kURLErrorNetworkConnectionLost, url) : nullptr;
    const fnd::Value userInfo = fnd::Value::dictionary({{WebServiceManager::kRequestURLKey, url}});
    WebServiceManager::searchReplyReceived(response, fnd::Bytes(body.begin(), body.end()), error, kSuccess,
                                           kFailure, userInfo);

    // Checked right after the call, with no run loop turn between, so the notification has to be
    // posted before the call returns. It also guards front() below, which is undefined on an empty
    // vector.
    fuzz::require(gPosted.size() == 1, "every answer is announced once");
    const fnd::Notification& n = gPosted.front();
    fuzz::require(n.userInfo == userInfo, "the user info names the request");
    const fnd::Value parsed = fnd::json::parse(body);
    // All the conditions must hold: a 204 with body {} is a success, while a 300 with the same
    // body, or a 200 with an empty one, is a failure.
    const bool success = !failed && !body.empty() && status >= 200 && status <= 299 && !parsed.isAbsent();
    fuzz::require(n.name == (success ? kSuccess : kFailure), "the answer picks its notification");
    fuzz::require(success ? n.object == parsed : n.object.isAbsent(), "the object is the parsed reply or none");
    return 0;
}
