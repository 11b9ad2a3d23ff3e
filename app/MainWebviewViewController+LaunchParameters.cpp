// The launch parameters: everything only native code knows, gathered on the background queue and
// sent to the account web application in the launch POST and through sendParams().
#include "app/MainWebviewViewController.h"

#include "app/ErrorLog.h"
#include "app/MyOrvaneHybridClientAppDelegate.h"
#include "app/Support.h"
#include "datameter/QRLDataMeterUsageCache.h"
#include "instore/BeaconManager.h"

#include "platform/device/Application.h"
#include "platform/device/Device.h"
#include "platform/device/Screen.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <array>

namespace {

constexpr const char* kShowDataMeterAwarenessPopupKey = "showDataMeterAwarenessPopup";

// Every key getPostData sets below, whichever branch sets it, and the push token.
constexpr std::array<std::string_view, 28> kGatheredKeys = {
    "os_name", "current_app_version", "os_version", "geofencing", "model", "brand", "formfactor",
    "device_name", "sourceID", "u", "h", "m", "errorLogs", "source_server", "mdn", "username", "password",
    "deviceMode", "SSOToken", "network_mode", "support_location_services", "jtkRegisterInd", "mot",
    "appName", "isWidgetInstalled", "dMRegisterInd", kShowDataMeterAwarenessPopupKey, "mottoken"};

// On the simulator the machine identifier names the host, so the screen tells the model.
std::string modelName(const std::string& machine) {
    // A real device's identifier goes back unchanged. With "x86_64" a screen height of 568 gives
    // "iPhone5,2", while an unlisted height such as 667 gives "x86_64" itself.
    if (machine != "x86_64" && machine != "i386") return machine;
    double height = dev::Screen::mainScreen().bounds().height;
    if (height == 568) return "iPhone5,2";
    if (height == 480) return "iPhone3,3";
    if (height == 1024) return "iPad2,3";
    return machine;
}

}  // namespace

// The deep-link handler drops each key found here. A field added to getPostData belongs in
// kGatheredKeys too, with its count of 28 raised, since extra parameters are merged last and would
// replace the gathered value.
bool MainWebviewViewController::isGatheredLaunchParameter(std::string_view key) {
    return std::find(kGatheredKeys.begin(), kGatheredKeys.end(), key) != kGatheredKeys.end();
}

// Runs on the background queue, called by loadFirstRequest. A later set replaces an earlier value
// of the same key, so the order of the steps decides which source wins: device facts, keychain
// hints, credentials, then extra parameters.
std::string MainWebviewViewController::getPostData() {
    fnd::Value fields = fnd::Value::dictionary();
    fields.set("os_name", "IOS");
    fields.set("current_app_version", dev::Device::bundleVersion());
    fields.set("os_version", dev::Device::systemVersion());
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    if (BeaconManager::deviceCanUseGeofencingTechnology())
        fields.set("geofencing", defaults.stringForKey("geofencingStatus").description());
    if (auto machine = Support::getMachineName()) fields.set("model", modelName(*machine));
    if (auto carrier = Support::getCarrierName()) fields.set("brand", *carrier);
    bool tablet = Support::isOnIPad();
    fields.set("formfactor", tablet ? "tablet" : "handset");
    fields.set("device_name", tablet ? "IPAD" : "IPHONE");
    auto appDelegate = MyOrvaneHybridClientAppDelegate::shared();
    fields.set("sourceID", appDelegate && appDelegate->appLaunchedByURLScheme() ? "jtk_url" : "jtk");

    fnd::Value hints = Support::getStoreInfoFromKeychain();
    if (hints.isDictionary()) {
        // Every entry of the keychain item is sent, whatever its key, and may replace a device
        // field set above. Without the item three keys still go out, as empty text.
        for (const auto& [key, value] : hints.entries()) fields.set(key, value);
    } else {
        fields.set("u", "");
        fields.set("h", "");
        fields.set("m", "");
    }
    if (auto errorLogs = ErrorLog::readForLaunch()) fields.set("errorLogs", *errorLogs);

    auto sourceServer = Support::getSourceServer();
    // A missing and an empty source server are treated alike: "None" is sent and the prepaid test
    // below is false.
    bool hasSourceServer = sourceServer && !sourceServer->empty();
    fields.set("source_server", hasSourceServer ? *sourceServer : std::string("None"));

    std::optional<std::string> username, password, testNumber;
    fnd::Value extra;
    {
        // All four are copied under one lock, so a switch on another thread cannot pair a new
        // username with an old password. The lock ends before the token lookup, so setters do not
        // wait for it.
        std::lock_guard lock(launchMutex_);
        username = username_;
        password = password_;
        testNumber = testMdn_;
        extra = modifiedSendParameters_;
    }
    bool tokenSent = false;
    // One of these sources is used: switch credentials before the test number, the test number
    // before the sign-on token. With source server "PREPAY" the username travels as "mdn",
    // otherwise as "username".
    if (username && password) {
        bool prepaid = hasSourceServer && fnd::text::caseInsensitiveEquals(*sourceServer, "PrePay");
        fields.set(prepaid ? "mdn" : "username", *username);
        fields.set("password", *password);
    } else if (testNumber) {
        fields.set("mdn", *testNumber);
    } else {
        std::optional<std::string> mdn;
        auto token = Support::getSSOToken(&mdn);
        // An empty token counts as none: the number that came with it is not sent, and
        // network_mode below is.
        if (token && !token->empty()) {
            fields.set("deviceMode", "4G");
            fields.set("SSOToken", *token);
            if (mdn) fields.set("mdn", *mdn);
            tokenSent = true;
        }
    }
    if (!tokenSent) fields.set("network_mode", Support::isNetworkAvailable() ? "WIFI" : "3G");
    bool locationSettings = dev::Application::sharedApplication().canOpenURL("prefs:root=LOCATION_SERVICES");
    fields.set("support_location_services", locationSettings ? "true" : "false");

    QRLDataMeterUsageCache cache;
    fields.set("jtkRegisterInd", cache.jtkRegisterAck().value_or("N"));
    fields.set("mot", "APNS");
    fields.set("appName", "JTK");
    if (auto dmAck = cache.dmRegisteredAck()) {
        fields.set("isWidgetInstalled", "true");
        fields.set("dMRegisterInd", *dmAck);
    }
    if (Support::isDataMeterCapableDevice()) {
        std::string popup;
        // Once a widget check has been recorded, "N" is sent and stored. Before that, a stored
        // text is sent again and, with nothing stored, "Y".
        if (cache.lastTimeWidgetWasChecked()) {
            popup = "N";
            defaults.setObject(kShowDataMeterAwarenessPopupKey, popup);
        } else {
            fnd::Value stored = defaults.stringForKey(kShowDataMeterAwarenessPopupKey);
            popup = stored.isString() ? stored.str() : "Y";
        }
        fields.set(kShowDataMeterAwarenessPopupKey, popup);
    }
    if (extra.isDictionary()) fields.addEntries(extra);
    return Support::parameterStringFromDictionary(fields);
}
