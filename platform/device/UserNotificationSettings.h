// Notification settings the application registers: the types it may use (badge, sound, alert)
// and the categories of action buttons a notification can show.
#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace dev {

// Bit set of notification types.
enum UserNotificationType : unsigned long {
    kUserNotificationTypeNone = 0,
    kUserNotificationTypeBadge = 1,
    kUserNotificationTypeSound = 2,
    kUserNotificationTypeAlert = 4,
};

enum class UserNotificationActivationMode { Foreground = 0, Background = 1 };
enum class UserNotificationActionContext { Default = 0, Minimal = 1 };

class UserNotificationAction : public fnd::Object {
public:
    std::string identifier;
    std::string title;
    UserNotificationActivationMode activationMode = UserNotificationActivationMode::Background;
    bool destructive = false;
    bool authenticationRequired = false;
};
using UserNotificationActionRef = std::shared_ptr<UserNotificationAction>;

class UserNotificationCategory : public fnd::Object {
public:
    std::string identifier;
    void setActions(std::vector<UserNotificationActionRef> actions, UserNotificationActionContext context);
    // The minimal context, when never set, shows the first two actions of the default one.
    std::vector<UserNotificationActionRef> actionsForContext(UserNotificationActionContext context) const;

private:
    std::vector<UserNotificationActionRef> defaultActions_;
    std::vector<UserNotificationActionRef> minimalActions_;
    bool minimalSet_ = false;
};
using UserNotificationCategoryRef = std::shared_ptr<UserNotificationCategory>;

class UserNotificationSettings : public fnd::Object {
public:
    static std::shared_ptr<UserNotificationSettings> settingsForTypes(unsigned long types,
                                                                      std::vector<UserNotificationCategoryRef> categories);
    unsigned long types = kUserNotificationTypeNone;
    std::vector<UserNotificationCategoryRef> categories;   // no order is promised
    // The category with this identifier, or null.
    UserNotificationCategoryRef category(const std::string& identifier) const;
};
using UserNotificationSettingsRef = std::shared_ptr<UserNotificationSettings>;

}  // namespace dev
