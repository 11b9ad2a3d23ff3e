// The launch parameters: every field with its source and the precedence rules between them.
#include "tests/app/ShellTest.h"

#include "app/ErrorLog.h"
#include "app/Support.h"
#include "datameter/QRLDataMeterUsageCache.h"

#include "platform/device/LocationManager.h"
#include "platform/device/Screen.h"
#include "platform/net/Reachability.h"
#include "platform/foundation/UserDefaults.h"

#include <functional>

namespace shelltest {
namespace {

// Checks which form fields the client puts into its launch POST, without waiting for a request to
// be sent. Each row of the table starts the shell, changes one or more sources such as device
// facts, user defaults, keychain or the client itself, and then parses the result of
// getPostData(). The changes come after launch(), so a row works only for a source that is read
// when the data is built. Two further tests cover what the table cannot show: the order of the
// fields and the clearing of temporary ones.
const std::string kMdn = "5551234567";
// Parentheses matter here: they give 72 letters, while braces would make a string of two
// characters. Behind the ten digits of kMdn this forms an 82-character carrier token that must be
// split into "mdn" and "SSOToken"; a short token has no number to split off.
const std::string kToken72(72, 'T');

// The token is held as raw bytes, so the text is copied without a terminating zero.
void setCarrierToken(const std::string& token) {
    dev::Device::update([&](dev::DeviceFacts& f) { f.carrierToken = fnd::Bytes(token.begin(), token.end()); });
}

// A row names only the fields it cares about; other fields in the POST are not checked.
struct ParameterCase {
    const char* name;
    std::function<void(MainWebviewViewController&)> setUp;
    Fields expected;   // "" as a value: the field must be absent; "*text*": the value holds text
};

// Every row becomes a test of its own with a fresh shell, so device facts or credentials set by
// one row must not be carried into the next.
class LaunchParameters : public ShellTest, public ::testing::WithParamInterface<ParameterCase> {};

TEST_P(LaunchParameters, Fields) {
    launch();   // waits for the settings answer, so nothing loads meanwhile
    GetParam().setUp(*client());
    Fields f = fields(client()->getPostData());
    for (const auto& [key, value] : GetParam().expected) {
        // The empty value has to be tested first, since front() on an empty string is undefined.
        if (value.empty()) {
            EXPECT_FALSE(has(f, key)) << key;
        } else if (value.front() == '*') {
            // Strips the two stars: "*it failed*" has 11 characters, so substr(1, 9) leaves "it
            // failed".
            EXPECT_NE(f[key].find(value.substr(1, value.size() - 2)), std::string::npos) << key;
        } else {
            EXPECT_EQ(f[key], value) << key;
        }
    }
}

// The first row pins the values sent when nothing has been set up, including the literal text
// "(null)" for a geofencing status that was never reported. The later rows list just what their
// source changes.
const ParameterCase kParameters[] = {
    {"Defaults", [](MainWebviewViewController&) {},
     {{"os_name", "IOS"}, {"current_app_version", "1.0"}, {"os_version", "8.1"}, {"geofencing", "(null)"},
      {"model", "iPhone7,2"}, {"brand", "Orvane"}, {"formfactor", "handset"}, {"device_name", "IPHONE"},
      {"sourceID", "jtk"}, {"source_server", "None"}, {"network_mode", "WIFI"},
      {"support_location_services", "false"}, {"jtkRegisterInd", "N"}, {"mot", "APNS"}, {"appName", "JTK"},
      {"showDataMeterAwarenessPopup", "Y"}, {"errorLogs", ""}, {"SSOToken", ""}, {"mdn", ""},
      {"isWidgetInstalled", ""}}},
    {"SimulatorByScreenHeight",
     [](MainWebviewViewController&) {
         // A simulator reports its processor type instead of a phone model, so the model has to be
         // derived from the screen, which the next line sets.
         dev::Device::update([](dev::DeviceFacts& f) { f.modelIdentifier = std::string("x86_64"); });
         dev::Screen::mainScreen().usePreset(dev::ScreenPreset::Phone4);
     },
     {{"model", "iPhone5,2"}}},
    {"NoSystemIdentification",
     [](MainWebviewViewController&) { dev::Device::update([](dev::DeviceFacts& f) { f.modelIdentifier.reset(); }); },
     {{"model", ""}}},
    {"Tablet",
     [](MainWebviewViewController&) {
         // On a tablet the awareness popup field must be missing altogether, not sent as "N".
         dev::Device::update([](dev::DeviceFacts& f) { f.idiom = dev::UserInterfaceIdiom::Pad; });
     },
     {{"formfactor", "tablet"}, {"device_name", "IPAD"}, {"showDataMeterAwarenessPopup", ""}}},
    {"SignOnTokenWithNumber", [](MainWebviewViewController&) { setCarrierToken(kMdn + kToken72); },
     {{"deviceMode", "4G"}, {"SSOToken", kToken72}, {"mdn", kMdn}, {"network_mode", ""}}},
    {"SignOnTokenAlone", [](MainWebviewViewController&) { setCarrierToken("short-token"); },
     {{"SSOToken", "short-token"}, {"mdn", ""}, {"network_mode", ""}}},
    {"Cellular",
     [](MainWebviewViewController&) { net::Reachability::setStatusForTesting(net::NetworkStatus::reachableViaWWAN); },
     {{"network_mode", "3G"}}},
    {"ReportedGeofencingStatus",
     [](MainWebviewViewController&) { fnd::UserDefaults::standard().setObject("geofencingStatus", "Y"); },
     {{"geofencing", "Y"}}},
    {"NoBeaconMonitoring", [](MainWebviewViewController&) { dev::LocationServices::setMonitoringAvailable(false); },
     {{"geofencing", ""}}},
    {"KeychainHints",
     [](MainWebviewViewController&) {
         // A failed assertion leaves only this lambda; the field checks still run afterwards and
         // fail on the missing hints.
         ASSERT_EQ(Support::storeStoreInfoInKeychain(fnd::Value::dictionary({{"u", "jo"}, {"h", "h1"}, {"m", "m1"}})), 0);
     },
     {{"u", "jo"}, {"h", "h1"}, {"m", "m1"}}},
    {"ErrorLog",
     [](MainWebviewViewController&) { ErrorLog::add("Op [Line 1] it failed", "7", "general"); },
     {{"errorLogs", "*it failed*"}}},
    {"WidgetInstalledAndRun",
     [](MainWebviewViewController&) {
         // The cache object is gone before the POST data is built, so its setters must have
         // written to storage that outlives it. The acknowledgement and the check time together
         // turn the widget fields on and the popup off.
         QRLDataMeterUsageCache cache;
         cache.setDmRegisteredAck("Y");
         cache.setLastTimeWidgetWasChecked(fnd::Clock::now());
     },
     {{"isWidgetInstalled", "true"}, {"dMRegisterInd", "Y"}, {"showDataMeterAwarenessPopup", "N"}}},
    {"AwarenessPopupShown",
     [](MainWebviewViewController&) { fnd::UserDefaults::standard().setObject("showDataMeterAwarenessPopup", "N"); },
     {{"showDataMeterAwarenessPopup", "N"}}},
    // Switch credentials win over the sign-on token; a prepaid account sends the user as "mdn".
    {"PrepaidSwitch",
     [](MainWebviewViewController& c) {
         // Sets the token as well, to show that it loses: "mdn" is the switch user and not kMdn,
         // "SSOToken" is absent, and "network_mode" is back although a token alone suppresses it.
         setCarrierToken(kMdn + kToken72);
         Support::storeSourceServer(std::string("prepay"));
         // In a form body & ends a field, = ends a key, + means a space and % starts an escape, so
         // this password survives only if each of them is escaped.
         c.setFromSwitchUsername("5550001111", "p&ss=w+rd%");
     },
     {{"mdn", "5550001111"}, {"password", "p&ss=w+rd%"}, {"username", ""}, {"SSOToken", ""},
      {"network_mode", "WIFI"}, {"source_server", "prepay"}, {"showDataMeterAwarenessPopup", ""}}},
    {"PostpaySwitch", [](MainWebviewViewController& c) { c.setFromSwitchUsername("jo@example.com", "pw"); },
     {{"username", "jo@example.com"}, {"password", "pw"}, {"mdn", ""}}},
    {"TestNumberOverToken",
     [](MainWebviewViewController& c) {
         // The test number must displace both halves of the token, its number and the sign-on
         // part.
         setCarrierToken(kMdn + kToken72);
         c.setTestMdn(std::string("5559998888"));
     },
     {{"mdn", "5559998888"}, {"SSOToken", ""}, {"network_mode", "WIFI"}}},
    {"ExtraParametersComeLastAndReplace",
     [](MainWebviewViewController& c) {
         // Two calls add up instead of replacing the whole set: "os_name" from the first stays,
         // while for "extra" the later value wins.
         c.addModifiedSendParametersForLaunch(fnd::Value::dictionary({{"os_name", "X"}, {"extra", "1"}}));
         c.addModifiedSendParametersForLaunch(fnd::Value::dictionary({{"extra", "2"}}));
     },
     {{"os_name", "X"}, {"extra", "2"}}},
};

// The row name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Sources, LaunchParameters, ::testing::ValuesIn(kParameters),
                         [](const ::testing::TestParamInfo<ParameterCase>& info) { return std::string(info.param.name); });

using LaunchParametersOrder = ShellTest;

TEST_F(LaunchParametersOrder, FieldsGoInTheOrderGatheredWithExtrasLast) {
    launch();
    // "os_name" comes second here but is already a gathered field, so it keeps its first place and
    // only its value changes; "extra" is new and goes to the end.
    client()->addModifiedSendParametersForLaunch(fnd::Value::dictionary({{"extra", "1"}, {"os_name", "X"}}));
    std::vector<std::string> keys;
    for (auto& [key, value] : testsupport::AccountWebServer::formFields(client()->getPostData())) keys.push_back(key);
    // "u", "h" and "m" are expected although no hints were stored, so they are sent in any case.
    // Comparing whole lists also catches a field that is added or dropped.
    const std::vector<std::string> expected = {
        "os_name", "current_app_version", "os_version", "geofencing", "model", "brand", "formfactor",
        "device_name", "sourceID", "u", "h", "m", "source_server", "network_mode", "support_location_services",
        "jtkRegisterInd", "mot", "appName", "showDataMeterAwarenessPopup", "extra"};
    EXPECT_EQ(keys, expected);
}

TEST_F(LaunchParametersOrder, ClearedVariablesAreNotSentAgain) {
    launch();
    client()->setFromSwitchUsername("jo", "pw");
    client()->addModifiedSendParametersForLaunch(fnd::Value::dictionary({{"extra", "1"}}));
    // Has to cover both kinds of temporary data, the switch credentials and the extra parameters;
    // otherwise a later load would send them again.
    client()->clearTemporaryRequestVariables();
    Fields f = fields(client()->getPostData());
    EXPECT_FALSE(has(f, "username"));
    EXPECT_FALSE(has(f, "extra"));
}

}  // namespace
}  // namespace shelltest
