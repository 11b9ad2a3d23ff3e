// The keep-alive check of one load of the web client: whenever the application returns to the
// foreground or Wi-Fi reachability changes, and no splash screen shows, it asks the account
// server's keep-alive resource and shows the connection warning when the request cannot get
// through (any HTTP answer counts as a connection).
//
// Main thread only; the check's completion arrives on the main queue.
#pragma once

#include "platform/net/Reachability.h"
#include "platform/foundation/NotificationCenter.h"

#include <memory>
#include <string>

class ConnectionCheckHandler : public std::enable_shared_from_this<ConnectionCheckHandler> {
public:
    static constexpr double kCheckTimeout = 10.0;

    explicit ConnectionCheckHandler(std::string urlToCheck);

    void beginMonitoring();
    void stopMonitoring();
    void performConnectionTest();

    const std::string urlToCheck;
    bool observersAdded = false;
    std::shared_ptr<net::Reachability> wifiReach;
    bool performingConnectionCheck = false;

private:
    void triggered();

    fnd::ObserverTokenRef foregroundObservation_;
    fnd::ObserverTokenRef reachabilityObservation_;
};
