// A local notification: shown by the system at its fire date, or at once.
#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace dev {

// The sound name that plays the system's default notification sound.
extern const char* const kLocalNotificationDefaultSoundName;

class LocalNotification : public fnd::Object {
public:
    std::optional<double> fireDate;   // clock seconds since 1970; absent: at once
    std::string alertBody;
    std::string alertAction;
    std::string soundName;
    fnd::Value userInfo;              // a dictionary, or absent
    std::string category;
};
using LocalNotificationRef = std::shared_ptr<LocalNotification>;

}  // namespace dev
