/*
 * Builds the gateway's POST requests from a process-wide root address. Each request takes its own
 * copy of the root under a lock, so a change made meanwhile affects later requests only.
 */
#include "datameter/GatewayRequest.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Url.h"

#include <mutex>

namespace {

std::mutex rootMutex;
// A function-local static is built on first use, so the root is ready even for a call made during
// static initialization. Callers must hold rootMutex.
std::string& root() {
    static std::string value = "https://datameter.myorvane.invalid/";
    return value;
}

}  // namespace

std::string dataMeterGatewayRoot() {
    std::lock_guard<std::mutex> lock(rootMutex);
    return root();
}

void setDataMeterGatewayRoot(std::string value) {
    std::lock_guard<std::mutex> lock(rootMutex);
    root() = std::move(value);
}

std::optional<std::string> dataMeterGatewayURL(std::string_view path) {
    auto escapedRoot = fnd::url::addingPercentEscapes(dataMeterGatewayRoot());
    auto escapedPath = fnd::url::addingPercentEscapes(path);
    if (!escapedRoot || !escapedPath) return std::nullopt;
    auto base = fnd::Url::parse(*escapedRoot);
    if (!base) return std::nullopt;
    auto resolved = fnd::Url::resolve(*escapedPath, *base);
    if (!resolved) return std::nullopt;
    return resolved->absoluteString();
}

std::optional<net::URLRequest> dataMeterGatewayRequest(std::string_view path, const fnd::Value& body,
                                                       double timeoutSeconds, fnd::ErrorRef* bodyError) {
    // Cleared first, so after a failure an empty bodyError means that the address was the cause.
    if (bodyError) bodyError->reset();
    auto url = dataMeterGatewayURL(path);
    if (!url) return std::nullopt;
    fnd::ErrorRef error;
    std::string json = fnd::json::write(body, true, &error);
    if (error) {
        if (bodyError) *bodyError = error;
        return std::nullopt;
    }
    net::URLRequest request(*url);
    request.setHTTPMethod("POST");
    request.setValue("application/json", "Content-Type");
    request.setHTTPBody(json);
    if (timeoutSeconds > 0) request.setTimeoutInterval(timeoutSeconds);
    return request;
}
