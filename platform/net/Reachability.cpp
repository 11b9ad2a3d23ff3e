/*
 * Keeps one process-wide network status and tells started Reachability objects when it changes.
 * startNotifier() puts a weak reference in a shared list; setStatusForTesting() compares what each
 * listed object would report before and after, then posts to the main run loop for those that
 * differ. One file-level mutex guards the status, the list and the notifying_ flags.
 */
#include "platform/net/Reachability.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace net {

const char* const kReachabilityChangedNotification = "kNetworkReachabilityChangedNotification";

namespace {
std::mutex mutex;
NetworkStatus networkStatus = NetworkStatus::reachableViaWiFi;
std::vector<std::weak_ptr<Reachability>>& notifiers() {
    // Allocated once and not destroyed, so the list stays usable while other static objects are
    // torn down at exit.
    static auto* list = new std::vector<std::weak_ptr<Reachability>>();
    return *list;
}
// Compares without taking a reference, so no object can die while the list is locked.
bool sameObject(const std::weak_ptr<Reachability>& w, const Reachability* r) {
    return !w.owner_before(r->weak_from_this()) && !r->weak_from_this().owner_before(w);
}
}  // namespace

std::shared_ptr<Reachability> Reachability::reachabilityForInternetConnection() {
    return std::make_shared<Reachability>(false);
}

std::shared_ptr<Reachability> Reachability::reachabilityForLocalWiFi() {
    return std::make_shared<Reachability>(true);
}

NetworkStatus Reachability::statusFor(NetworkStatus network) const {
    // For a Wi-Fi-only object, cellular reads as notReachable; the other statuses pass through
    // unchanged.
    if (localWiFi_ && network == NetworkStatus::reachableViaWWAN) return NetworkStatus::notReachable;
    return network;
}

NetworkStatus Reachability::currentReachabilityStatus() const {
    std::lock_guard<std::mutex> lock(mutex);
    return statusFor(networkStatus);
}

bool Reachability::startNotifier() {
    std::lock_guard<std::mutex> lock(mutex);
    // A repeated start adds no second entry, which would make one change post twice.
    if (notifying_) return true;
    notifying_ = true;
    auto& list = notifiers();
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }), list.end());
    list.push_back(std::static_pointer_cast<Reachability>(shared_from_this()));
    return true;
}

void Reachability::stopNotifier() {
    std::lock_guard<std::mutex> lock(mutex);
    notifying_ = false;
    auto& list = notifiers();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const auto& w) { return w.expired() || sameObject(w, this); }),
               list.end());
}

void Reachability::setStatusForTesting(NetworkStatus status) {
    std::vector<std::shared_ptr<Reachability>> changed;
    {
        std::lock_guard<std::mutex> lock(mutex);
        NetworkStatus before = networkStatus;
        networkStatus = status;
        // Compares the reported statuses, not the raw ones. Going from reachableViaWWAN to
        // notReachable, an internet object changes, while a Wi-Fi-only object reads notReachable
        // both times and gets no post.
        for (const auto& w : notifiers())
            if (auto r = w.lock(); r && r->statusFor(before) != r->statusFor(status)) changed.push_back(r);
    }
    // As on the phone, the change arrives through the main run loop, not inside this call.
    for (auto& r : changed) {
        // Weak, so a queued post does not keep the object alive. notifying_ is read again when the
        // task runs, so a stopNotifier() in between suppresses the notification.
        std::weak_ptr<Reachability> weak = r;
        fnd::RunLoop::main().post([weak] {
            auto target = weak.lock();
            if (!target) return;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (!target->notifying_) return;
            }
            // Posted after the mutex is released: an observer that asks for
            // currentReachabilityStatus() or calls stopNotifier() locks the same non-recursive
            // mutex.
            fnd::NotificationCenter::defaultCenter().post(kReachabilityChangedNotification, fnd::Value(target));
        });
    }
}

NetworkStatus Reachability::statusForTesting() {
    std::lock_guard<std::mutex> lock(mutex);
    return networkStatus;
}

}  // namespace net
