/*
 * Turns the application's callbacks into notifications on the default centre and registers the
 * button categories that a push may name. A callback hands its data to one helper, which posts it
 * with the shared class object as sender. Completion handlers travel in the user info as blocks,
 * so an observer has to take them out and call them. The active flag is the one piece of changing
 * state: life-cycle callbacks write it and the background-fetch callback reads it. Building the
 * categories is separate from this flow and ends in a single registration.
 */
#include "datameter/QRLNotificationManager.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Regex.h"
#include "platform/foundation/Text.h"

#include <memory>
#include <vector>

bool gAppIsActive = false;

const char* const NMApplicationFinishedLaunching = "NMApplicationFinishedLaunching";
const char* const NMApplicationDidEnterBackground = "NMApplicationDidEnterBackground";
const char* const NMApplicationDidBecomeActive = "NMApplicationDidBecomeActive";
const char* const NMApplicationWillTerminate = "NMApplicationWillTerminate";
const char* const NMDeviceTokenRegisterSuccess = "NMDeviceTokenRegisterSuccess";
const char* const NMDeviceTokenRegisterFailure = "NMDeviceTokenRegisterFailure";
const char* const NMRegisteredNotificationSettings = "NMRegisteredNotificationSettings";
const char* const NMRecievedRemoteNotification = "NMRecievedRemoteNotification";
const char* const NMRecievedRemoteNotificationWithBackgroundTask = "NMRecievedRemoteNotificationWithBackgroundTask";
const char* const NMRecievedRemoteNotificationWithChosenAction = "NMRecievedRemoteNotificationWithChosenAction";

namespace {

class ManagerClass : public fnd::Object {
public:
    std::string description() const override { return "QRLNotificationManager"; }
};

void post(const char* name, const fnd::Value& userInfo = {}) {
    fnd::NotificationCenter::defaultCenter().post(name, QRLNotificationManager::classObject(), userInfo);
}

// The titles are button text and also the source of the action and category identifiers. Editing
// one therefore renames its categories, and a push that still names the old identifier no longer
// matches. A further positive title adds six categories: one alone and one with each of the five
// negatives.
const std::vector<std::string> kPositiveTitles = {"OK", "Yes", "Accept", "Change", "Upgrade", "Manage", "Schedule", "Pay Now"};
const std::vector<std::string> kNegativeTitles = {"Decline", "No", "Cancel", "Dismiss", "Ignore"};

// "Pay Now" first becomes "Pay_Now" and then "PAY_NOW".
std::string actionIdentifier(const std::string& title) {
    return fnd::text::uppercase(QRLNotificationManager::replaceSpaceWithUnderscore(title));
}

// Positive actions open the application and are marked destructive; negative ones stay in the
// background. Each category gets actions of its own.
dev::UserNotificationActionRef makeAction(const std::string& title, bool positive) {
    auto action = std::make_shared<dev::UserNotificationAction>();
    action->identifier = actionIdentifier(title);
    action->title = title;
    action->activationMode = positive ? dev::UserNotificationActivationMode::Foreground
                                      : dev::UserNotificationActivationMode::Background;
    action->destructive = positive;
    // Set for negative actions too, so a button that works in the background still asks for an
    // unlocked device.
    action->authenticationRequired = true;
    return action;
}

dev::UserNotificationCategoryRef makeCategory(const std::string& identifier,
                                              std::vector<dev::UserNotificationActionRef> actions) {
    auto category = std::make_shared<dev::UserNotificationCategory>();
    category->identifier = identifier;
    category->setActions(std::move(actions), dev::UserNotificationActionContext::Default);
    return category;
}

}  // namespace

fnd::Value QRLNotificationManager::classObject() {
    // Built once, on the first call, and shared from then on. A new object per call would give
    // each notification a different sender, and an observer registered for this one would not
    // match.
    static const std::shared_ptr<fnd::Object> object = std::make_shared<ManagerClass>();
    return fnd::Value(object);
}

bool QRLNotificationManager::applicationDidFinishLaunchingWithOptions(dev::Application&, const fnd::Value& launchOptions) {
    // The options themselves become the user info, so an observer finds the launch keys at the top
    // level.
    post(NMApplicationFinishedLaunching, launchOptions);
    return true;
}

void QRLNotificationManager::applicationDidEnterBackground(dev::Application&) {
    // The flag changes before the post because observers run inside it and must already see the
    // new state.
    gAppIsActive = false;
    post(NMApplicationDidEnterBackground);
}

void QRLNotificationManager::applicationDidBecomeActive(dev::Application&) {
    gAppIsActive = true;
    post(NMApplicationDidBecomeActive);
}

void QRLNotificationManager::applicationWillTerminate(dev::Application&) { post(NMApplicationWillTerminate); }

void QRLNotificationManager::applicationDidRegisterForRemoteNotificationsWithDeviceToken(dev::Application&,
                                                                                         const fnd::Value& deviceToken) {
    // The printed form of data is "<0a1b2c3d 4e5f>"; without blanks and brackets it is the token.
    static const auto brackets = fnd::Regex::compile("[ <>]");
    std::string token = brackets->replaceAll(deviceToken.description(), "");
    post(NMDeviceTokenRegisterSuccess, fnd::Value::dictionary({{"token", token}}));
}

void QRLNotificationManager::applicationDidFailToRegisterForRemoteNotificationsWithError(dev::Application&,
                                                                                         const fnd::ErrorRef& error) {
    post(NMDeviceTokenRegisterFailure, fnd::Value::dictionary({{"error", fnd::Value(error)}}));
}

void QRLNotificationManager::applicationDidRegisterUserNotificationSettings(
    dev::Application&, const dev::UserNotificationSettingsRef& notificationSettings) {
    post(NMRegisteredNotificationSettings, fnd::Value::dictionary({{"settings", fnd::Value(notificationSettings)}}));
}

void QRLNotificationManager::applicationDidReceiveRemoteNotification(dev::Application&, const fnd::Value& userInfo) {
    post(NMRecievedRemoteNotification, userInfo);
}

void QRLNotificationManager::applicationDidReceiveRemoteNotificationFetchCompletionHandler(
    dev::Application&, const fnd::Value& userInfo, std::function<void(dev::BackgroundFetchResult)> completionHandler) {
    // The push is nested under its own key, which keeps its contents apart from the handler and
    // the identifier beside it. The handler is moved into a shared block, so this function can no
    // longer call it once the dictionary is built.
    fnd::Value info = fnd::Value::dictionary(
        {{"userInfo", userInfo},
         {"completionHandler", fnd::Value(std::make_shared<QRLFetchCompletionBlock>(std::move(completionHandler)))}});
    // The type is checked to be a string before its text is compared, so a push without one is
    // posted without an identifier.
    fnd::Value type = userInfo["aps"]["content"]["type"];
    // A push that arrives while the application is not in front was tapped (or is waking it).
    if (!gAppIsActive && type.isString() && type.str() == "ForegroundPush") info.set("identifier", "TAP");
    post(NMRecievedRemoteNotificationWithBackgroundTask, info);
}

void QRLNotificationManager::applicationHandleActionWithIdentifierForRemoteNotificationCompletionHandler(
    dev::Application&, const std::string& identifier, const fnd::Value& userInfo, std::function<void()> completionHandler) {
    // The block here takes no argument, unlike the fetch one, so an observer must choose the block
    // type by the notification's name.
    post(NMRecievedRemoteNotificationWithChosenAction,
         fnd::Value::dictionary(
             {{"identifier", identifier},
              {"userInfo", userInfo},
              {"completionHandler", fnd::Value(std::make_shared<QRLActionCompletionBlock>(std::move(completionHandler)))}}));
}

// Builds one category per title and one per pair of a positive and a negative title: 8 + 5 + 8 * 5
// = 53. A single title gives a name like "OK_TWOCLICK", a pair one like "PAY_NOW_NO_TWOCLICK".
void QRLNotificationManager::registerPushNotifications() {
    std::vector<dev::UserNotificationCategoryRef> categories;
    for (const auto& title : kPositiveTitles)
        categories.push_back(makeCategory(fnd::format("%@_TWOCLICK", actionIdentifier(title)), {makeAction(title, true)}));
    for (const auto& title : kNegativeTitles)
        categories.push_back(makeCategory(fnd::format("%@_TWOCLICK", actionIdentifier(title)), {makeAction(title, false)}));
    for (const auto& positive : kPositiveTitles) {
        for (const auto& negative : kNegativeTitles) {
            // The identifier puts the positive title first, while the action list puts the
            // negative action first. Pushes depend on the order in the identifier, so the two must
            // not be aligned by changing the name.
            categories.push_back(makeCategory(
                fnd::format("%@_%@_TWOCLICK", actionIdentifier(positive), actionIdentifier(negative)),
                {makeAction(negative, false), makeAction(positive, true)}));
        }
    }
    auto settings = dev::UserNotificationSettings::settingsForTypes(
        dev::kUserNotificationTypeBadge | dev::kUserNotificationTypeSound | dev::kUserNotificationTypeAlert,
        std::move(categories));
    // The outcome comes back later through applicationDidRegisterUserNotificationSettings, which
    // posts it to the observers.
    dev::Application::sharedApplication().registerUserNotificationSettings(settings);
}

std::string QRLNotificationManager::replaceSpaceWithUnderscore(const std::string& text) {
    return fnd::text::replaceAll(text, " ", "_");
}
