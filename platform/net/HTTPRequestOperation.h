// The HTTP client's request operation: one request, a success and a failure handler.
//
// start() sends the request (the operation keeps its own copy of it) and the operation stays
// executing until the transfer ends, so an operation queue counts it while it is in flight.
// Exactly one handler runs, exactly once, on the main queue: success for an HTTP status of
// 200-299 whatever the content type; failure for a transport error, the time-out (code -1001),
// another status (code -1011, the answer still readable) and cancellation (code -999). After
// cancel() the success handler never runs. The operation is finished before its handler runs.
// Create, start, cancel and read it on the main thread; cancel() is also safe from other threads.
#pragma once

#include "platform/net/HTTPURLResponse.h"
#include "platform/net/URLRequest.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace net {

class Load;

class HTTPRequestOperation : public fnd::Operation {
public:
    using Ref = std::shared_ptr<HTTPRequestOperation>;
    using Success = std::function<void(const Ref& operation)>;
    using Failure = std::function<void(const Ref& operation, const fnd::ErrorRef& error)>;

    static Ref withRequest(const URLRequest& request, Success success, Failure failure);
    // An operation that has already finished with this answer, as if it had been loaded: status
    // and error as a load would give them, no handler. For reading an answer that did not come
    // over the network (fuzzing the reply parsers).
    static Ref finishedWithResponse(const URLRequest& request, HTTPURLResponseRef response, fnd::Bytes data);
    HTTPRequestOperation(const URLRequest& request, Success success, Failure failure);

    void start() override;
    void cancel() override;

    const URLRequest& request() const { return request_; }
    // Readable once a handler runs.
    HTTPURLResponseRef response() const { return response_; }
    const fnd::Bytes& responseData() const { return data_; }
    // The body decoded by the answer's charset (see decodeResponseText).
    std::string responseString() const;
    fnd::ErrorRef error() const { return error_; }

private:
    void complete(HTTPURLResponseRef response, fnd::Bytes data, fnd::ErrorRef error);

    URLRequest request_;
    std::mutex mutex_;
    Success success_;
    Failure failure_;
    std::weak_ptr<Load> load_;
    HTTPURLResponseRef response_;
    fnd::Bytes data_;
    fnd::ErrorRef error_;
    bool started_ = false;
};

}  // namespace net
