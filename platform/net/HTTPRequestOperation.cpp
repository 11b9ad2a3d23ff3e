/*
 * Runs one HTTP request as an operation. start() hands the request to a Load, whose finish handler
 * calls complete() on the main queue, where the outcome is settled and a handler is called.
 * cancel() may come from another thread, so mutex_ guards the started flag, the link to the load
 * and the taking of the handlers. An operation made from a ready answer goes through complete() as
 * well, so its status is judged by the same rules.
 */
#include "platform/net/HTTPRequestOperation.h"

#include "platform/net/Load.h"
#include "platform/net/URLError.h"

namespace net {

HTTPRequestOperation::Ref HTTPRequestOperation::withRequest(const URLRequest& request, Success success, Failure failure) {
    return std::make_shared<HTTPRequestOperation>(request, std::move(success), std::move(failure));
}

HTTPRequestOperation::Ref HTTPRequestOperation::finishedWithResponse(const URLRequest& request,
                                                                    HTTPURLResponseRef response, fnd::Bytes data) {
    auto operation = std::make_shared<HTTPRequestOperation>(request, nullptr, nullptr);
    {
        std::lock_guard<std::mutex> lock(operation->mutex_);
        // Marked as started so that a later start() can't send the request.
        operation->started_ = true;
    }
    operation->complete(std::move(response), std::move(data), nullptr);
    return operation;
}

HTTPRequestOperation::HTTPRequestOperation(const URLRequest& request, Success success, Failure failure)
    : request_(request), success_(std::move(success)), failure_(std::move(failure)) {}

void HTTPRequestOperation::start() {
    // The finish handler holds this reference, so the operation outlives a caller that lets go of
    // it while the load is running.
    auto self = std::static_pointer_cast<HTTPRequestOperation>(shared_from_this());
    if (isFinished()) {
        fnd::Operation::start();   // lets a queue that starts a finished operation free its slot
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A second start() while the first is in flight returns here, so the request goes out
        // once.
        if (started_) return;
        started_ = true;
    }
    if (isCancelled()) {
        // Cancelled before it started: it finishes at once and fails on the main queue.
        markFinished();
        // Posted rather than called, so the failure handler does not run inside start().
        fnd::RunLoop::main().post([self] { self->complete(nullptr, {}, makeURLError(kURLErrorCancelled, self->request_.url())); });
        return;
    }
    setExecuting(true);
    Load::Handlers h;
    h.finish = [self](HTTPURLResponseRef response, fnd::Bytes body, fnd::ErrorRef error) {
        self->complete(std::move(response), std::move(body), std::move(error));
    };
    auto load = Load::start(request_, request_.timeoutInterval(), deliverOnMain(), std::move(h));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only a weak reference is kept: the load's handler already owns the operation, and a
        // strong one back would form a cycle.
        load_ = load;
    }
    // A cancel from another thread may have come before the load was known.
    if (isCancelled()) load->cancel(makeURLError(kURLErrorCancelled, request_.url()));
}

void HTTPRequestOperation::cancel() {
    if (isFinished()) return;
    // The cancelled flag is set before load_ is read, while start() stores load_ before it reads
    // the flag. Whichever thread comes second sees the other's step, so no cancel is lost between
    // them.
    fnd::Operation::cancel();
    std::shared_ptr<Load> load;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        load = load_.lock();
    }
    if (load) load->cancel(makeURLError(kURLErrorCancelled, request_.url()));
}

void HTTPRequestOperation::complete(HTTPURLResponseRef response, fnd::Bytes data, fnd::ErrorRef error) {
    // Runs on the main thread. Keep the operation alive through its handler and finish.
    auto self = std::static_pointer_cast<HTTPRequestOperation>(shared_from_this());
    // A cancel can arrive when the answer is already on its way; the complete answer is then still
    // reported as cancelled.
    if (!error && isCancelled()) error = makeURLError(kURLErrorCancelled, request_.url());
    // No response and no error counts as status 0, which fails the range test below. A 404 gives
    // "Request failed: not found (404)".
    const long status = response ? response->statusCode() : 0;
    if (!error && (status < 200 || status > 299)) {
        error = makeURLError(kURLErrorBadServerResponse, request_.url(),
                             "Request failed: " + HTTPURLResponse::localizedStringForStatusCode(status) + " (" +
                                 std::to_string(status) + ")");
        error->userInfo.set("statusCode", status);
    }
    response_ = std::move(response);
    data_ = std::move(data);
    error_ = error;
    Success success;
    Failure failure;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The handlers are moved out and cleared, so a second call would find none, and whatever
        // they captured is released when this call ends, even if that is the operation itself.
        success = std::move(success_);
        failure = std::move(failure_);
        success_ = nullptr;
        failure_ = nullptr;
    }
    setExecuting(false);
    markFinished();
    if (!error) {
        if (success) success(self);
    } else if (failure) {
        failure(self, error);
    }
}

std::string HTTPRequestOperation::responseString() const {
    // Without a response there is no type or charset, so the body is read as UTF-8.
    if (!response_) return decodeResponseText(data_, "", "");
    return decodeResponseText(data_, response_->MIMEType(), response_->textEncodingName());
}

}  // namespace net
