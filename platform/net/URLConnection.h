// URL connections: an asynchronous send with one completion, a synchronous send for worker
// threads, and a streaming connection that reports to a delegate.
//
// Streaming: the delegate's callbacks run on the main queue, in the order response, data chunks
// (in order), then either didFinishLoading or didFailWithError, once. After cancel() none runs.
// The connection holds its delegate until it has finished, failed or been cancelled.
// Create, start and cancel a streaming connection on the main thread.
#pragma once

#include "platform/net/HTTPURLResponse.h"
#include "platform/net/URLRequest.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <mutex>

namespace net {

class Load;
class URLConnection;

class URLConnectionDelegate {
public:
    virtual ~URLConnectionDelegate() = default;
    virtual void connectionDidReceiveResponse(URLConnection&, const HTTPURLResponseRef&) {}
    virtual void connectionDidReceiveData(URLConnection&, const fnd::Bytes&) {}
    virtual void connectionDidFailWithError(URLConnection&, const fnd::ErrorRef&) {}
    virtual void connectionDidFinishLoading(URLConnection&) {}
};

class URLConnection : public fnd::Object {
public:
    using Completion = std::function<void(HTTPURLResponseRef response, fnd::Bytes data, fnd::ErrorRef error)>;

    // Sends the request and runs the completion on `queue` (the main queue when null) with the
    // answer whatever its status, or with the error (data then empty). Safe from any thread.
    static void sendAsynchronousRequest(const URLRequest& request, std::shared_ptr<fnd::OperationQueue> queue,
                                        Completion completion);

    // Sends the request and waits for the answer; for worker threads only: it never needs the
    // main run loop. The time-out is the request's interval in real time, and also on the clock
    // when the main loop runs (advancing the manual clock ends the wait).
    static fnd::Bytes sendSynchronousRequest(const URLRequest& request, HTTPURLResponseRef* response,
                                             fnd::ErrorRef* error);

    // A streaming connection; started at once unless `startImmediately` is false.
    static std::shared_ptr<URLConnection> connectionWithRequest(const URLRequest& request,
                                                                std::shared_ptr<URLConnectionDelegate> delegate,
                                                                bool startImmediately = true);
    URLConnection(const URLRequest& request, std::shared_ptr<URLConnectionDelegate> delegate);

    void start();
    void cancel();
    const URLRequest& originalRequest() const { return request_; }

private:
    URLRequest request_;
    std::shared_ptr<URLConnectionDelegate> delegate_;   // until start(); then the load holds it
    std::weak_ptr<Load> load_;
    bool started_ = false;
};

}  // namespace net
