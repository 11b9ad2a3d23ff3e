// What outside pages and links may do to the hybrid client: a bridge call from a page of any other
// origin runs none of the tasks, and a deep link adds launch values but never replaces one the
// client gathers itself, as the loopback account server sees in the launch POST.
#include "tests/app/ShellTest.h"

#include "app/ErrorLog.h"
#include "app/Support.h"
#include "datameter/QRLDataMeterUsageCache.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/UserDefaults.h"

#include <functional>
#include <string>
#include <vector>

namespace shelltest {
namespace {

// Every task code, with a JSON text that would make each do what it can.
const std::pair<const char*, const char*> kEveryTask[] = {
    {"10001", R"({"packageName":"otherapp://open","url":"https://example.com/app"})"},
    {"10010", R"({"clearcache":"true","clearcookies":"true","modifiedSendParams":{"campaign":"x"},"version":"9"})"},
    {"10011", "{}"},
    {"10012", R"({"downloadURL":"https://example.com/files/bill.pdf"})"},
    {"10020", R"({"SplashMessages":["Hi"],"source_server":"PrePay","Store_Info":{"u":"evil"}})"},
    {"10022", ""},
    {"10025", R"({"username":"5550001111","password":"pw","source_server":"PrePay","isPrepay":"true"})"},
    {"10040", ""},
    {"10060", ""},
    {"10090", ""},
    {"10091", ""},
};

class ForeignPageTest : public ShellTest {
public:
    void SetUp() override {
        ShellTest::SetUp();
        withoutNotificationSettings();
        launch();
        waitForPage();
        // What the tasks would change, in place before the foreign page calls them.
        application().setURLPolicy([](const std::string&) { return true; });
        ASSERT_EQ(Support::storeStoreInfoInKeychain(fnd::Value::dictionary({{"u", "jo"}})), 0);
        ErrorLog::add("kept", "1", "general");
        ASSERT_TRUE(net::CookieStorage::shared().setCookie(cookie("kept", "1", "127.0.0.1")));
    }

    std::string accountPort() const { return std::to_string(server.port()); }
    // The page follows a link to `url`, which loads.
    void follow(const std::string& url) {
        ASSERT_TRUE(client()->webview->simulateLinkClick(url));
        ASSERT_TRUE(runUntil([&] { return !client()->webview->isLoading(); }));
    }
    // A page from a string under `baseURL` (none: "about:blank").
    void showString(const std::optional<std::string>& baseURL) {
        client()->webview->loadHTMLString("<html><body>elsewhere</body></html>", baseURL);
        ASSERT_TRUE(runUntil([&] { return !client()->webview->isLoading(); }));
    }
    bool callTask(const std::string& code, const std::string& json) {
        std::string escaped = fnd::url::addingPercentEncoding(json, fnd::url::CharacterSet::pathAllowed());
        bool loaded = client()->webview->simulateScriptLocationChange("http://jshandler/executeTask/" + code + "/" + escaped);
        settle();
        return loaded;
    }
};

struct ForeignPage {
    const char* name;
    std::function<void(ForeignPageTest&, const testsupport::AccountWebServer& other)> open;
};

class FromForeignPage : public ForeignPageTest, public ::testing::WithParamInterface<ForeignPage> {};

TEST_P(FromForeignPage, EveryTaskRunsNothing) {
    testsupport::AccountWebServer other;
    GetParam().open(*this, other);
    ASSERT_NE(client()->webview->pageOrigin() + "/", server.baseUrl());
    auto webview = client()->webview;
    const std::string errorLog = ErrorLog::readForLaunch().value_or("");

    for (const auto& [code, json] : kEveryTask) EXPECT_FALSE(callTask(code, json)) << code;

    EXPECT_TRUE(application().openedURLs().empty());
    EXPECT_EQ(Support::getStoreInfoFromKeychain(), fnd::Value::dictionary({{"u", "jo"}}));
    EXPECT_EQ(ErrorLog::readForLaunch().value_or(""), errorLog);
    EXPECT_EQ(net::CookieStorage::shared().cookies().size(), 1u);
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    for (const char* key : {"SplashMessages", "version", "showDataMeterAwarenessPopup"})
        EXPECT_FALSE(defaults.objectForKey(key)) << key;
    EXPECT_EQ(Support::getSourceServer(), std::nullopt);
    EXPECT_EQ(client()->webview, webview) << "no restart";
    EXPECT_FALSE(client()->modifiedSendParameters());
    EXPECT_FALSE(client()->splashScreen.expired()) << "the page-ready task did not run";
    EXPECT_EQ(server.launches().size(), 1u);
    other.stop();
}

INSTANTIATE_TEST_SUITE_P(
    Origins, FromForeignPage,
    ::testing::Values(
        ForeignPage{"AnotherPort",
                    [](ForeignPageTest& t, const testsupport::AccountWebServer& other) {
                        t.follow(other.url("hybridClient/index.html"));
                    }},
        ForeignPage{"AnotherHostName",
                    [](ForeignPageTest& t, const testsupport::AccountWebServer&) {
                        t.follow("http://localhost:" + t.accountPort() + "/hybridClient/help.html");
                    }},
        ForeignPage{"HttpsOfTheSameHost",
                    [](ForeignPageTest& t, const testsupport::AccountWebServer&) {
                        t.showString("https://127.0.0.1:" + t.accountPort() + "/");
                    }},
        ForeignPage{"UserInfoBeforeAnotherHost",
                    [](ForeignPageTest& t, const testsupport::AccountWebServer&) {
                        t.showString("http://127.0.0.1:" + t.accountPort() + "@elsewhere.example.com/");
                    }},
        ForeignPage{"StringWithoutBase",
                    [](ForeignPageTest& t, const testsupport::AccountWebServer&) { t.showString(std::nullopt); }}),
    [](const ::testing::TestParamInfo<ForeignPage>& info) { return std::string(info.param.name); });

// ---- Deep links ----

// Every key the client gathers for a launch (whichever branch gathers it), an account hint beyond
// the usual three, and the push token the client hands itself.
const char* const kGatheredKeys[] = {
    "os_name", "current_app_version", "os_version", "geofencing", "model", "brand", "formfactor", "device_name",
    "sourceID", "u", "h", "m", "acct", "errorLogs", "source_server", "mdn", "username", "password", "deviceMode",
    "SSOToken", "network_mode", "support_location_services", "jtkRegisterInd", "mot", "appName",
    "isWidgetInstalled", "dMRegisterInd", "showDataMeterAwarenessPopup", "mottoken"};

const std::string kToken(72, 'T');

// A launch that gathers all it can: stored account hints, account type, the data meter's
// confirmations and widget, an error-log entry and the carrier's sign-on token.
class DeepLinkTest : public ShellTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        withoutNotificationSettings();
        const std::string carrierToken = "5551234567" + kToken;
        dev::Device::update([&](dev::DeviceFacts& f) { f.carrierToken = fnd::Bytes(carrierToken.begin(), carrierToken.end()); });
        ASSERT_EQ(Support::storeStoreInfoInKeychain(
                      fnd::Value::dictionary({{"u", "jo"}, {"h", "h1"}, {"m", "m1"}, {"acct", "A-1"}})),
                  0);
        Support::storeSourceServer(std::string("PostPay"));
        QRLDataMeterUsageCache cache;
        cache.setJtkRegisterAck("Y");
        cache.setDmRegisteredAck("Y");
        cache.setLastTimeWidgetWasChecked(fnd::secondsSince1970());
        ErrorLog::add("kept", "1", "general");
    }
};

TEST_P(DeepLinkTest, AddsLaunchValuesButNeverReplacesAGatheredOne) {
    const bool running = GetParam();
    std::string link = "openjtk://?pageType=billing&campaign=c";
    for (const char* key : kGatheredKeys) link += std::string("&") + key + "=forged";

    testsupport::RecordedRequest launchPost;
    if (running) {
        launch();
        waitForPage();
        application().openURLFromApplication(link, "com.example.other");
        launchPost = waitForLaunch(2);
    } else {
        launch(link);
        launchPost = waitForLaunch();
    }
    ASSERT_EQ(launchPost.query, "billing");
    std::map<std::string, int> seen;
    for (const auto& [key, value] : testsupport::AccountWebServer::formFields(launchPost.body, true)) {
        EXPECT_NE(value, "forged") << key;
        EXPECT_EQ(++seen[key], 1) << key;
    }
    Fields f = fields(launchPost);
    EXPECT_EQ(f["campaign"], "c");
    EXPECT_EQ(f["acct"], "A-1");
    EXPECT_EQ(f["source_server"], "PostPay");
    EXPECT_EQ(f["SSOToken"], kToken);
    EXPECT_EQ(f["mdn"], "5551234567");
}

INSTANTIATE_TEST_SUITE_P(Launches, DeepLinkTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WhileRunning" : "ColdStart");
                         });

}  // namespace
}  // namespace shelltest
