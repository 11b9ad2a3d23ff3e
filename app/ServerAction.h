// The native work the account web application asks for through the bridge: one task code and
// one JSON text per request.
//
// Runs on the web client's serial background queue, so tasks never overlap each other or the
// gathering of launch parameters. Steps that touch the screen, a timer, the in-store presence
// object or another application are dispatched to the main queue without waiting.
#pragma once

#include <string>

class ServerAction {
public:
    ServerAction() = delete;

    static constexpr long kTaskOpenApplication = 10001;
    static constexpr long kTaskRestart = 10010;
    static constexpr long kTaskPageReady = 10011;
    static constexpr long kTaskDownload = 10012;
    static constexpr long kTaskSystemInitComplete = 10020;
    static constexpr long kTaskLocationSettings = 10022;
    static constexpr long kTaskSwitchAccount = 10025;
    static constexpr long kTaskDeleteKeychainItem = 10040;
    static constexpr long kTaskDeleteErrorLog = 10060;
    static constexpr long kTaskApplicationSettings = 10090;
    static constexpr long kTaskDataMeterAwarenessShown = 10091;

    // The task code is read as the integer of its leading digits; an unreadable JSON text is
    // logged and the task runs with no keys.
    static void executeTask(const std::string& taskCode, const std::string& jSONString);
};
