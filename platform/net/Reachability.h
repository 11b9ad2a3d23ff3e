// Network reachability of the simulated phone.
//
// The phone's network state is one process-wide value (Wi-Fi unless a test sets another).
// A reachability object with its notifier started posts kReachabilityChangedNotification on the
// default centre, on the main thread, with itself as the object, each time the state changes in a
// way it reports. Create and use the objects on the main thread; setStatusForTesting is safe from
// any thread.
#pragma once

#include "platform/foundation/Value.h"

#include <memory>

namespace net {

extern const char* const kReachabilityChangedNotification;   // "kNetworkReachabilityChangedNotification"

enum class NetworkStatus { notReachable, reachableViaWiFi, reachableViaWWAN };

class Reachability : public fnd::Object {
public:
    // Watches the internet connection through any interface.
    static std::shared_ptr<Reachability> reachabilityForInternetConnection();
    // Watches the local Wi-Fi only: a cellular-only phone reads as not reachable.
    static std::shared_ptr<Reachability> reachabilityForLocalWiFi();

    NetworkStatus currentReachabilityStatus() const;
    bool startNotifier();
    void stopNotifier();

    // Sets the phone's network state; started notifiers whose status changes post the notification.
    static void setStatusForTesting(NetworkStatus status);
    static NetworkStatus statusForTesting();

    explicit Reachability(bool localWiFi) : localWiFi_(localWiFi) {}

private:
    NetworkStatus statusFor(NetworkStatus network) const;
    bool localWiFi_;
    bool notifying_ = false;
};

}  // namespace net
