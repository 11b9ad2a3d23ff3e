// The web client's load: the time-out on the clock with its pause in the background, load
// failures, and the reload options.
#include "tests/app/ShellTest.h"

#include "app/AlertPopupHandler.h"
#include "app/ErrorLog.h"

#include "platform/net/CookieStorage.h"
#include "platform/net/HTTPURLResponse.h"
#include "platform/net/URLCache.h"
#include "platform/foundation/UserDefaults.h"

namespace shelltest {
namespace {

// The text of the alert after a time-out. A load failure brings up the same kind of alert with the
// error's description.
constexpr const char* kTimeoutMessage =
    "A communication error has occurred. Please ensure Internet connection and try again.";

// launch() starts the web client, and waitForPage() brings it to the point where the load time-out
// is running on the test clock. A time-out and a failed load both end in the shared handler's
// reload alert and in the error log. A reload then goes through the client again, and
// waitForLaunch(2) waits for its second start request.
class WebClientTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        withoutNotificationSettings();
    }
    std::shared_ptr<AlertPopupHandler> alerts() { return AlertPopupHandler::sharedHandler(); }
    // Null when no alert is held or when it is of another class, so callers first check that one
    // is showing.
    std::shared_ptr<ui::AlertController> reloadAlert() {
        return std::dynamic_pointer_cast<ui::AlertController>(alerts()->reloadAlert);
    }
    std::string errorLog() {
        // Lets outstanding work finish before the log is read, so that an entry still on its way
        // is included.
        settle();
        return ErrorLog::readForLaunch().value_or("");
    }
};

TEST_F(WebClientTest, TimeoutShowsTheReloadAlertAfterSixtySeconds) {
    launch();
    waitForPage();
    // 59.5 and 0.5 seconds make exactly 60, so the limit is checked from both sides.
    advance(59.5);
    EXPECT_FALSE(alerts()->reloadAlertShowing());
    advance(0.5);
    ASSERT_TRUE(alerts()->reloadAlertShowing());
    EXPECT_EQ(reloadAlert()->title(), "Error");
    EXPECT_EQ(reloadAlert()->message(), kTimeoutMessage);
    // With its delegate taken away, the abandoned web view can no longer report a late finish or
    // failure to the client.
    EXPECT_FALSE(client()->webview->delegate());
    EXPECT_FALSE(client()->splashScreen.expired()) << "the splash stays under the reload alert";
    EXPECT_NE(errorLog().find("Error: Timeout"), std::string::npos);

    ASSERT_TRUE(reloadAlert()->pressAction(reloadAlert()->actionWithTitle("Reload App")));
    waitForLaunch(2);
    EXPECT_FALSE(alerts()->reloadAlertShowing());
}

TEST_F(WebClientTest, TimeoutPausesInTheBackground) {
    launch();
    waitForPage();
    advance(20);
    application().enterBackground();
    // 60 seconds less the 20 already used. The rest is saved on entering the background, so the
    // 300 seconds below do not count.
    EXPECT_DOUBLE_EQ(client()->timeLeftTillTimeout, 40);
    advance(300);
    EXPECT_FALSE(alerts()->reloadAlertShowing());
    application().enterForeground();
    // The time-out goes on with the saved 40 seconds and not with a new 60: 39.5 is still quiet,
    // and 0.5 more brings the alert.
    advance(39.5);
    EXPECT_FALSE(alerts()->reloadAlertShowing());
    advance(0.5);
    EXPECT_TRUE(alerts()->reloadAlertShowing());
}

TEST_F(WebClientTest, NoTimeoutOnceThePageIsReady) {
    launch();
    waitForPage();
    // These two calls put the client in the state of a page that is ready. There is then no time
    // left to save, so the background stores kNoPausedTimeout and the foreground starts no timer.
    client()->stopTimeoutTimer();
    client()->removeSplashScreen();
    application().enterBackground();
    EXPECT_EQ(client()->timeLeftTillTimeout, MainWebviewViewController::kNoPausedTimeout);
    application().enterForeground();
    EXPECT_FALSE(client()->loadTimeoutTimer);
    // Even a direct call has to do nothing now, which covers a timer that fires just as the page
    // becomes ready.
    client()->timeout();
    advance(120);
    EXPECT_FALSE(alerts()->reloadAlertShowing());
}

TEST_F(WebClientTest, LoadFailureShowsItsDescription) {
    // Set before the launch, so that the first start request already meets the broken connection.
    server.reply("POST", testsupport::AccountWebServer::kPostpayStart, testsupport::Reply::reset());
    launch();
    ASSERT_TRUE(runUntil([&] { return alerts()->reloadAlertShowing(); }));
    EXPECT_EQ(reloadAlert()->title(), "Error");
    EXPECT_FALSE(reloadAlert()->message().empty());
    EXPECT_FALSE(client()->loadTimeoutTimer) << "the time-out stops with the failure";
    EXPECT_NE(errorLog().find("Webview failed with error:NSURLErrorDomain"), std::string::npos);
}

// -999 is the code for a cancelled request, which is no failure of the page. The timer has to keep
// running, because otherwise a load that never finishes would go unnoticed.
TEST_F(WebClientTest, CancelledLoadIsIgnored) {
    launch();
    waitForPage();
    client()->webViewDidFailLoadWithError(*client()->webview, fnd::makeError("NSURLErrorDomain", -999, "cancelled"));
    EXPECT_FALSE(alerts()->reloadAlertShowing());
    EXPECT_TRUE(client()->loadTimeoutTimer);
}

TEST_F(WebClientTest, DeepLinkPageTypeRidesInTheStartURL) {
    launch();
    waitForPage();
    // Set before the reload, which builds the start URL from it. The spaces and the & are escaped,
    // so the page type remains one piece in the query.
    client()->setPageType(std::string("bill & pay"));
    client()->clearCacheAndReload(std::nullopt, kReloadOptionRestart);
    EXPECT_EQ(waitForLaunch(2).query, "bill%20%26%20pay");
}

TEST_F(WebClientTest, VersionReachesTheNextWebView) {
    launch();
    waitForPage();
    // The version function is the first script the web view runs. "-1" is the answer while no
    // version is stored.
    EXPECT_EQ(client()->webview->evaluatedScripts().at(0), "function getClientVersion() { return '-1'; }; ");
    // The quote in 4'2 would end the script's string early, so it gets a backslash there, while
    // the defaults keep the plain text.
    client()->clearCacheAndReload(std::string("4'2"), kReloadOptionRestart);
    waitForLaunch(2);
    EXPECT_EQ(fnd::UserDefaults::standard().stringForKey("version"), fnd::Value("4'2"));
    EXPECT_EQ(client()->webview->evaluatedScripts().at(0), "function getClientVersion() { return '4\\'2'; }; ");
}

TEST_F(WebClientTest, QABuildStartsFromTheTestScreenChoice) {
    dev::Device::update([](dev::DeviceFacts& f) { f.qaBuild = true; });
    launch();
    settle();
    EXPECT_FALSE(client()->testScreen.expired());
    EXPECT_TRUE(client()->splashScreen.expired());
    // No web view exists before a choice is made, so nothing can load from a default root in the
    // meantime.
    EXPECT_FALSE(client()->webview);

    auto root = fnd::Url::parse(server.url("qa01/"));
    ASSERT_TRUE(root);
    // The number and the start page go straight to the client, as if the screen had finished. The
    // page is resolved against the qa01/ root, and the client has to keep that root as its base
    // URL.
    client()->testScreenFinished("5559990000", fnd::Url::resolve("prepayhybrid/myaccprepaid", *root));
    const std::string qaStart = "/qa01/prepayhybrid/myaccprepaid";
    ASSERT_TRUE(runUntil([&] { return !server.requests("POST", qaStart).empty(); }));
    EXPECT_EQ(fields(server.requests("POST", qaStart).at(0))["mdn"], "5559990000");
    EXPECT_TRUE(client()->testScreen.expired());
    EXPECT_EQ(client()->baseUrl()->absoluteString(), server.url("qa01/"));
}

// The options are bits: 1 restarts, 2 empties the cache and 4 deletes the cookies. 6 is 2 + 4 and
// clears both without a restart, and 7 does all three.
struct ReloadCase {
    long options;
    bool cacheEmptied, cookiesDeleted, restarted;
};

class ReloadOptions : public WebClientTest, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(ReloadOptions, EachBitDoesItsPart) {
    launch();
    waitForPage();
    net::URLRequest cached("https://example.com/a.css");
    auto response = std::make_shared<net::HTTPURLResponse>(cached.url(), 200, std::vector<std::string>{});
    net::URLCache::shared()->storeCachedResponse(cached, response, fnd::Bytes{'x'});
    // Makes sure that the entry is there to begin with, as its absence after the call would
    // otherwise mean nothing.
    ASSERT_TRUE(net::URLCache::shared()->cachedResponseForRequest(cached));
    ASSERT_TRUE(net::CookieStorage::shared().setCookie(cookie("sid", "1", "example.com")));
    auto firstWebView = client()->webview;

    client()->clearCacheAndReload(std::nullopt, GetParam().options);
    // Gives a restart that should not happen the time to show before the launches are counted.
    settle();
    EXPECT_EQ(!net::URLCache::shared()->cachedResponseForRequest(cached), GetParam().cacheEmptied);
    EXPECT_EQ(net::CookieStorage::shared().cookies().empty(), GetParam().cookiesDeleted);
    if (GetParam().restarted) {
        waitForLaunch(2);
        EXPECT_NE(client()->webview, firstWebView);
    } else {
        EXPECT_EQ(client()->webview, firstWebView);
        EXPECT_EQ(server.launches().size(), 1u);
    }
}

// The rows with 1, 2 and 4 alone show that no bit does another's work: a plain restart keeps both
// the cache and the cookies.
INSTANTIATE_TEST_SUITE_P(Bits, ReloadOptions,
                         ::testing::Values(ReloadCase{1, false, false, true}, ReloadCase{2, true, false, false},
                                           ReloadCase{4, false, true, false}, ReloadCase{6, true, true, false},
                                           ReloadCase{7, true, true, true}));

}  // namespace
}  // namespace shelltest
