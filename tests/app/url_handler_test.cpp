// URLs opened in the application: the sign-on callback's alias registration and the deep links.
#include "tests/app/ShellTest.h"

#include "app/AlertPopupHandler.h"
#include "app/BaseViewController.h"

#include "platform/net/CookieStorage.h"

#include <algorithm>

namespace shelltest {
namespace {

const std::string kCallback = "https%3A%2F%2Fexample.com%2Fdone";

// A URL arrives either with a cold start, through launch(url), or in a running application,
// through open(). A sign-on URL with a callback posts its alias to the server and shows an overlay
// until the answer comes, and then the callback is opened. To look at the time in between, tests
// let the server hold its reply and release it with answerHeld(). Deep links go the other way,
// into the fields and the query of the web client's launch request.
class UrlHandlerTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        withoutNotificationSettings();
    }
    void open(const std::string& url) {
        application().openURLFromApplication(url, "com.example.signon");
        // Lets queued main loop work run, so that its effects are there when the caller looks.
        fnd::RunLoop::main().runPending();
    }
    std::vector<testsupport::RecordedRequest> aliasRequests() {
        return server.requests("POST", testsupport::AccountWebServer::kRegisterAlias);
    }
    // Counts and does not just search, so that a callback opened twice is noticed.
    long opened(const std::string& url) {
        auto urls = application().openedURLs();
        return std::count(urls.begin(), urls.end(), url);
    }
    // An overlay is recognised by an activity indicator as its first subview. Counting the views
    // on the root finds a second overlay, which the delegate's single pointer could not show.
    std::size_t overlaysOnRoot() {
        std::size_t n = 0;
        for (const ui::ViewRef& v : appDelegate->baseViewController->view()->subviews())
            if (!v->subviews().empty() && std::dynamic_pointer_cast<ui::ActivityIndicator>(v->subviews()[0])) ++n;
        return n;
    }
};

TEST_F(UrlHandlerTest, SignOnRegistersTheAliasBehindTheBusyOverlayThenOpensTheCallback) {
    ASSERT_TRUE(net::CookieStorage::shared().setCookie(cookie("ocsid", "s3ss", "signon.example.com")));
    // The reply has to be set before the launch, because the cold start itself sends the alias
    // request.
    server.reply("POST", testsupport::AccountWebServer::kRegisterAlias, testsupport::Reply::neverAnswers());
    launch("oidc://signon?alias=a%20b%26c%C3%A9&callback_url=" + kCallback);
    waitForLaunch();   // the cold start loads at once
    ASSERT_TRUE(server.waitForHeld(1));
    auto request = aliasRequests().at(0);
    // The alias stays escaped in the body. A bare & from %26 would end the field and begin a new
    // one.
    EXPECT_EQ(request.body, "alias=a%20b%26c%C3%A9");
    EXPECT_EQ(request.headerCount("Cookie"), 1u);
    EXPECT_EQ(request.header("Cookie"), "ocsid=s3ss");
    EXPECT_TRUE(appDelegate->mobileSSOLoadDisplaying);
    EXPECT_EQ(overlaysOnRoot(), 1u);

    // A load failure meanwhile is held back until the sign-on ends.
    AlertPopupHandler::sharedHandler()->displayReloadPopup("Error", "failed");
    EXPECT_FALSE(AlertPopupHandler::sharedHandler()->reloadAlertShowing());

    // Even a failed registration ends the sign-on: the callback opens, the overlay goes and the
    // alert held back above appears.
    ASSERT_TRUE(server.answerHeld(0, testsupport::Reply::withStatus(500)));
    ASSERT_TRUE(runUntil([&] { return !appDelegate->mobileSSOLoadDisplaying; }));
    EXPECT_EQ(opened("https://example.com/done"), 1);
    EXPECT_EQ(overlaysOnRoot(), 0u);
    EXPECT_FALSE(appDelegate->mobileSSOLoadingScreen);
    EXPECT_TRUE(AlertPopupHandler::sharedHandler()->reloadAlertShowing());
}

TEST_F(UrlHandlerTest, TwoCallbacksShareOneOverlayAndOpenTheLaterCallbackOnce) {
    launch();
    waitForLaunch();
    server.reply("POST", testsupport::AccountWebServer::kRegisterAlias, testsupport::Reply::neverAnswers());
    // The second sign-on arrives while the first is still held. It raises the request count to 2
    // but adds no overlay, and its callback takes the place of the first.
    open("oidc://signon?alias=first&callback_url=https%3A%2F%2Fexample.com%2F1");
    open("oidc://signon?alias=second&callback_url=https%3A%2F%2Fexample.com%2F2");
    ASSERT_TRUE(server.waitForHeld(2));
    EXPECT_EQ(overlaysOnRoot(), 1u);
    EXPECT_EQ(appDelegate->requestCount, 2);
    ASSERT_TRUE(server.answerHeld(0, testsupport::Reply::withStatus(200)));
    ASSERT_TRUE(runUntil([&] { return appDelegate->requestCount == 1; }));
    // With one request still open, no callback may be opened yet; that happens when the count
    // reaches 0.
    EXPECT_TRUE(application().openedURLs().empty());
    // Index 0 again: the first request has left the held list, so the second has moved up.
    ASSERT_TRUE(server.answerHeld(0, testsupport::Reply::withStatus(200)));
    ASSERT_TRUE(runUntil([&] { return appDelegate->requestCount == 0; }));
    EXPECT_EQ(application().openedURLs(), std::vector<std::string>{"https://example.com/2"});
    EXPECT_EQ(overlaysOnRoot(), 0u);
}

TEST_F(UrlHandlerTest, TheCallbackOpensAsTheQueryWritesItOrUnescapedWhenEscapedWhole) {
    launch();
    waitForLaunch();
    struct Case {
        const char* callback;   // as written in the query
        const char* opened;
    } cases[] = {
        {"https://example.com/back?x=a+b", "https://example.com/back?x=a+b"},
        {"https://example.com/a%2Fb", "https://example.com/a%2Fb"},
        {"https%3A%2F%2Fexample.com%2Fdone", "https://example.com/done"},
        {"https%3A%2F%2Fexample.com%2Fq%3Fa%3Db+c", "https://example.com/q?a=b+c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.callback);
        // The rows share one application and one server, so each is measured against the counts
        // from before it.
        const std::size_t sent = aliasRequests().size(), opens = application().openedURLs().size();
        open(std::string("oidc://signon?alias=a+b&callback_url=") + c.callback);
        ASSERT_TRUE(runUntil([&] { return appDelegate->requestCount == 0 && aliasRequests().size() == sent + 1; }));
        EXPECT_EQ(aliasRequests().back().body, "alias=a%20b");
        ASSERT_TRUE(runUntil([&] { return application().openedURLs().size() == opens + 1; }));
        EXPECT_EQ(application().openedURLs().back(), c.opened);
    }
}

TEST_F(UrlHandlerTest, SignOnWithoutCallbackOnlyLaunches) {
    launch("oidc://signon?alias=a");
    Fields f = fields(waitForLaunch());
    EXPECT_EQ(f["sourceID"], "jtk");
    // Gives a wrongly sent request time to arrive, as an empty list checked at once would prove
    // little.
    settle();
    EXPECT_TRUE(aliasRequests().empty());
    EXPECT_FALSE(appDelegate->mobileSSOLoadingScreen);
}

// The sign-on scheme is matched by exact case. In capitals the same URL counts as an ordinary
// opening URL, which the source "jtk_url" shows in place of "jtk".
TEST_F(UrlHandlerTest, SignOnSchemeInCapitalsIsAnOrdinaryURL) {
    launch("OIDC://signon?alias=a&callback_url=" + kCallback);
    Fields f = fields(waitForLaunch());
    EXPECT_EQ(f["sourceID"], "jtk_url");
    settle();
    EXPECT_TRUE(aliasRequests().empty());
}

TEST_F(UrlHandlerTest, DeepLinkWhileRunningRestartsOnItsPageWithoutReplacingGatheredValues) {
    const std::string mdn = "5551234567";
    // 10 digits and 72 characters make the 82 that split into subscriber number and token, so the
    // device supplies both values.
    const std::string token = mdn + std::string(72, 'T');
    dev::Device::update([&](dev::DeviceFacts& f) { f.carrierToken = fnd::Bytes(token.begin(), token.end()); });
    launch();
    waitForPage();
    // The link's own mdn, SSOToken and os_name have to lose against the values gathered from the
    // device. Only a field the application does not fill itself, here campaign, is taken over,
    // unescaped to "c&d". The page type becomes the query of the start URL.
    open("openJTK://?pageType=billing&mdn=5550000000&SSOToken=forged&os_name=X&campaign=c%26d");
    auto second = waitForLaunch(2);
    EXPECT_EQ(second.query, "billing");
    Fields f = fields(second);
    EXPECT_EQ(f["campaign"], "c&d");
    EXPECT_EQ(f["mdn"], mdn);
    EXPECT_EQ(f["SSOToken"], std::string(72, 'T'));
    EXPECT_EQ(f["os_name"], "IOS");
}

TEST_F(UrlHandlerTest, DeepLinkWithoutPageTypeLeavesARunningApplicationAlone) {
    launch();
    waitForPage();
    auto webview = client()->webview;
    open("openjtk://?campaign=c");
    settle();
    // The same web view object and a single launch together show that nothing was reloaded.
    EXPECT_EQ(client()->webview, webview);
    EXPECT_EQ(server.launches().size(), 1u);
}

}  // namespace
}  // namespace shelltest
