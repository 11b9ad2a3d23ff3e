/*
 * Carries a request from start to a single outcome. A refused URL or a usable cache entry ends the
 * load inside begin(); otherwise the engine's callbacks fill in the response and body while the
 * timer and cancel() compete with them. Whoever first sets decided_ under mutex_ owns the outcome,
 * and later arrivals back off. The outcome then goes through the caller's deliver function, where
 * finishRan_, silenced_ and cancelError_ are checked again, because a cancel can arrive while the
 * task is queued. Handlers, engine calls and timer cancels run with mutex_ released.
 */
#include "platform/net/Load.h"

#include "platform/net/Engine.h"
#include "platform/net/URLCache.h"
#include "platform/net/URLError.h"

namespace net {

namespace {
// A streaming load keeps a copy of its body for the URL cache only up to this size.
constexpr std::size_t kMaxStreamCopy = 1024 * 1024;
}  // namespace

Deliver deliverOnMain() {
    return [](fnd::Task task) { fnd::RunLoop::main().post(std::move(task)); };
}

// The returned function holds the queue, so the queue lives as long as the load that delivers on
// it. A null queue falls back to the main run loop.
Deliver deliverOn(const fnd::QueueRef& queue) {
    if (!queue) return deliverOnMain();
    return [queue](fnd::Task task) { queue->async(std::move(task)); };
}

Deliver deliverOn(const std::shared_ptr<fnd::OperationQueue>& queue) {
    if (!queue) return deliverOnMain();
    return [queue](fnd::Task task) { queue->addOperation(std::move(task)); };
}

Load::Load(const URLRequest& request, Deliver deliver, Handlers handlers)
    : request_(request), deliver_(std::move(deliver)), handlers_(std::move(handlers)) {
    // Without a data handler the whole body is gathered for finish. With one, this starts false
    // and the response callback turns it on for a GET answered with 200.
    keepBody_ = !handlers_.data;
}

std::shared_ptr<Load> Load::start(const URLRequest& request, double timeout, Deliver deliver, Handlers handlers,
                                  Clock clock) {
    // begin() calls shared_from_this(), which needs a shared owner to exist already, so this work
    // can't move into the constructor.
    auto load = std::make_shared<Load>(request, std::move(deliver), std::move(handlers));
    load->begin(timeout, clock);
    return load;
}

bool Load::decide() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (decided_) return false;
    decided_ = true;
    return true;
}

template <class Fn>
Fn Load::streamHandler(Fn Handlers::*which) {
    // Returns a copy, so the caller runs it without mutex_ and a handler may itself call cancel().
    // decided_ is deliberately not tested: chunks queued before the transfer ended must still
    // reach the handler ahead of finish.
    std::lock_guard<std::mutex> lock(mutex_);
    if (finishRan_ || silenced_ || cancelError_) return Fn();
    return handlers_.*which;
}

void Load::postFinish(HTTPURLResponseRef response, fnd::Bytes body, fnd::ErrorRef error) {
    auto self = shared_from_this();
    deliver_([self, response = std::move(response), body = std::move(body), error = std::move(error)]() mutable {
        // Declared outside the locked block so that the handlers, and whatever they capture, are
        // destroyed after mutex_ is released, on the silenced path too.
        Handlers h;
        {
            std::lock_guard<std::mutex> lock(self->mutex_);
            if (self->finishRan_) return;
            self->finishRan_ = true;
            h = std::move(self->handlers_);
            self->handlers_ = Handlers();
            if (self->silenced_) return;
            // A cancel that came while this was queued still decides the outcome.
            if (self->cancelError_) error = self->cancelError_;
        }
        if (h.finish) h.finish(std::move(response), std::move(body), std::move(error));
    });
}

void Load::finishDecided(HTTPURLResponseRef response, fnd::Bytes body, fnd::ErrorRef error) {
    fnd::CancelableRef timer;
    std::uint64_t transfer = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        timer = timer_;
        // Without an error the outcome came from a transfer that ended by itself, so there is
        // nothing to abort. 0 also stands for a transfer whose id is not stored yet; begin() deals
        // with that case.
        transfer = error ? transfer_ : 0;
    }
    if (timer) timer->cancel();
    if (transfer) Engine::shared().abort(transfer);
    postFinish(std::move(response), std::move(body), std::move(error));
}

void Load::begin(double timeout, Clock clock) {
    if (auto refused = transportRefusal(request_.url())) {
        // Refused before any connection is tried.
        decide();
        finishDecided(nullptr, {}, refused);
        return;
    }
    if (serveFromCache()) return;
    auto self = shared_from_this();
    if (clock == Clock::main) {
        // The timer holds the load weakly, so a pending time-out does not keep a finished load
        // alive. A timeout of 0 or less becomes the default interval.
        std::weak_ptr<Load> weak = self;
        auto timer = fnd::RunLoop::main().postAfter(timeout > 0 ? timeout : URLRequest::kDefaultTimeoutInterval, [weak] {
            auto load = weak.lock();
            if (!load || !load->decide()) return;
            load->finishDecided(nullptr, {}, makeURLError(kURLErrorTimedOut, load->request_.url()));
        });
        std::lock_guard<std::mutex> lock(mutex_);
        timer_ = std::move(timer);
    }

    Engine::Callbacks cb;
    const bool streaming = static_cast<bool>(handlers_.data);
    // The callbacks hold the load strongly, which keeps it alive during the transfer even when the
    // caller drops the pointer that start() returned.
    cb.response = [self, streaming](HTTPURLResponseRef response) {
        {
            std::lock_guard<std::mutex> lock(self->mutex_);
            if (self->decided_) return;
            self->response_ = response;
            if (streaming) self->keepBody_ = self->request_.HTTPMethod() == "GET" && response->statusCode() == 200;
        }
        if (!streaming) return;
        self->deliver_([self, response] {
            if (auto fn = self->streamHandler(&Handlers::response)) fn(response);
        });
    };
    cb.data = [self, streaming](const char* bytes, std::size_t n) {
        {
            std::lock_guard<std::mutex> lock(self->mutex_);
            if (self->decided_) return;
            if (self->keepBody_) {
                // For example, with 1,000,000 bytes held, a chunk of 100,000 would make 1,100,000,
                // above the limit of 1,048,576. The copy is dropped and keepBody_ stays false, so
                // later chunks are not appended and done does not store a partial body. The chunk
                // itself still goes to the handler.
                if (streaming && self->body_.size() + n > kMaxStreamCopy) {
                    self->keepBody_ = false;
                    self->body_ = fnd::Bytes();
                } else {
                    self->body_.insert(self->body_.end(), bytes, bytes + n);
                }
            }
        }
        if (!streaming) return;
        // The chunk is copied because the task may run after this callback has returned.
        self->deliver_([self, chunk = fnd::Bytes(bytes, bytes + n)]() mutable {
            if (auto fn = self->streamHandler(&Handlers::data)) fn(std::move(chunk));
        });
    };
    cb.done = [self](fnd::ErrorRef error) {
        HTTPURLResponseRef response;
        fnd::Bytes body;
        bool keep;
        {
            std::lock_guard<std::mutex> lock(self->mutex_);
            if (self->decided_) return;
            self->decided_ = true;
            response = self->response_;
            body = std::move(self->body_);
            keep = self->keepBody_;
        }
        // Stored before finish is queued, so a request made from the finish handler can already
        // find the answer. keep is false for a streamed body that was too large or not eligible.
        if (!error && keep) URLCache::shared()->storeCachedResponse(self->request_, response, body);
        self->finishDecided(response, std::move(body), std::move(error));
    };
    Engine::TransferId id = Engine::shared().add(request_, std::move(cb));
    bool abortNow;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        transfer_ = id;
        // A cancel or time-out that ran before this block saw transfer_ as 0 and could not abort.
        // Storing the id and reading decided_ under one lock means either that side sees the id or
        // this side sees the decision.
        abortNow = decided_;
    }
    // Cancelled or timed out before the transfer had its id.
    if (abortNow) Engine::shared().abort(id);
}

// Returns true when the load is over, with finish already handed to deliver, and false when
// begin() must go to the network. A miss under returnCacheDataDontLoad counts as over: it ends
// with an error.
bool Load::serveFromCache() {
    if (request_.HTTPMethod() != "GET") return false;
    const auto policy = request_.cachePolicy();
    if (policy == URLRequestCachePolicy::reloadIgnoringLocalCacheData ||
        policy == URLRequestCachePolicy::reloadIgnoringLocalAndRemoteCacheData)
        return false;
    auto entry = URLCache::shared()->cachedResponseForRequest(request_);
    const bool anyAge = policy == URLRequestCachePolicy::returnCacheDataElseLoad ||
                        policy == URLRequestCachePolicy::returnCacheDataDontLoad;
    if (!entry || (!anyAge && !URLCache::isFresh(*entry, fnd::Clock::now()))) {
        if (policy != URLRequestCachePolicy::returnCacheDataDontLoad) return false;
        decide();
        finishDecided(nullptr, {}, makeURLError(kURLErrorResourceUnavailable, request_.url()));
        return true;
    }
    decide();
    if (handlers_.data) {
        auto self = shared_from_this();
        // Response and body go out in one task, but the handler is fetched anew for the second
        // call, so a cancel made inside the response handler holds back the data. An empty body
        // makes no data call.
        deliver_([self, entry] {
            if (auto fn = self->streamHandler(&Handlers::response)) fn(entry->response);
            if (entry->data.empty()) return;
            if (auto fn = self->streamHandler(&Handlers::data)) fn(entry->data);
        });
    }
    postFinish(entry->response, entry->data, nullptr);
    return true;
}

void Load::cancel(fnd::ErrorRef error) {
    // Receives the handlers on a silent cancel, so they are destroyed after the lock is gone;
    // their captures may run destructors that call back into this load.
    Handlers dropped;
    bool decideNow = false;
    fnd::CancelableRef timer;
    std::uint64_t transfer = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (finishRan_ || silenced_) return;
        if (!error) {
            silenced_ = true;
            dropped = std::move(handlers_);
            handlers_ = Handlers();
        } else if (!cancelError_) {
            // The first cancel error is kept; a later one does not replace it.
            cancelError_ = error;
        }
        // If the outcome was already decided, a finish is queued or about to be, and it picks up
        // cancelError_ when it runs. Posting another is needed only when this call made the
        // decision.
        decideNow = !decided_;
        decided_ = true;
        timer = timer_;
        transfer = transfer_;
    }
    if (timer) timer->cancel();
    if (transfer) Engine::shared().abort(transfer);
    if (decideNow && error) postFinish(nullptr, {}, error);
}

}  // namespace net
