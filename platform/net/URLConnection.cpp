/*
 * Offers three ways to run a Load: with a completion on a queue, blocking the calling thread, or
 * reporting to a delegate on the main run loop. Each builds a set of handlers and passes it to
 * Load::start, which does the caching, time-out and transfer. The delegate form supplies a data
 * handler and so streams; the other two receive the whole body in finish.
 */
#include "platform/net/URLConnection.h"

#include "platform/net/Load.h"
#include "platform/net/URLError.h"

#include <cassert>
#include <condition_variable>
#include <optional>

namespace net {

void URLConnection::sendAsynchronousRequest(const URLRequest& request, std::shared_ptr<fnd::OperationQueue> queue,
                                            Completion completion) {
    Load::Handlers h;
    h.finish = [completion = std::move(completion)](HTTPURLResponseRef response, fnd::Bytes data, fnd::ErrorRef error) {
        if (!completion) return;
        // On an error the completion gets no response or data, even if part of the answer had
        // arrived.
        if (error) completion(nullptr, {}, error);
        else completion(std::move(response), std::move(data), nullptr);
    };
    Load::start(request, request.timeoutInterval(), deliverOn(queue), std::move(h));
}

fnd::Bytes URLConnection::sendSynchronousRequest(const URLRequest& request, HTTPURLResponseRef* response,
                                                 fnd::ErrorRef* error) {
    assert(!fnd::RunLoop::isMainThread() && "a synchronous request blocks the main loop; send it from a worker");
    struct Outcome {
        std::mutex mutex;
        std::condition_variable ready;
        bool done = false;
        HTTPURLResponseRef response;
        fnd::Bytes data;
        fnd::ErrorRef error;
    };
    // Shared with the handler because this function can return as soon as done is seen, while the
    // deciding thread is still releasing the mutex inside it.
    auto outcome = std::make_shared<Outcome>();
    Load::Handlers h;
    h.finish = [outcome](HTTPURLResponseRef r, fnd::Bytes d, fnd::ErrorRef e) {
        std::lock_guard<std::mutex> lock(outcome->mutex);
        outcome->response = std::move(r);
        outcome->data = std::move(d);
        outcome->error = std::move(e);
        outcome->done = true;
        outcome->ready.notify_all();
    };
    // The outcome is handed over on whichever thread decides it (network, main or this one),
    // so nothing waits for a queue that this thread might be blocking.
    Deliver inline_ = [](fnd::Task task) { task(); };
    // Settled here because the wait below uses the same value; an interval of 0 would make it
    // expire at once.
    const double timeout = request.timeoutInterval() > 0 ? request.timeoutInterval() : URLRequest::kDefaultTimeoutInterval;
    auto load = Load::start(request, timeout, inline_, std::move(h), Load::Clock::main);
    // Taken after start(), since a cache hit or refusal runs finish inside that call on this
    // thread and locks the same mutex. done is then already true and the wait returns at once.
    std::unique_lock<std::mutex> lock(outcome->mutex);
    if (!outcome->ready.wait_for(lock, std::chrono::duration<double>(timeout), [&] { return outcome->done; })) {
        // cancel() may run finish right here, and finish locks this mutex, so it must be free. If
        // another thread decided first, cancel() posts nothing, and the second wait lasts until
        // that thread's finish has set done.
        lock.unlock();
        load->cancel(makeURLError(kURLErrorTimedOut, request.url()));
        lock.lock();
        outcome->ready.wait(lock, [&] { return outcome->done; });
    }
    if (response) *response = outcome->error ? nullptr : outcome->response;
    if (error) *error = outcome->error;
    return outcome->error ? fnd::Bytes() : std::move(outcome->data);
}

std::shared_ptr<URLConnection> URLConnection::connectionWithRequest(const URLRequest& request,
                                                                    std::shared_ptr<URLConnectionDelegate> delegate,
                                                                    bool startImmediately) {
    auto connection = std::make_shared<URLConnection>(request, std::move(delegate));
    if (startImmediately) connection->start();
    return connection;
}

URLConnection::URLConnection(const URLRequest& request, std::shared_ptr<URLConnectionDelegate> delegate)
    : request_(request), delegate_(std::move(delegate)) {}

void URLConnection::start() {
    // A connection starts at most once. cancel() clears delegate_, so one cancelled before its
    // start does nothing here.
    if (started_ || !delegate_) return;
    started_ = true;
    // Requires the connection to be owned by a shared_ptr. The handlers capture it, so it lives
    // until the load drops them.
    auto self = std::static_pointer_cast<URLConnection>(shared_from_this());
    // From here the load holds the delegate, so a delegate that holds its connection makes no
    // cycle that outlives the load.
    auto delegate = std::move(delegate_);
    delegate_ = nullptr;
    // One slot shared by the three handlers, so emptying it in finish releases the delegate for
    // all of them.
    auto held = std::make_shared<std::shared_ptr<URLConnectionDelegate>>(std::move(delegate));
    Load::Handlers h;
    h.response = [self, held](HTTPURLResponseRef response) {
        // The local copy keeps the delegate alive for the whole call.
        if (auto d = *held) d->connectionDidReceiveResponse(*self, response);
    };
    h.data = [self, held](fnd::Bytes chunk) {
        if (auto d = *held) d->connectionDidReceiveData(*self, chunk);
    };
    h.finish = [self, held](HTTPURLResponseRef, fnd::Bytes, fnd::ErrorRef error) {
        auto d = std::move(*held);
        *held = nullptr;
        if (!d) return;
        if (error) d->connectionDidFailWithError(*self, error);
        else d->connectionDidFinishLoading(*self);
    };
    load_ = Load::start(request_, request_.timeoutInterval(), deliverOnMain(), std::move(h));
}

void URLConnection::cancel() {
    // A null error makes the cancel silent: the delegate hears nothing more, and the load drops
    // the handlers that hold it and this connection.
    if (auto load = load_.lock()) load->cancel(nullptr);
    delegate_ = nullptr;
}

}  // namespace net
