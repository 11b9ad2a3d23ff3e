// The data meter's reaction to application and push events. It observes the notification
// manager's notifications, keeps the shared store's "can receive background pushes" flag, stores
// the usage record of a background push, confirms pushes to the data-meter gateway with receipts,
// deregisters the device when the usage widget has long gone unused, and turns a chosen
// notification action into a deep link into the account client.
//
// Threads: the notifications arrive on the main thread and every handler runs there. A receipt's
// completion runs on its own session's queue and the deregistration's on the shared session's
// queue; both touch only the shared store and the error log, which are safe from any thread. A
// blocking receipt holds the main thread for at most kReceiptWaitSeconds of real time.
#pragma once

#include "datameter/QRLDataMeterUsageCache.h"

#include "platform/net/URLRequest.h"
#include "platform/net/URLSession.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QRLDatameterEventHandler {
public:
    // The longest a background push waits for its delivery receipt.
    static constexpr double kReceiptWaitSeconds = 10.0;

    // The one handler, made on first use (also under concurrent first calls). There is no other
    // way to make one.
    static QRLDatameterEventHandler& sharedHandler();
    QRLDatameterEventHandler(const QRLDatameterEventHandler&) = delete;
    QRLDatameterEventHandler& operator=(const QRLDatameterEventHandler&) = delete;

    bool registeredHooks() const { return registeredHooks_; }
    QRLDataMeterUsageCache& cache() { return cache_; }
    // The platform's shared session; the deregistration goes out on it.
    const std::shared_ptr<net::URLSession>& session() const { return session_; }

    // Observes the notification manager's notifications from any sender; does nothing while the
    // hooks are in place.
    void registerHandlerHooks();
    // Ends every observation; a later registerHandlerHooks observes again.
    void deregisterHandlerHooks();

    void handlePushTokenRegistered(const fnd::Notification& notification);
    void handleFailedPushTokenRegistered(const fnd::Notification& notification);
    // User info: "identifier", "userInfo" (the push) and "completionHandler", called last.
    void handleChosenAction(const fnd::Notification& notification);
    // User info: "userInfo" (the push), "completionHandler" (called with new data, no data or
    // failed once any delivery receipt has been waited for) and "identifier" ("TAP" or absent).
    void handleBackgroundFetch(const fnd::Notification& notification);
    void handleForgroundPush(const fnd::Notification& notification);
    void handleAppLaunch(const fnd::Notification& notification);
    void handleAppWillTerminate(const fnd::Notification& notification);
    void handleAppDidBecomeActive(const fnd::Notification& notification);

    // YES when the widget last ran longer ago than the removal time; NO when it never ran.
    bool checkUnActiveWidget();
    // The deregistration POST; none unless the carrier token yields both number and token.
    std::optional<net::URLRequest> buildDeRegistrationURL();
    // Sends one receipt for `transId`: "Delivered" without an action, else "ACTION_<action>".
    // Blocking waits for the gateway's answer at most kReceiptWaitSeconds, then cancels the request.
    void sendPushReceiptToKMD(const fnd::Value& transId, bool shouldBlock, const std::optional<std::string>& action);

private:
    QRLDatameterEventHandler();
    // The chosen-action steps on a notification's user info, without its completion handler.
    void handleChosenActionUserInfo(const fnd::Value& userInfo);
    static void openDeepLink(const std::string& link);

    bool registeredHooks_ = false;
    QRLDataMeterUsageCache cache_;
    std::shared_ptr<net::URLSession> session_;
    std::vector<fnd::ObserverTokenRef> hooks_;
};
