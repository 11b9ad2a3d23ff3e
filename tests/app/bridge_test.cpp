// The JavaScript bridge and the tasks it runs: every task code's effect, the URL grammar, calls
// from a page of another origin, the home toolbar and the script texts.
#include "tests/app/ShellTest.h"

#include "app/ErrorLog.h"
#include "app/ScriptText.h"
#include "app/Support.h"
#include "datameter/QRLDataMeterUsageCache.h"

#include "platform/device/LocationManager.h"
#include "platform/ui/Button.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <functional>

namespace shelltest {
namespace {

// Drives bridge URLs through the web view of a launched client and checks what they leave behind:
// opened URLs, user defaults, keychain items, log text or a second launch POST. SetUp waits for
// the first page, task() builds a bridge URL, and navigate() simulates the script's location
// change and then settles, so the checks read finished work. Tables cover the task codes, usage
// samples and URL forms, and the single tests follow flows of several steps. The members are
// public because the lambdas in the task table act on the fixture from outside the class.
class BridgeTest : public ShellTest {
public:
    using ShellTest::client;
    using ShellTest::fields;
    using ShellTest::has;
    using ShellTest::waitForLaunch;

    void SetUp() override {
        ShellTest::SetUp();
        withoutNotificationSettings();
        launch();
        // The first launch POST is used up here, so a restart caused by a test is launch number 2.
        waitForPage();
    }
    // The page asks for a task the way its executeTask() does; true when the web view loaded it.
    bool task(const std::string& code, const std::string& json) {
        // Braces, quotes and spaces must be escaped to travel in a URL. Slashes inside the JSON do
        // no harm, because only the first two separators split the call.
        std::string escaped = fnd::url::addingPercentEncoding(json, fnd::url::CharacterSet::pathAllowed());
        return navigate("http://jshandler/executeTask/" + code + "/" + escaped);
    }
    bool navigate(const std::string& url) {
        // The result is kept before settling: it tells whether the web view accepted the URL,
        // while the task's effects may still be queued.
        bool loaded = client()->webview->simulateScriptLocationChange(url);
        settle();
        return loaded;
    }
    // The controller holds the splash weakly, so the splash counts as showing for as long as its
    // object lives.
    bool splashShows() { return !client()->splashScreen.expired(); }
    std::vector<std::string> opened() { return application().openedURLs(); }
    // Queued log writes are run first. A missing log reads as an empty string, so "deleted" and
    // "never written" look the same to the caller.
    std::string errorLog() {
        settle();
        return ErrorLog::readForLaunch().value_or("");
    }
    void allowSchemes(std::vector<std::string> prefixes) {
        // The prefixes are captured by value because the policy is called after this function has
        // returned.
        application().setURLPolicy([prefixes](const std::string& url) {
            for (const std::string& p : prefixes)
                if (url.rfind(p, 0) == 0) return true;
            return false;
        });
    }
};

struct TaskCase {
    const char* name;
    // Kept as text rather than a number so that rows can pass malformed codes such as "10011abc".
    const char* code;
    const char* json;
    // May be nullptr when the case needs no preparation; check must be given in each row, as it is
    // called without a test.
    std::function<void(BridgeTest&)> setUp;
    std::function<void(BridgeTest&)> check;
};

class Tasks : public BridgeTest, public ::testing::WithParamInterface<TaskCase> {};

TEST_P(Tasks, Effect) {
    const TaskCase& c = GetParam();
    if (c.setUp) c.setUp(*this);
    // An expectation rather than an assertion, so the row's own check still runs when this fails.
    EXPECT_FALSE(task(c.code, c.json)) << "a bridge URL is never loaded";
    c.check(*this);
}

// Each row is one test: the code and JSON sent, what to prepare, and what must have changed. The
// rows with odd codes show that leading digits decide: "10011abc" still runs 10011, while
// "abc10011" runs nothing and the splash stays.
const TaskCase kTasks[] = {
    {"OpenApplication", "10001", R"({"packageName":"otherapp://open now","url":"https://example.com/app"})",
     [](BridgeTest& t) { t.allowSchemes({"otherapp:", "https:"}); },
     [](BridgeTest& t) { EXPECT_EQ(t.opened(), std::vector<std::string>{"otherapp://open%20now"}); }},
    {"OpenPageWhenTheApplicationIsMissing", "10001",
     R"({"packageName":"otherapp://open","url":"https://example.com/app"})", nullptr,
     [](BridgeTest& t) { EXPECT_EQ(t.opened(), std::vector<std::string>{"https://example.com/app"}); }},
    {"Restart", "10010", R"({"clearcache":"true","modifiedSendParams":{"campaign":"x&y"},"version":"9"})", nullptr,
     [](BridgeTest& t) {
         // The value holds an ampersand to prove that it is encoded in the POST body; sent raw,
         // "x&y" would split and the field would decode to "x".
         Fields f = t.fields(t.waitForLaunch(2));
         EXPECT_EQ(f["campaign"], "x&y");
         EXPECT_EQ(fnd::UserDefaults::standard().stringForKey("version"), fnd::Value("9"));
     }},
    {"PageReady", "10011", "{}", nullptr,
     [](BridgeTest& t) {
         EXPECT_FALSE(t.splashShows());
         EXPECT_FALSE(t.client()->loadTimeoutTimer);
     }},
    {"PageReadyWithTrailingText", "10011abc", "", nullptr, [](BridgeTest& t) { EXPECT_FALSE(t.splashShows()); }},
    {"CodeWithoutDigits", "abc10011", "", nullptr, [](BridgeTest& t) { EXPECT_TRUE(t.splashShows()); }},
    {"Download", "10012", R"({"downloadURL":"https://example.com/files/bill.pdf"})", nullptr,
     [](BridgeTest& t) { EXPECT_EQ(t.opened(), std::vector<std::string>{"https://example.com/files/bill.pdf"}); }},
    {"LocationSettings", "10022", "", [](BridgeTest& t) { t.allowSchemes({"prefs:"}); },
     [](BridgeTest& t) { EXPECT_EQ(t.opened(), std::vector<std::string>{"prefs:root=LOCATION_SERVICES"}); }},
    {"SwitchAccount", "10025",
     R"({"username":"5550001111","password":"p'w","source_server":"PrePay","isPrepay":"true"})", nullptr,
     [](BridgeTest& t) {
         // A prepaid switch posts to a path of its own and sends the username under the name
         // "mdn". The apostrophe in the password must arrive unchanged.
         auto second = t.waitForLaunch(2);
         EXPECT_EQ(second.path, "/prepayhybrid/myaccprepaid");
         Fields f = t.fields(second);
         EXPECT_EQ(f["mdn"], "5550001111");
         EXPECT_EQ(f["password"], "p'w");
         EXPECT_EQ(f["source_server"], "PrePay");
     }},
    {"SwitchAccountWithoutCredentials", "10025", R"({"source_server":"PostPay"})", nullptr,
     [](BridgeTest& t) {
         // With no username in the JSON the field is left out altogether, not sent empty, while
         // the source server is still passed on.
         Fields f = t.fields(t.waitForLaunch(2));
         EXPECT_FALSE(t.has(f, "username"));
         EXPECT_EQ(f["source_server"], "PostPay");
     }},
    {"DeleteKeychainItem", "10040", "",
     [](BridgeTest&) { ASSERT_EQ(Support::storeStoreInfoInKeychain(fnd::Value::dictionary({{"u", "jo"}})), 0); },
     [](BridgeTest&) { EXPECT_FALSE(Support::getStoreInfoFromKeychain()); }},
    {"DeleteErrorLog", "10060", "", [](BridgeTest&) { ErrorLog::add("x", "1", "general"); },
     [](BridgeTest& t) { EXPECT_EQ(t.errorLog(), ""); }},
    {"DeleteMissingErrorLog", "10060", "", nullptr, [](BridgeTest& t) { EXPECT_EQ(t.errorLog(), ""); }},
    {"ApplicationSettings", "10090", "", [](BridgeTest& t) { t.allowSchemes({"app-settings:"}); },
     [](BridgeTest& t) { EXPECT_EQ(t.opened(), std::vector<std::string>{"app-settings:"}); }},
    {"DataMeterAwarenessShown", "10091", "", nullptr,
     [](BridgeTest&) {
         EXPECT_EQ(fnd::UserDefaults::standard().stringForKey("showDataMeterAwarenessPopup"), fnd::Value("N"));
     }},
    {"UnknownCode", "12345", R"({"downloadURL":"https://example.com/x"})", nullptr,
     [](BridgeTest& t) {
         // The JSON carries a valid downloadURL, so an empty list shows that the code, not the
         // content, selects the task. An unknown code is ignored without a log entry.
         EXPECT_TRUE(t.opened().empty());
         EXPECT_TRUE(t.splashShows());
         EXPECT_EQ(t.errorLog(), "");
     }},
    {"UnreadableJSON", "10012", "{not json", nullptr,
     [](BridgeTest& t) {
         EXPECT_TRUE(t.opened().empty());
         std::string log = t.errorLog();
         // The expected text stops before the line number, so edits to the logging source do not
         // break this check.
         EXPECT_NE(log.find("ServerAction::executeTask [Line "), std::string::npos) << log;
         EXPECT_NE(log.find("Failed to convert data to JSONDictionary with error:NSCocoaErrorDomain"), std::string::npos);
         EXPECT_NE(log.find(R"("Type":"json")"), std::string::npos);
     }},
};

// The row names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Codes, Tasks, ::testing::ValuesIn(kTasks),
                         [](const ::testing::TestParamInfo<TaskCase>& info) { return std::string(info.param.name); });

TEST_F(BridgeTest, SystemInitialisationCompleteEndToEnd) {
    // These three are set beforehand so that the later checks prove the task cleared them, rather
    // than finding them absent from the start.
    client()->setFromSwitchUsername("jo", "pw");
    client()->addModifiedSendParametersForLaunch(fnd::Value::dictionary({{"campaign", "x"}}));
    client()->setPageType(std::string("usage"));
    EXPECT_FALSE(task("10020", R"({
        "systemFlagsVO": {"geofencingEnabled": "Y", "dmShortPollTime": "120", "dmLongPollTime": "600",
                          "dmWidgetRemovalTime": "86400"},
        "SplashMessages": ["Hello"],
        "Store_Info": {"u": "jo", "h": "h1", "m": "m1"},
        "source_server": "PostPay",
        "DataMeterData": {"jtkRegisterAck": "Y", "dmRegisterAck": "Y", "Timestamp": "03/01/15 10:15 AM",
                          "DataUnits": "GB", "UsageData": "1.5", "MaximumAllowance": "4", "text": "Shared Data"}})"));

    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    EXPECT_EQ(defaults.arrayForKey("SplashMessages"), fnd::Value::array({"Hello"}));
    EXPECT_EQ(Support::getStoreInfoFromKeychain(), fnd::Value::dictionary({{"u", "jo"}, {"h", "h1"}, {"m", "m1"}}));
    EXPECT_EQ(Support::getSourceServer(), "PostPay");
    QRLDataMeterUsageCache cache;
    // The poll and removal times come as JSON strings and must read back as numbers.
    EXPECT_EQ(cache.shortPollTimeSeconds(), 120);
    EXPECT_EQ(cache.longPollTimeSeconds(), 600);
    EXPECT_EQ(cache.widgetRemovalTimeSeconds(), 86400);
    EXPECT_EQ(cache.jtkRegisterAck(), "Y");
    EXPECT_EQ(cache.dmRegisteredAck(), "Y");
    // Gigabytes are stored multiplied by 1048576, that is as kilobytes: "1.5" becomes 1572864 and
    // the allowance "4" becomes 4194304.
    EXPECT_EQ(cache.usage(), 1.5 * 1048576);
    EXPECT_EQ(cache.bucketSize(), 4.0 * 1048576);
    // "Shared Data" gives plan type 2; the usage samples below cover 1 for "My Data" and 3 for an
    // unlimited allowance.
    EXPECT_EQ(cache.planType(), 2);
    EXPECT_TRUE(cache.usageDate());

    EXPECT_FALSE(client()->modifiedSendParameters());
    EXPECT_FALSE(client()->deepLinkPageType());
    // This task also ends the loading phase, as page ready does: the splash goes and the load
    // timeout no longer runs.
    EXPECT_FALSE(splashShows());
    EXPECT_FALSE(client()->loadTimeoutTimer);
    EXPECT_TRUE(defaults.boolForKey("geoQrlEnabled"));

    // The next launch hands the stored hints back and sends no switch credentials.
    client()->clearCacheAndReload(std::nullopt, kReloadOptionRestart);
    Fields f = fields(waitForLaunch(2));
    EXPECT_EQ(f["u"], "jo");
    EXPECT_EQ(f["m"], "m1");
    // Credentials and extra parameters serve one launch only, so neither may turn up in this one.
    EXPECT_FALSE(has(f, "username"));
    EXPECT_FALSE(has(f, "campaign"));
}

TEST_F(BridgeTest, GeofencingOptInIsReportedOnceTheSystemFlagsArrived) {
    // The permission changes before any system flags have come, so nothing may be stored yet.
    dev::LocationServices::setAuthorizationStatus(dev::AuthorizationStatus::AuthorizedAlways);
    settle();
    EXPECT_FALSE(fnd::UserDefaults::standard().objectForKey("geofencingStatus")) << "no report before the flags";
    // The flag's value is "N" on purpose: the reports below depend on the flags having arrived,
    // not on geofencing being enabled.
    task("10020", R"({"systemFlagsVO": {"geofencingEnabled": "N"}})");
    dev::LocationServices::setAuthorizationStatus(dev::AuthorizationStatus::Denied);
    settle();
    // Denied and Restricted both mean "not opted in", so the second change must not repeat the
    // report; the count of 1 below checks this.
    dev::LocationServices::setAuthorizationStatus(dev::AuthorizationStatus::Restricted);
    settle();
    const auto& scripts = client()->webview->evaluatedScripts();
    EXPECT_EQ(std::count(scripts.begin(), scripts.end(), "U.geofencingOptin('N');"), 1);
    EXPECT_EQ(fnd::UserDefaults::standard().stringForKey("geofencingStatus"), fnd::Value("N"));
}

struct SampleCase {
    const char* name;
    bool sampleStoredBefore;
    const char* realEstDt;
    const char* allowance;
    bool stored;
    // This and the bucket are compared only when the sample is stored, so the row that keeps the
    // older sample leaves both at 0.
    long planType;
    // Given in the unit of the sample, which is MB in this test, so 2 is expected in the cache as
    // 2 * 1024 = 2048.
    double bucketGB;
};

class UsageSamples : public BridgeTest, public ::testing::WithParamInterface<SampleCase> {};

TEST_P(UsageSamples, StoredOnlyWhenNewOrReal) {
    const SampleCase& c = GetParam();
    QRLDataMeterUsageCache cache;
    // The earlier numbers differ from the new usage of 10240, so the check below can tell which
    // sample the cache holds.
    if (c.sampleStoredBefore) cache.updateUsageDataWithDate(1000, 1);
    std::string json = std::string(R"({"DataMeterData": {"dmRegisterAck": "Y", "Timestamp": "03/01/15 10:15 PM",)") +
                       R"("DataUnits": "MB", "UsageData": "10", "text": "My Data", "realEstDt": ")" + c.realEstDt +
                       R"(", "MaximumAllowance": ")" + c.allowance + R"("}, "SplashMessages": []})";
    // The task below sends an empty message list, which must not overwrite the messages already
    // stored.
    fnd::UserDefaults::standard().setObject("SplashMessages", fnd::Value::array({"kept"}));
    task("10020", json);
    EXPECT_EQ(cache.dmRegisteredAck(), "Y") << "confirmations are stored whatever the sample";
    EXPECT_EQ(fnd::UserDefaults::standard().arrayForKey("SplashMessages"), fnd::Value::array({"kept"}));
    // Compares two truth values, so a row can also demand that the new usage was not stored. 10 MB
    // is exactly 10240, so comparing doubles for equality is reliable here.
    EXPECT_EQ(cache.usage() == 10 * 1024.0, c.stored);
    if (c.stored) {
        EXPECT_EQ(cache.planType(), c.planType);
        EXPECT_EQ(cache.bucketSize(), c.bucketGB * 1024);
    }
}

// An existing sample survives when realEstDt is "N" and is replaced when it is "Y". The allowance
// "UNLMTD" gives plan type 3 and bucket 0, although the text is still "My Data".
INSTANTIATE_TEST_SUITE_P(Samples, UsageSamples,
                         ::testing::Values(SampleCase{"First", false, "N", "2", true, 1, 2},
                                           SampleCase{"OlderOneKept", true, "N", "2", false, 0, 0},
                                           SampleCase{"RealEstimateReplaces", true, "Y", "2", true, 1, 2},
                                           SampleCase{"Unlimited", false, "N", "UNLMTD", true, 3, 0}),
                         [](const ::testing::TestParamInfo<SampleCase>& info) { return std::string(info.param.name); });

// ---- The URL grammar and who may call ----

struct GrammarCase {
    const char* name;
    // A leading "$server/" stands for the account server of the running test.
    const char* url;
    bool loaded;
    bool pageReadyRan;
    bool jsonErrorLogged;
};

class Grammar : public BridgeTest, public ::testing::WithParamInterface<GrammarCase> {};

TEST_P(Grammar, SplitsAtTheFirstTwoSeparators) {
    const GrammarCase& c = GetParam();
    std::string url = c.url;
    // The table is built without access to the fixture's server, so the address is filled in here.
    // The marker is 8 characters long, which leaves "hybridClient/help.html?..." for the server to
    // complete.
    if (url.rfind("$server/", 0) == 0) url = server.url(url.substr(8));
    EXPECT_EQ(navigate(url), c.loaded);
    // Code 10011 removes the splash, so a missing splash is the sign that the task ran.
    EXPECT_EQ(!splashShows(), c.pageReadyRan);
    EXPECT_EQ(errorLog().find("JSONDictionary") != std::string::npos, c.jsonErrorLogged);
}

// "OneWord" has neither code nor JSON and still logs a JSON error. "%E0%A4" is a cut-off UTF-8
// sequence, so it cannot be decoded: the task does not run and nothing is logged. In the last row
// the bridge prefix sits in the query of an ordinary URL, which loads normally.
INSTANTIATE_TEST_SUITE_P(
    Urls, Grammar,
    ::testing::Values(GrammarCase{"EmptyJSON", "http://jshandler/executeTask/10011/", false, true, false},
                      GrammarCase{"EscapedJSON", "http://jshandler/executeTask/10011/%7B%22a%22%3A%22b%2Fc%22%7D", false,
                                  true, false},
                      GrammarCase{"PrefixAlone", "http://jshandler/", false, false, false},
                      GrammarCase{"OneWord", "http://jshandler/executeTask", false, false, true},
                      GrammarCase{"OtherCommand", "http://jshandler/otherTask/10011/", false, false, false},
                      GrammarCase{"UndecodableEscapes", "http://jshandler/executeTask/10011/%E0%A4", false, false,
                                  false},
                      GrammarCase{"PrefixInsideAnOrdinaryURL",
                                  "$server/hybridClient/help.html?next=http://jshandler/executeTask/10011/", true,
                                  false, false}),
    [](const ::testing::TestParamInfo<GrammarCase>& info) { return std::string(info.param.name); });

TEST_F(BridgeTest, CallFromAForeignPageIsRefused) {
    // A second running server has another origin, even when it serves the same path.
    testsupport::AccountWebServer elsewhere;
    ASSERT_TRUE(client()->webview->simulateLinkClick(elsewhere.url("hybridClient/index.html")));
    ASSERT_TRUE(runUntil([&] { return !client()->webview->isLoading(); }));
    // pageOrigin() has no trailing slash but baseUrl() does. Without this check the refusal below
    // could pass with the original page still on screen.
    ASSERT_EQ(client()->webview->pageOrigin() + "/", elsewhere.baseUrl());
    EXPECT_FALSE(task("10091", ""));
    // This is the real proof of refusal, since task() returns false for accepted calls too. From
    // the client's own page, code 10091 stores "N" under this key.
    EXPECT_FALSE(fnd::UserDefaults::standard().objectForKey("showDataMeterAwarenessPopup"));
    elsewhere.stop();
}

TEST_F(BridgeTest, LinkClickShowsTheHomeToolbarAndHomeRestarts) {
    auto toolbar = client()->homeButtonToolBar.lock();
    ASSERT_TRUE(toolbar);
    EXPECT_TRUE(toolbar->isHidden());
    EXPECT_TRUE(client()->webview->simulateLinkClick(server.url("hybridClient/help.html")));
    EXPECT_FALSE(toolbar->isHidden());
    // The constraint must follow the toolbar's actual height, not a fixed number.
    EXPECT_EQ(client()->bottomConstraint.lock()->constant(), toolbar->bounds().height());

    // The home button is expected as the toolbar's first subview; adding another view before it
    // breaks this test.
    auto home = std::dynamic_pointer_cast<ui::Button>(toolbar->subviews().at(0));
    ASSERT_TRUE(home);
    home->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    // Checked before the run loop turns: the toolbar hides as part of the press, not when the new
    // page arrives.
    EXPECT_TRUE(toolbar->isHidden());
    waitForLaunch(2);
}

TEST_F(BridgeTest, ScriptFunctionsAreInjectedOnceAndExecuteTaskAfterEveryLoad) {
    auto scripts = client()->webview->evaluatedScripts();
    // Asserted because the lines below index into the list. Entry 1 is the sendParams text, and
    // entries 2 and 3 are the same executeTask text, injected again.
    ASSERT_EQ(scripts.size(), 4u);
    EXPECT_EQ(scripts[1].rfind("function sendParams() { return 'os_name=IOS&", 0), 0u) << scripts[1];
    EXPECT_EQ(scripts[2], scripts[3]);
    EXPECT_EQ(scripts[3].rfind("function executeTask(param,jsonString) {", 0), 0u);
}

// Needs no fixture, as the function only maps text to text.
TEST(ScriptText, EscapesWhatCouldEndTheLiteral) {
    // Quotes and backslashes gain a backslash, and line ends become escape sequences. U+2028 and
    // U+2029 are included because older JavaScript engines treat them as line ends inside a
    // literal. Other non-ASCII text such as "café" stays as it is.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"it's", "it\\'s"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"back\\slash", "back\\\\slash"},
        {"line\r\nend", "line\\r\\nend"},
        {"sep\u2028para\u2029", "sep\\u2028para\\u2029"},
        {"caf\u00e9", "caf\u00e9"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(scriptStringLiteralContent(text), expected) << text;
}

}  // namespace
}  // namespace shelltest
