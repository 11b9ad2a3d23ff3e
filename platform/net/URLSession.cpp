/*
 * Turns requests into data tasks and each task's load into one completion call. The session merges
 * its configuration into a copy of the request; the task hands that copy to a Load on resume() and
 * keeps only a weak reference to it. The task's state is an atomic, while the completion,
 * response, error and load reference are guarded by its mutex. resume() and cancel() both leave
 * the suspended state by compare-exchange, so just one of them wins. Tasks must be owned by a
 * shared_ptr, because their closures hold one.
 */
#include "platform/net/URLSession.h"

#include "platform/net/Load.h"
#include "platform/net/URLError.h"

namespace net {

namespace {
std::atomic<int> sessionCount{0};

// A session without a delegate queue delivers on a serial queue of its own.
Deliver ownQueue() {
    // The counter is raised before use, so the first queue is named net.session.1 and each later
    // one gets its own number.
    return deliverOn(fnd::DispatchQueue::serial("net.session." + std::to_string(++sessionCount)));
}
}  // namespace

URLSessionDataTask::URLSessionDataTask(unsigned long identifier, URLRequest request, double timeout,
                                       std::function<void(fnd::Task)> deliver, Completion completion)
    : identifier_(identifier), request_(std::move(request)), timeout_(timeout), deliver_(std::move(deliver)),
      completion_(std::move(completion)) {}

void URLSessionDataTask::resume() {
    // The finish handler holds this reference, so the task stays alive while the load keeps its
    // handlers, even when the caller has dropped the task.
    auto self = std::static_pointer_cast<URLSessionDataTask>(shared_from_this());
    URLSessionTaskState expected = URLSessionTaskState::suspended;
    // Fails in every state but suspended, so a second resume(), or one after cancel(), starts no
    // second load.
    if (!state_.compare_exchange_strong(expected, URLSessionTaskState::running)) return;
    Load::Handlers h;
    h.finish = [self](HTTPURLResponseRef response, fnd::Bytes data, fnd::ErrorRef error) {
        Completion completion;
        {
            // The completion is moved out under the lock but called after it is released, so it
            // may call response() or error() without deadlocking on this non-recursive mutex. A
            // moved-from std::function has no guaranteed value, hence the explicit null.
            std::lock_guard<std::mutex> lock(self->mutex_);
            self->response_ = error ? nullptr : response;
            self->error_ = error;
            completion = std::move(self->completion_);
            self->completion_ = nullptr;
        }
        // Set before the completion runs, so the completion sees a completed task and a cancel()
        // made from inside it returns at once.
        self->state_ = URLSessionTaskState::completed;
        if (!completion) return;
        if (error) completion({}, nullptr, error);
        else completion(std::move(data), std::move(response), nullptr);
    };
    auto load = Load::start(request_, timeout_, deliver_, std::move(h));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        load_ = load;
    }
    // A cancel() that came before load_ was stored found no load to stop and only changed the
    // state. Looking at the state after storing load_ passes that cancellation on.
    if (state_ == URLSessionTaskState::canceling) load->cancel(makeURLError(kURLErrorCancelled, request_.url()));
}

void URLSessionDataTask::cancel() {
    URLSessionTaskState s = state_;
    if (s == URLSessionTaskState::completed || s == URLSessionTaskState::canceling) return;
    if (s == URLSessionTaskState::suspended) {
        // A task cancelled before it was resumed completes with the cancelled error all the same.
        URLSessionTaskState expected = URLSessionTaskState::suspended;
        if (!state_.compare_exchange_strong(expected, URLSessionTaskState::canceling)) {
            // Another thread resumed or cancelled the task in between; calling again reads the new
            // state and takes the matching branch.
            cancel();
            return;
        }
        auto self = std::static_pointer_cast<URLSessionDataTask>(shared_from_this());
        // No load exists for a task that was never resumed, so the task itself posts the
        // completion through the session's deliver function.
        deliver_([self] {
            Completion completion;
            fnd::ErrorRef error = makeURLError(kURLErrorCancelled, self->request_.url());
            {
                std::lock_guard<std::mutex> lock(self->mutex_);
                self->error_ = error;
                completion = std::move(self->completion_);
                self->completion_ = nullptr;
            }
            self->state_ = URLSessionTaskState::completed;
            if (completion) completion({}, nullptr, error);
        });
        return;
    }
    state_ = URLSessionTaskState::canceling;
    std::shared_ptr<Load> load;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The strong reference keeps the load alive for the cancel call, which is made after the
        // lock is released.
        load = load_.lock();
    }
    if (load) load->cancel(makeURLError(kURLErrorCancelled, request_.url()));
}

HTTPURLResponseRef URLSessionDataTask::response() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return response_;
}

fnd::ErrorRef URLSessionDataTask::error() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

URLSession::URLSession(URLSessionConfiguration configuration, std::function<void(fnd::Task)> deliver)
    : configuration_(std::move(configuration)), deliver_(std::move(deliver)) {}

std::shared_ptr<URLSession> URLSession::sharedSession() {
    // The pointer is allocated once and never deleted, so the shared session stays usable while
    // other static objects are destroyed at exit.
    static auto* session = new std::shared_ptr<URLSession>(
        std::make_shared<URLSession>(URLSessionConfiguration::defaultSessionConfiguration(), ownQueue()));
    return *session;
}

std::shared_ptr<URLSession> URLSession::sessionWithConfiguration(const URLSessionConfiguration& configuration) {
    return std::make_shared<URLSession>(configuration, ownQueue());
}

std::shared_ptr<URLSession> URLSession::sessionWithConfiguration(const URLSessionConfiguration& configuration,
                                                                 std::shared_ptr<fnd::OperationQueue> delegateQueue) {
    return std::make_shared<URLSession>(configuration, delegateQueue ? deliverOn(delegateQueue) : ownQueue());
}

std::shared_ptr<URLSession> URLSession::sessionWithConfiguration(const URLSessionConfiguration& configuration,
                                                                 fnd::QueueRef delegateQueue) {
    return std::make_shared<URLSession>(configuration, delegateQueue ? deliverOn(delegateQueue) : ownQueue());
}

URLSessionDataTaskRef URLSession::dataTaskWithRequest(const URLRequest& request, URLSessionDataTask::Completion completion) {
    // Works on a copy, so the caller's request stays as it was. A field already in the request
    // wins over the configuration's field of the same name.
    URLRequest sent = request;
    for (const auto& [name, value] : configuration_.HTTPAdditionalHeaders.fields())
        if (!sent.allHTTPHeaderFields().contains(name)) sent.setValue(value, name);
    // The configuration can only switch cookies off; a request that refused them keeps its
    // refusal.
    if (!configuration_.HTTPShouldSetCookies) sent.setHTTPShouldHandleCookies(false);
    // Asks whether a time-out was set, not what it is: with 30 in the configuration, an untouched
    // request gets 30, while one explicitly set to 60 keeps 60.
    const double timeout = request.hasExplicitTimeout() ? request.timeoutInterval() : configuration_.timeoutIntervalForRequest;
    return std::make_shared<URLSessionDataTask>(nextIdentifier_++, std::move(sent), timeout, deliver_, std::move(completion));
}

URLSessionDataTaskRef URLSession::dataTaskWithURL(const std::string& url, URLSessionDataTask::Completion completion) {
    // The configuration's cache policy is applied only here; a request passed to
    // dataTaskWithRequest keeps its own.
    URLRequest request(url, configuration_.requestCachePolicy);
    return dataTaskWithRequest(request, std::move(completion));
}

}  // namespace net
