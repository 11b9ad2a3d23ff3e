// The system-wide notify centre: plain names posted by the system (the screen lock completing,
// for one) with no object and no user info.
//
// Observers run on the main thread, in the order they were added; a post made on the main thread
// reaches them at once. Dropping the token (or removing it) ends the observation.
#pragma once

#include "platform/foundation/NotificationCenter.h"

#include <functional>
#include <string>

namespace dev {

// Posted by the system when the screen lock has completed.
inline constexpr char kSystemNotifyLockComplete[] = "com.apple.springboard.lockcomplete";

class SystemNotify {
public:
    [[nodiscard]] static fnd::ObserverTokenRef observe(const std::string& name,
                                                       std::function<void(const std::string& name)> callback);
    // The system posts a name (tests: the outside world).
    static void post(const std::string& name);
    // The user locks the screen.
    static void lockScreen() { post(kSystemNotifyLockComplete); }
};

}  // namespace dev
