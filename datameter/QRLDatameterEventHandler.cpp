/*
 * Reacts to the application's push and lifecycle notifications: it keeps the shared store's push
 * flag current, stores pushed usage samples, opens deep links and reports back to the gateway.
 * Nothing happens until registerHandlerHooks has connected the handlers. A background push may
 * first be treated as a chosen action; then it either leads to a deregistration, when the widget
 * has long been silent, or has its record stored. The receipt follows, and the fetch completion
 * handler comes last. Chosen actions share the same receipt code but do not wait for the answer.
 */
#include "datameter/QRLDatameterEventHandler.h"

#include "datameter/GatewayRequest.h"
#include "datameter/QRLNotificationManager.h"
#include "app/ErrorLog.h"
#include "app/Support.h"

#include "platform/device/Application.h"
#include "platform/device/Device.h"
#include "platform/device/UserNotificationSettings.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"

#include <functional>
#include <utility>

namespace {

constexpr const char* kDeliveryReceiptPath = "KJPGateway/WidgetUtils/deliveryReceipt";
constexpr const char* kDeregistrationPath = "KJPGateway/WidgetUtils/dmDeregistration";
constexpr double kDeregistrationTimeout = 15.0;

// A missing response counts as failure; 200 to 299 is success.
bool isSuccess(const net::HTTPURLResponseRef& response) {
    return response && response->statusCode() >= 200 && response->statusCode() < 300;
}

// A push field that is there: JSON null counts as missing.
bool isPresent(const fnd::Value& v) { return !v.isAbsent() && !v.isNull(); }

// Function and line come from the caller, so the entry points at the place that failed and not at
// this helper. The error must not be null, since it is read unchecked.
void logJsonFailure(const char* function, int line, const fnd::ErrorRef& error) {
    Support::addErrorToLog(
        errorLogMessage(function, line,
                        fnd::format("Failed to convert data to JSONDictionary with error:%@ %@", error->domain,
                                    error->localizedDescription)),
        fnd::format("%li", error->code), "json");
}

}  // namespace

QRLDatameterEventHandler& QRLDatameterEventHandler::sharedHandler() {
    // Made once, never freed: observers and completions may refer to it until the process ends.
    static QRLDatameterEventHandler* const handler = new QRLDatameterEventHandler();
    return *handler;
}

// The shared session carries deregistrations only; each receipt gets a session of its own in
// sendPushReceiptToKMD.
QRLDatameterEventHandler::QRLDatameterEventHandler() : session_(net::URLSession::sharedSession()) {}

// ---- Hooks ----

void QRLDatameterEventHandler::registerHandlerHooks() {
    // Without this guard a second call would add a second set of observers, and each push would be
    // stored, answered and completed twice.
    if (registeredHooks_) return;
    using Handler = void (QRLDatameterEventHandler::*)(const fnd::Notification&);
    // To handle another notification, add a row; its handler must have the signature named by
    // Handler.
    const std::pair<const char*, Handler> hooks[] = {
        {NMDeviceTokenRegisterSuccess, &QRLDatameterEventHandler::handlePushTokenRegistered},
        {NMDeviceTokenRegisterFailure, &QRLDatameterEventHandler::handleFailedPushTokenRegistered},
        {NMRecievedRemoteNotificationWithChosenAction, &QRLDatameterEventHandler::handleChosenAction},
        {NMRecievedRemoteNotificationWithBackgroundTask, &QRLDatameterEventHandler::handleBackgroundFetch},
        {NMRecievedRemoteNotification, &QRLDatameterEventHandler::handleForgroundPush},
        {NMApplicationFinishedLaunching, &QRLDatameterEventHandler::handleAppLaunch},
        {NMApplicationWillTerminate, &QRLDatameterEventHandler::handleAppWillTerminate},
        {NMApplicationDidBecomeActive, &QRLDatameterEventHandler::handleAppDidBecomeActive},
    };
    auto& center = fnd::NotificationCenter::defaultCenter();
    // The handler pointer is copied into the lambda under its own name because a structured
    // binding cannot be captured directly before C++20. The lambda also holds a bare "this", which
    // is valid because the shared handler is never destroyed.
    for (const auto& [name, handler] : hooks)
        hooks_.push_back(center.addObserver(name, [this, handler = handler](const fnd::Notification& n) { (this->*handler)(n); }));
    registeredHooks_ = true;
}

// Clearing the flag along with the hooks lets registerHandlerHooks connect everything again later.
void QRLDatameterEventHandler::deregisterHandlerHooks() {
    for (auto& hook : hooks_) hook->remove();
    hooks_.clear();
    registeredHooks_ = false;
}

// The push flag has several writers: token registration, launch, termination and each background
// push. The latest one wins.
void QRLDatameterEventHandler::handlePushTokenRegistered(const fnd::Notification&) {
    cache_.notifyCanRecieveBackgroundUpdates();
}

void QRLDatameterEventHandler::handleFailedPushTokenRegistered(const fnd::Notification&) {
    cache_.notifyCantReceiveBackgroundUpdates();
}

void QRLDatameterEventHandler::handleForgroundPush(const fnd::Notification&) {}

void QRLDatameterEventHandler::handleAppDidBecomeActive(const fnd::Notification&) {}

void QRLDatameterEventHandler::handleAppLaunch(const fnd::Notification&) {
    auto settings = dev::Application::sharedApplication().currentUserNotificationSettings();
    // One permitted type is enough: badge alone sets the flag. Missing settings are treated like
    // settings with no type allowed.
    const unsigned long anyType = dev::kUserNotificationTypeBadge | dev::kUserNotificationTypeSound |
                                  dev::kUserNotificationTypeAlert;
    if (settings && (settings->types & anyType) != 0) cache_.notifyCanRecieveBackgroundUpdates();
    else cache_.notifyCantReceiveBackgroundUpdates();
}

// The flag lives in the shared suite and so outlasts this process; the next launch sets it again
// from the notification settings.
void QRLDatameterEventHandler::handleAppWillTerminate(const fnd::Notification&) {
    cache_.notifyCantReceiveBackgroundUpdates();
}

// ---- Background pushes ----

void QRLDatameterEventHandler::handleBackgroundFetch(const fnd::Notification& notification) {
    // The arrival of a push is itself proof that pushes get through, so the flag is set whatever
    // the push contains.
    cache_.notifyCanRecieveBackgroundUpdates();

    // The notification's own dictionary wraps the push under "userInfo", beside
    // "completionHandler" and "identifier". Passing the wrong level to a helper finds no fields.
    const fnd::Value push = notification.userInfo["userInfo"];
    auto completion = notification.userInfo["completionHandler"].objectAs<QRLFetchCompletionBlock>();

    // A push that opens the account client is handled as a chosen action ("TAP" or none); its
    // fetch completion handler is called below, not there.
    if (push["aps"]["content"].contains("deeplink")) handleChosenActionUserInfo(notification.userInfo);

    using Result = dev::BackgroundFetchResult;
    // Has no starting value, so each path below must set it before the completion handler is
    // called.
    Result result;
    // For a widget long unused, the pushed record is not stored even if it is valid. The result is
    // NoData whether or not a deregistration could be sent, and its answer is not awaited.
    if (checkUnActiveWidget()) {
        if (auto request = buildDeRegistrationURL()) {
            // The completion may run after this method has returned. It captures nothing and makes
            // its own accessor, which reaches the same suite as cache_.
            auto task = session_->dataTaskWithRequest(
                *request, [](fnd::Bytes, net::HTTPURLResponseRef response, fnd::ErrorRef error) {
                    // Only a deregistration the gateway accepted ends the data meter's registration.
                    if (!error && isSuccess(response)) QRLDataMeterUsageCache().setDmRegisteredAck(std::nullopt);
                });
            task->resume();
        }
        result = Result::NoData;
    } else {
        auto& application = dev::Application::sharedApplication();
        application.setNetworkActivityIndicatorVisible(true);
        const fnd::Value record = push["data"];
        // Checked here although the parser checks again: a record of the wrong shape is reported
        // as Failed without touching the store or its last-attempt time.
        if (QRLDataMeterUsageCache::isValidPushPayload(record)) {
            fnd::ErrorRef error;
            if (cache_.parseDataAndUpdateCache(record, &error)) result = Result::NewData;
            else result = error ? Result::Failed : Result::NoData;   // a stale sample is no data; an unreadable one fails
        } else {
            result = Result::Failed;
        }
        application.setNetworkActivityIndicatorVisible(false);
    }

    const fnd::Value transId = push["transId"];
    // The receipt blocks here because the system may suspend the application once the fetch
    // completion handler has been called. Waiting first gives the request a chance to get out.
    if (isPresent(transId)) sendPushReceiptToKMD(transId, true, std::nullopt);

    if (completion && completion->fn) {
        auto fn = completion->fn;
        fn(result);
    }
}

// A widget that never recorded a check is not called inactive, so a new installation is not
// deregistered. With the default of 2592000 seconds and a last check at 1000000, it becomes
// inactive once the clock passes 3592000.
bool QRLDatameterEventHandler::checkUnActiveWidget() {
    auto lastChecked = cache_.lastTimeWidgetWasChecked();
    if (!lastChecked) return false;
    return *lastChecked + cache_.widgetRemovalTimeSeconds() < fnd::Clock::now();
}

std::optional<net::URLRequest> QRLDatameterEventHandler::buildDeRegistrationURL() {
    std::optional<std::string> mdn;
    auto token = Support::getSSOToken(&mdn);
    // Deregistration needs both the token and the number, which the call above hands back through
    // its pointer. A receipt, by contrast, goes out with whichever of them it has.
    if (!token || !mdn) return std::nullopt;
    fnd::Value body = fnd::Value::dictionary({{"mdn", *mdn}, {"ssoToken", *token}});
    return dataMeterGatewayRequest(kDeregistrationPath, body, kDeregistrationTimeout);
}

// ---- Chosen actions ----

void QRLDatameterEventHandler::handleChosenAction(const fnd::Notification& notification) {
    // The link is opened later from the main queue and the receipt is not awaited, so the
    // completion handler below may run before either has finished.
    handleChosenActionUserInfo(notification.userInfo);
    auto completion = notification.userInfo["completionHandler"].objectAs<QRLActionCompletionBlock>();
    if (completion && completion->fn) {
        auto fn = completion->fn;
        fn();
    }
}

// Shared by the chosen-action and background-push handlers, and leaves completion handlers to
// them. Content that is not a dictionary carries neither a transaction nor a link, so nothing is
// sent or opened.
void QRLDatameterEventHandler::handleChosenActionUserInfo(const fnd::Value& userInfo) {
    const fnd::Value content = userInfo["userInfo"]["aps"]["content"];
    if (!content.isDictionary()) return;
    const fnd::Value identifier = userInfo["identifier"];
    const fnd::Value transId = content["transId"];

    if (!identifier.isString()) {
        // Shown but not acted on: the gateway hears that the offer was dropped.
        if (isPresent(transId)) sendPushReceiptToKMD(transId, false, std::string("OFFER_DROPPED_AO"));
        // Leaving here also means that no deep link is opened without an identifier, even when the
        // content has one.
        return;
    }
    // The identifier ends up in the receipt's description: "TAP" is sent as "ACTION_TAP".
    if (isPresent(transId)) sendPushReceiptToKMD(transId, false, identifier.str());
    if (!content.contains("deeplink")) return;

    // "params" is already query text; the action is escaped so it stays one value.
    const fnd::Value params = content["deeplink"]["params"];
    std::string link = fnd::format("openJTK://?%@&qpa_action=%@", params.isString() ? params.str() : std::string(),
                                   fnd::url::escapeQueryValue(identifier.str()));
    // The link is captured by value because the block runs after this method's local string is
    // gone. The main queue is used because openDeepLink changes application state such as the
    // badge.
    fnd::DispatchQueue::mainQueue()->async([link] { openDeepLink(link); });
}

void QRLDatameterEventHandler::openDeepLink(const std::string& link) {
    auto& application = dev::Application::sharedApplication();
    // Going through 1 and 0 clears the delivered notifications; then the scheduled ones go too,
    // and the badge shows what it showed before.
    const long badge = application.applicationIconBadgeNumber();
    application.setApplicationIconBadgeNumber(1);
    application.setApplicationIconBadgeNumber(0);
    application.cancelAllLocalNotifications();
    application.setApplicationIconBadgeNumber(badge);
    // A link that cannot be parsed is not opened, but the notifications have been cleared by then.
    if (fnd::Url::parse(link)) application.openURL(link);
}

// ---- Receipts ----

void QRLDatameterEventHandler::sendPushReceiptToKMD(const fnd::Value& transId, bool shouldBlock,
                                                    const std::optional<std::string>& action) {
    // Systems without URL sessions send no receipts.
    if (!dev::Device::capabilities().urlSessions) return;

    std::optional<std::string> mdn;
    auto token = Support::getSSOToken(&mdn);
    // The status code is "200" for every receipt, a dropped offer included. What happened is told
    // only by the description: "Delivered", or "ACTION_" and the action, as in
    // "ACTION_OFFER_DROPPED_AO".
    fnd::Value body = fnd::Value::dictionary({
        {"transactionID", transId},
        {"appName", "JTK"},
        {"statusCode", "200"},
        {"statusDesc", action ? fnd::format("ACTION_%@", *action) : std::string("Delivered")},
    });
    // Missing items are left out of the body rather than sent as null, and the receipt still goes
    // out without them.
    if (mdn) body.set("mdn", *mdn);
    if (token) body.set("ssoToken", *token);
    if (auto hash = cache_.tokenAuthenticationHash()) body.set("hashToken", *hash);

    fnd::ErrorRef bodyError;
    auto request = dataMeterGatewayRequest(kDeliveryReceiptPath, body, 0, &bodyError);
    if (!request) {
        // A receipt without its body would tell the gateway nothing: it is not sent.
        if (bodyError) logJsonFailure(__PRETTY_FUNCTION__, __LINE__, bodyError);
        return;
    }

    // Held by the completion too, which may run after a timed-out wait has returned.
    auto signal = shouldBlock ? std::make_shared<fnd::Semaphore>(0) : nullptr;
    auto receiptSession = net::URLSession::sessionWithConfiguration(net::URLSessionConfiguration::defaultSessionConfiguration());
    auto task = receiptSession->dataTaskWithRequest(
        *request, [signal](fnd::Bytes data, net::HTTPURLResponseRef, fnd::ErrorRef error) {
            // Only a transport error takes this branch. The response argument is unnamed and its
            // status ignored, so a refusal from the gateway is read like any other reply.
            if (error) {
                Support::addErrorToLog(
                    ERROR_LOG_MESSAGE(fnd::format("Error sending receipt:%@ %@", error->domain, error->localizedDescription)),
                    fnd::format("%li", error->code), "request");
            } else {
                // The view does not copy the bytes; it is valid because the data outlives the
                // parse call.
                fnd::ErrorRef jsonError;
                fnd::Value reply = fnd::json::parse(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
                                                    &jsonError);
                if (jsonError) {
                    logJsonFailure(__PRETTY_FUNCTION__, __LINE__, jsonError);
                } else {
                    // The gateway may renew the hash with any status it answers.
                    const fnd::Value hash = reply["hashToken"];
                    // A reply without a string here leaves the stored hash as it was. A new one
                    // goes out with the next receipt.
                    if (hash.isString()) QRLDataMeterUsageCache().setTokenAuthenticationHash(hash.str());
                }
            }
            // Signalled after failures too, or a waiting caller would sit out the full time. It
            // comes last so that a caller woken by it finds a renewed hash already stored.
            if (signal) signal->signal();
        });
    task->resume();

    // Without blocking, the method ends here and the task runs on by itself.
    if (!signal) return;
    // A real-time wait: the completion runs on the receipt session's own queue, never this thread's.
    signal->wait(kReceiptWaitSeconds);
    // The wait ends either by the signal or by running out of time. A task still running or
    // suspended is cancelled so that it does not go on after the caller has moved on; a finished
    // one is left alone.
    auto state = task->state();
    if (state == net::URLSessionTaskState::running || state == net::URLSessionTaskState::suspended) task->cancel();
}
