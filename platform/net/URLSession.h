// URL sessions and their data tasks.
//
// A task's completion runs on the session's delegate queue: the one given (an operation queue or
// a dispatch queue), or else a serial queue of the session's own, never the caller's thread.
// Exactly one completion per resumed task: with the answer whatever its status, or with the
// error (the time-out -1001 on the clock, cancellation -999). A task's state is completed before
// its completion runs. Sessions and tasks are safe from any thread.
#pragma once

#include "platform/net/HTTPURLResponse.h"
#include "platform/net/URLRequest.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace net {

class Load;

struct URLSessionConfiguration {
    // Used for a request whose own time-out was not set.
    double timeoutIntervalForRequest = 60.0;
    // Added to every request that does not set the same field itself.
    HeaderFields HTTPAdditionalHeaders;
    bool HTTPShouldSetCookies = true;
    URLRequestCachePolicy requestCachePolicy = URLRequestCachePolicy::useProtocolCachePolicy;

    static URLSessionConfiguration defaultSessionConfiguration() { return {}; }
};

enum class URLSessionTaskState { running, suspended, canceling, completed };

class URLSessionDataTask : public fnd::Object {
public:
    using Completion = std::function<void(fnd::Bytes data, HTTPURLResponseRef response, fnd::ErrorRef error)>;

    // Starts a suspended task; later calls do nothing.
    void resume();
    // Ends the task; its completion runs with the cancelled error unless it already finished.
    void cancel();

    URLSessionTaskState state() const { return state_; }
    unsigned long taskIdentifier() const { return identifier_; }
    const URLRequest& originalRequest() const { return request_; }
    // Set once the task has completed.
    HTTPURLResponseRef response() const;
    fnd::ErrorRef error() const;

    URLSessionDataTask(unsigned long identifier, URLRequest request, double timeout, std::function<void(fnd::Task)> deliver,
                       Completion completion);

private:
    unsigned long identifier_;
    URLRequest request_;
    double timeout_;
    std::function<void(fnd::Task)> deliver_;
    std::atomic<URLSessionTaskState> state_{URLSessionTaskState::suspended};
    mutable std::mutex mutex_;
    Completion completion_;
    std::weak_ptr<Load> load_;
    HTTPURLResponseRef response_;
    fnd::ErrorRef error_;
};
using URLSessionDataTaskRef = std::shared_ptr<URLSessionDataTask>;

class URLSession : public fnd::Object {
public:
    static std::shared_ptr<URLSession> sharedSession();
    static std::shared_ptr<URLSession> sessionWithConfiguration(const URLSessionConfiguration& configuration);
    static std::shared_ptr<URLSession> sessionWithConfiguration(const URLSessionConfiguration& configuration,
                                                                std::shared_ptr<fnd::OperationQueue> delegateQueue);
    static std::shared_ptr<URLSession> sessionWithConfiguration(const URLSessionConfiguration& configuration,
                                                                fnd::QueueRef delegateQueue);

    // A suspended task; resume() sends it.
    URLSessionDataTaskRef dataTaskWithRequest(const URLRequest& request, URLSessionDataTask::Completion completion);
    URLSessionDataTaskRef dataTaskWithURL(const std::string& url, URLSessionDataTask::Completion completion);

    const URLSessionConfiguration& configuration() const { return configuration_; }

    URLSession(URLSessionConfiguration configuration, std::function<void(fnd::Task)> deliver);

private:
    URLSessionConfiguration configuration_;
    std::function<void(fnd::Task)> deliver_;
    std::atomic<unsigned long> nextIdentifier_{1};
};

}  // namespace net
