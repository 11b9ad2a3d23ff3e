// Utils: the one utility object with the request-field sources and device facts, and the class
// operations the in-store screens share.
//
// The instance operations compute their value afresh at every call and are safe from any thread;
// `sessionId` is guarded. The class operations run on the main thread.
#pragma once

#include "platform/foundation/RunLoop.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The running requests a screen keeps so that it can cancel them when it goes away.
using ServerCalls = std::vector<fnd::OperationRef>;

class Utils {
public:
    // The subscriber number sent when the device gives none.
    static constexpr const char* kFallbackMdn = "5550142210";
    // The in-store protocol version.
    static constexpr const char* kInStoreProtocolVersion = "2.2.200";
    // How request times are written, and read back for the length of a stay.
    static constexpr const char* kDeviceTimeFormat = "MM/dd/yyyy hh:mm:ss aa z";

    static Utils& sharedUtilsManager();

    // The subscriber number: the first ten characters of the carrier token, or kFallbackMdn when
    // there is no token or it starts with ten zeros.
    std::string mdn() const;
    // The current time in kDeviceTimeFormat, in the device's locale and time zone.
    std::string deviceCurrentTime() const;
    std::string appVersion() const;
    // The bundle's "CFBundleVersion".
    std::string jtkVersion() const;
    std::string osName() const;
    std::string osVersion() const;
    std::string deviceModel() const;
    // The hardware machine identifier; none when the system cannot tell it.
    std::optional<std::string> deviceName() const;
    std::string deviceManufacturer() const;
    // The status bar's data network as text; none for a code it does not know.
    std::optional<std::string> newtworkType() const;

    // The session id of the current store visit (from the store-entry reply); none before the first.
    std::optional<std::string> sessionId() const;
    void setSessionId(std::optional<std::string> sessionId);

    // Milliseconds since 1970 as a decimal text.
    static std::string returnSearchTimestamp();
    // Cancels every operation of the list that is still executing, then empties the list.
    static void clearServerCalls(ServerCalls& serverCalls);

    Utils(const Utils&) = delete;
    Utils& operator=(const Utils&) = delete;

private:
    Utils() = default;

    mutable std::mutex mutex_;
    std::optional<std::string> sessionId_;
};
