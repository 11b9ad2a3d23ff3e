/*
 * Passes outgoing requests to an optional watcher and counts running transfers in an atomic.
 */
#include "platform/net/SentRequests.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

namespace net {

namespace {

std::mutex watcherMutex;
std::shared_ptr<const std::function<void(const SentRequest&)>> watcher;
std::atomic<std::size_t> inFlight{0};

}  // namespace

void setSentRequestWatcher(std::function<void(const SentRequest&)> next) {
    std::lock_guard lock(watcherMutex);
    watcher = next ? std::make_shared<const std::function<void(const SentRequest&)>>(std::move(next)) : nullptr;
}

std::size_t transfersInFlight() { return inFlight.load(); }

namespace detail {

void reportSent(const SentRequest& request) {
    // Holding a reference lets the watcher run unlocked and outlive its replacement during the
    // call.
    std::shared_ptr<const std::function<void(const SentRequest&)>> current;
    {
        std::lock_guard lock(watcherMutex);
        current = watcher;
    }
    if (current) (*current)(request);
}

void transferStarted() { ++inFlight; }

// Must pair with an earlier transferStarted(): the count is unsigned and would wrap below zero.
void transferEnded() { --inFlight; }

}  // namespace detail

}  // namespace net
