// One load of a request: the transfer, its time-out on the clock, the URL cache, cancellation
// and delivery of the outcome on the caller's chosen queue. Used inside platform/net only.
//
// Delivery: every handler runs through `deliver` (a queue), in the order response, data chunks,
// finish. finish runs exactly once unless the load was cancelled silently, after which nothing
// more runs. A cancel with an error that comes while the finish is already queued still wins: the
// finish then carries that error. Handlers are dropped after the finish (or the silent cancel),
// so what they hold is released.
#pragma once

#include "platform/net/HTTPURLResponse.h"
#include "platform/net/URLRequest.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace net {

using Deliver = std::function<void(fnd::Task)>;
Deliver deliverOnMain();
Deliver deliverOn(const fnd::QueueRef& queue);
Deliver deliverOn(const std::shared_ptr<fnd::OperationQueue>& queue);

class Load : public std::enable_shared_from_this<Load> {
public:
    struct Handlers {
        std::function<void(HTTPURLResponseRef)> response;    // optional: streaming head
        std::function<void(fnd::Bytes)> data;                 // optional: streaming; body then not kept
        std::function<void(HTTPURLResponseRef, fnd::Bytes, fnd::ErrorRef)> finish;
    };
    enum class Clock { main, none };

    // Starts at once. With Clock::main the time-out is a timer on the main run loop's clock;
    // with Clock::none the caller keeps time itself (and calls cancel with the time-out error).
    static std::shared_ptr<Load> start(const URLRequest& request, double timeout, Deliver deliver,
                                       Handlers handlers, Clock clock = Clock::main);

    // Ends the load. With an error, finish gets it (unless finish already ran); without, nothing
    // more is delivered. Safe from any thread, any number of times.
    void cancel(fnd::ErrorRef error);

    Load(const URLRequest& request, Deliver deliver, Handlers handlers);

private:
    void begin(double timeout, Clock clock);
    // Marks the outcome as decided; false when it already was.
    bool decide();
    // After decide(): stops the timer (and the transfer, on an error) and queues the finish.
    void finishDecided(HTTPURLResponseRef response, fnd::Bytes body, fnd::ErrorRef error);
    void postFinish(HTTPURLResponseRef response, fnd::Bytes body, fnd::ErrorRef error);
    // The streaming handler, or none once the load is over or cancelled.
    template <class Fn> Fn streamHandler(Fn Handlers::*which);
    bool serveFromCache();

    URLRequest request_;
    Deliver deliver_;
    std::mutex mutex_;
    Handlers handlers_;
    bool decided_ = false, finishRan_ = false, silenced_ = false;
    fnd::ErrorRef cancelError_;
    std::uint64_t transfer_ = 0;
    fnd::CancelableRef timer_;
    // Filled on the network thread until the outcome is decided.
    HTTPURLResponseRef response_;
    fnd::Bytes body_;
    bool keepBody_ = true;
};

}  // namespace net
