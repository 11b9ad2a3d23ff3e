/*
 * Turns foreground and reachability notifications into a keep-alive request and its outcome into
 * showing or removing the connection warning. Both notifications run through triggered, which may
 * skip the check, while a direct call to performConnectionTest does not look at the splash screen.
 * beginMonitoring and stopMonitoring bracket this, and monitoring can be started again after a
 * stop.
 */
#include "app/ConnectionCheckHandler.h"

#include "app/AlertPopupHandler.h"
#include "app/MainWebviewViewController.h"
#include "app/MyOrvaneHybridClientAppDelegate.h"

#include "platform/device/Application.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLRequest.h"
#include "platform/foundation/Format.h"

#include <utility>

ConnectionCheckHandler::ConnectionCheckHandler(std::string urlToCheck) : urlToCheck(std::move(urlToCheck)) {}

void ConnectionCheckHandler::beginMonitoring() {
    // Guards against registering twice, which would run the trigger twice per notification. The
    // notifier below is started on every call.
    if (!observersAdded) {
        std::weak_ptr<ConnectionCheckHandler> weakSelf = weak_from_this();
        auto trigger = [weakSelf](const fnd::Notification&) {
            if (auto self = weakSelf.lock()) self->triggered();
        };
        fnd::NotificationCenter& center = fnd::NotificationCenter::defaultCenter();
        foregroundObservation_ = center.addObserver(dev::kApplicationWillEnterForegroundNotification, fnd::Value(),
                                                    trigger, fnd::DispatchQueue::mainQueue());
        reachabilityObservation_ = center.addObserver(net::kReachabilityChangedNotification, fnd::Value(), trigger,
                                                      fnd::DispatchQueue::mainQueue());
        observersAdded = true;
    }
    if (!wifiReach) wifiReach = net::Reachability::reachabilityForLocalWiFi();
    wifiReach->startNotifier();
}

void ConnectionCheckHandler::stopMonitoring() {
    if (observersAdded) {
        foregroundObservation_.reset();
        reachabilityObservation_.reset();
        observersAdded = false;
    }
    if (wifiReach) wifiReach->stopNotifier();
    wifiReach.reset();
    AlertPopupHandler::sharedHandler()->dismissConnectionManagerPopup();
}

void ConnectionCheckHandler::triggered() {
    auto appDelegate = MyOrvaneHybridClientAppDelegate::shared();
    auto client = appDelegate ? appDelegate->mainWebviewViewController() : nullptr;
    // While the splash shows the load itself is the check.
    if (client && client->splashScreen.lock()) return;
    performConnectionTest();
}

void ConnectionCheckHandler::performConnectionTest() {
    // One request at a time: a trigger that arrives while one is running is dropped, not queued.
    if (performingConnectionCheck) return;
    performingConnectionCheck = true;
    // The local cache is bypassed, since a stored answer would look like a working connection.
    net::URLRequest request(urlToCheck, net::URLRequestCachePolicy::reloadIgnoringLocalCacheData, kCheckTimeout);
    std::weak_ptr<ConnectionCheckHandler> weakSelf = weak_from_this();
    net::URLConnection::sendAsynchronousRequest(
        request, fnd::OperationQueue::mainQueue(),
        [weakSelf](net::HTTPURLResponseRef, fnd::Bytes, fnd::ErrorRef error) {
            auto self = weakSelf.lock();
            if (!self) return;
            // Cleared before the outcome is handled and in both cases; left set, it would block
            // all later checks.
            self->performingConnectionCheck = false;
            auto alerts = AlertPopupHandler::sharedHandler();
            if (error) {
                // No test for overlays or a reload alert is needed here, as the handler refuses
                // the warning itself.
                alerts->displayConnectionManagerPopup(
                    "Warning", fnd::format("Unable to connect to network. Please check your network connection: %li",
                                           error->code));
            } else {
                // A successful check also takes down the warning left by an earlier failed one.
                alerts->dismissConnectionManagerPopup();
            }
        });
}
