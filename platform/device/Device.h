// The simulated phone's facts: model and system, screen, bundle, carrier and the platform
// capabilities the application branches on.
//
// Every fact has the default of a current phone and can be set per test. Reads are safe from any
// thread (the web client gathers launch parameters on a background queue); writes are test set-up.
#pragma once

#include "platform/foundation/Value.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dev {

enum class UserInterfaceIdiom { Phone = 0, Pad = 1 };

// Which platform interfaces exist on the simulated system version. An older system lacks some.
struct DeviceCapabilities {
    bool userNotificationSettings = true;       // the application object registers notification settings
    bool namedSuites = true;                    // user defaults open named (app-group) suites
    bool subscriberClasses = true;              // telephony subscriber classes answer a carrier token
    bool alertControllers = true;
    bool urlSessions = true;
    bool keychainAvailable = true;              // false: every keychain call fails with a missing entitlement
    bool locationAuthorizationRequests = true;  // the location manager answers the authorisation requests
};

struct DeviceFacts {
    // The machine field of the system identification; absent when that call fails.
    std::optional<std::string> modelIdentifier = std::string("iPhone7,2");
    std::string model = "iPhone";
    std::string systemName = "iPhone OS";
    std::string systemVersion = "8.1";
    UserInterfaceIdiom idiom = UserInterfaceIdiom::Phone;

    // Screen in points.
    double screenWidth = 375;
    double screenHeight = 667;
    double screenScale = 2;

    // The application bundle.
    std::string bundleVersion = "1.0";               // "CFBundleVersion"
    std::string bundleShortVersion = "1.0";          // "CFBundleShortVersionString"
    std::string bundleIdentifier = "com.orvane.myorvane";
    std::string displayName = "My Orvane";
    std::vector<std::string> urlSchemes;             // schemes the bundle declares it opens

    // Telephony.
    std::optional<std::string> carrierName = std::string("Orvane");
    std::optional<fnd::Bytes> carrierToken;          // the subscriber's carrier token, when there is one

    // The status bar's data-network code (0 none, 1 2G, 2 3G, 3 4G, 4 LTE, 5 Wi-Fi); absent when
    // the status bar shows no data-network item.
    std::optional<int> statusBarNetworkType = 5;

    bool qaBuild = false;
    DeviceCapabilities capabilities;
};

class Device {
public:
    // A consistent copy of every fact.
    static DeviceFacts facts();
    // Changes facts under the lock: Device::update([](DeviceFacts& f) { f.idiom = ...; }).
    static void update(const std::function<void(DeviceFacts&)>& change);
    // Back to the defaults of a current phone.
    static void reset();

    static std::optional<std::string> modelIdentifier();
    static std::string model();
    static std::string systemName();
    static std::string systemVersion();
    static UserInterfaceIdiom userInterfaceIdiom();
    static std::string bundleVersion();
    static std::string bundleShortVersion();
    static std::string bundleIdentifier();
    static std::string displayName();
    static std::optional<std::string> carrierName();
    static std::optional<fnd::Bytes> carrierToken();
    static std::optional<int> statusBarNetworkType();
    static bool isQABuild();
    static DeviceCapabilities capabilities();

    // A value of the bundle's information dictionary by its key ("CFBundleVersion",
    // "CFBundleShortVersionString", "CFBundleIdentifier", "CFBundleDisplayName",
    // "CFBundleName"); absent for any other key.
    static fnd::Value infoDictionaryValue(std::string_view key);
};

}  // namespace dev
