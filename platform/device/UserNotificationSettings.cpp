/*
 * Plain holders for registered notification types and action categories, with lookups that fall
 * back rather than fail.
 */
#include "platform/device/UserNotificationSettings.h"

#include <algorithm>

namespace dev {

void UserNotificationCategory::setActions(std::vector<UserNotificationActionRef> actions,
                                          UserNotificationActionContext context) {
    if (context == UserNotificationActionContext::Default) {
        defaultActions_ = std::move(actions);
    } else {
        minimalActions_ = std::move(actions);
        // Tells an empty minimal list set on purpose, which shows no actions, from one never set,
        // which falls back to the default actions.
        minimalSet_ = true;
    }
}

std::vector<UserNotificationActionRef> UserNotificationCategory::actionsForContext(UserNotificationActionContext context) const {
    if (context == UserNotificationActionContext::Default) return defaultActions_;
    if (minimalSet_) return minimalActions_;
    // The min keeps the end iterator in range: three default actions give two, one gives one, none
    // gives none.
    return {defaultActions_.begin(), defaultActions_.begin() + std::min<std::size_t>(2, defaultActions_.size())};
}

std::shared_ptr<UserNotificationSettings> UserNotificationSettings::settingsForTypes(
    unsigned long types, std::vector<UserNotificationCategoryRef> categories) {
    auto s = std::make_shared<UserNotificationSettings>();
    s->types = types;
    s->categories = std::move(categories);
    return s;
}

UserNotificationCategoryRef UserNotificationSettings::category(const std::string& identifier) const {
    // Null entries are skipped; if two categories share an identifier, the earlier one is
    // returned.
    for (const auto& c : categories)
        if (c && c->identifier == identifier) return c;
    return nullptr;
}

}  // namespace dev
