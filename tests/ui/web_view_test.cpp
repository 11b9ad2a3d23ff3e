// The headless web view against the loopback account web server: navigations reach the delegate
// with their types, loads go out as built with the shared cookies, the page on screen can be
// read, scripts are recorded in order, and every way a load fails reaches didFailLoadWithError.
#include "tests/support/AccountWebServer.h"
#include "tests/support/TestEnvironment.h"

#include "platform/ui/WebView.h"

#include "platform/net/CookieStorage.h"
#include "platform/net/URLError.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::AccountWebServer;
using testsupport::Reply;
using ui::WebView;
using ui::WebViewNavigationType;

// Only the types these tests expect have names; another one is recorded as "?" and makes the
// comparison of calls fail.
const char* typeName(WebViewNavigationType t) {
    return t == WebViewNavigationType::LinkClicked ? "link" : t == WebViewNavigationType::Other ? "other" : "?";
}

// Records the delegate's calls; refuses bridge navigations, as the account client does.
struct Recorder : ui::WebViewDelegate {
    // One entry for each call, in order of arrival, so a test can compare the whole sequence and
    // notice a call too many.
    std::vector<std::string> calls;
    std::vector<std::string> mainDocuments;
    // Keeps the code of the latest failure; clearing calls does not reset it.
    long lastError = 0;

    bool webViewShouldStartLoadWithRequestNavigationType(WebView&, const net::URLRequest& request,
                                                         WebViewNavigationType type) override {
        calls.push_back(std::string("should ") + typeName(type) + " " + request.url());
        mainDocuments.push_back(request.mainDocumentURL());
        // With a start position of 0, rfind can match at the beginning only, so this is a prefix
        // test; bridge addresses get false and are not loaded.
        return request.url().rfind("http://jshandler/", 0) != 0;
    }
    void webViewDidStartLoad(WebView&) override { calls.push_back("start"); }
    void webViewDidFinishLoad(WebView&) override { calls.push_back("finish"); }
    void webViewDidFailLoadWithError(WebView&, const fnd::ErrorRef& error) override {
        lastError = error->code;
        calls.push_back("fail " + std::to_string(error->code));
    }
    // Looks at the last entry alone, so a "finish" left from an earlier load would end the next
    // wait at once. Clear calls before loading again, or wait for a count.
    bool ended() const { return !calls.empty() && (calls.back() == "finish" || calls.back().rfind("fail", 0) == 0); }
};

class WebViewTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The storage is shared by the whole process, so cookies from an earlier test would go out
        // with this one's requests.
        net::CookieStorage::shared().deleteAllCookies();
        web = std::make_shared<WebView>(ui::Rect{0, 0, 320, 480});
        recorder = std::make_shared<Recorder>();
        web->setDelegate(recorder);
    }

    // Returns when the load finishes or fails, whichever comes. A failed ASSERT leaves only this
    // helper, so the calling test goes on after a time-out.
    void load(const net::URLRequest& request) {
        web->loadRequest(request);
        ASSERT_TRUE(runUntil([&] { return recorder->ended(); }));
    }

    AccountWebServer server;
    std::shared_ptr<WebView> web;
    std::shared_ptr<Recorder> recorder;
};

TEST_F(WebViewTest, NavigationsReachTheDelegateAndLoadAsBuilt) {
    net::HTTPCookie cookie;
    cookie.name = "JSESSIONID";
    cookie.value = "abc";
    // The domain has no port, so the cookie matches whichever one the server listens on.
    cookie.domain = "127.0.0.1";
    ASSERT_TRUE(net::CookieStorage::shared().setCookie(cookie));

    std::string start = server.url(AccountWebServer::kPostpayStart);
    net::URLRequest request(start, net::URLRequestCachePolicy::useProtocolCachePolicy, 60);
    request.setHTTPMethod("POST");
    request.setHTTPBody(std::string_view("os_name=IOS&mdn=5551234"));
    request.setValue("no-cache", "Cache-Control");
    load(request);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"should other " + start, "start", "finish"}));
    ASSERT_EQ(server.launches().size(), 1u);
    auto sent = server.launches()[0];
    EXPECT_EQ(sent.body, "os_name=IOS&mdn=5551234");
    EXPECT_EQ(sent.header("Cache-Control"), "no-cache");
    EXPECT_EQ(sent.header("Cookie"), "JSESSIONID=abc");
    EXPECT_NE(web->pageText().find("<h1>My Account</h1>"), std::string::npos);
    EXPECT_EQ(web->pageOrigin(), "http://127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(web->request().HTTPMethod(), "POST");
    EXPECT_FALSE(web->isLoading());

    // A link in the page, a bridge call the delegate refuses, and a frame of the page.
    server.reply("GET", "/hybridClient/help.html", Reply::html("<p>Help</p>"));
    recorder->calls.clear();
    std::string help = server.url("hybridClient/help.html");
    EXPECT_TRUE(web->simulateLinkClick(help));
    ASSERT_TRUE(runUntil([&] { return recorder->ended(); }));
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"should link " + help, "start", "finish"}));
    EXPECT_EQ(web->pageText(), "<p>Help</p>");
    EXPECT_EQ(web->pageURL(), help);

    recorder->calls.clear();
    // Taken before the bridge call and compared after the frame's load. Only the frame may reach
    // the server, hence the + 1 below.
    std::size_t requests = server.requestCount();
    EXPECT_FALSE(web->simulateScriptLocationChange("http://jshandler/executeTask/10011/{}"));
    // A refused navigation is over at once, with neither "start" nor "fail", so there is nothing
    // to wait for.
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"should other http://jshandler/executeTask/10011/{}"}));

    recorder->mainDocuments.clear();
    // calls still ends with the bridge's "should" entry, so ended() stays false until the frame's
    // load is over, without clearing the list.
    EXPECT_TRUE(web->simulateFrameLoad(server.url("hybridClient/frame.html")));
    ASSERT_TRUE(runUntil([&] { return recorder->ended(); }));
    // The main document of a frame's request is the page that holds it, not the frame's own
    // address.
    EXPECT_EQ(recorder->mainDocuments, (std::vector<std::string>{help}));
    EXPECT_EQ(web->pageURL(), help);   // a frame leaves the page on screen
    EXPECT_EQ(server.requestCount(), requests + 1);
}

TEST_F(WebViewTest, ScriptsAreRecordedInOrderAndAnsweredAsScripted) {
    web->answerScript("getClientVersion()", "2.2.200");
    web->answerScriptsWithPrefix("onResume(", "resumed");
    web->answerScriptsWithPrefix("onResume(1", "longest prefix");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("getClientVersion()"), "2.2.200");
    // A script with no prepared answer gives an empty string and is recorded all the same.
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("onPause();"), "");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("onResume(250);"), "resumed");
    // This matches both prefixes, and the longer one decides.
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("onResume(1500);"), "longest prefix");
    EXPECT_EQ(web->evaluatedScripts(),
              (std::vector<std::string>{"getClientVersion()", "onPause();", "onResume(250);", "onResume(1500);"}));
}

TEST_F(WebViewTest, FailuresReachTheDelegate) {
    // Nothing listens on the port of a stopped server.
    testsupport::LoopbackServer gone;
    // Taken before the stop, while the server still has the port that the address names.
    std::string closed = gone.url("page");
    gone.stop();
    load(net::URLRequest(closed));
    EXPECT_EQ(recorder->lastError, net::kURLErrorCannotConnectToHost);

    // The request's time-out runs on the clock.
    server.reply("GET", "/slow", Reply::neverAnswers());
    recorder->calls.clear();
    web->loadRequest(net::URLRequest(server.url("slow"), net::URLRequestCachePolicy::useProtocolCachePolicy, 5));
    // The request must be under way before the clock moves, so that the 5 seconds count against
    // it.
    ASSERT_TRUE(server.waitForHeld(1));
    advance(5);
    ASSERT_TRUE(runUntil([&] { return recorder->ended(); }));
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"should other " + server.url("slow"), "start", "fail -1001"}));
    EXPECT_FALSE(web->isLoading());

    // A load that is stopped, or replaced by another, fails as cancelled.
    recorder->calls.clear();
    web->loadRequest(net::URLRequest(server.url("slow")));
    // Two calls are "should" and "start": the load has begun and cannot end by itself, as the
    // server never answers.
    ASSERT_TRUE(runUntil([&] { return recorder->calls.size() == 2; }));
    web->stopLoading();
    // Loading ends at once, but the failure may reach the delegate later, so the test waits for
    // it.
    EXPECT_FALSE(web->isLoading());
    ASSERT_TRUE(runUntil([&] { return recorder->ended(); }));
    EXPECT_EQ(recorder->calls.back(), "fail -999");

    recorder->calls.clear();
    web->loadRequest(net::URLRequest(server.url("slow")));
    ASSERT_TRUE(runUntil([&] { return recorder->calls.size() == 2; }));
    web->loadHTMLString("<b>now</b>", std::nullopt);
    // ended() would not do here, because the "fail" of the old load comes before the end of the
    // new one. Six calls are two from the slow load, its failure, and three from the string.
    ASSERT_TRUE(runUntil([&] { return recorder->calls.size() == 6; }));
    // The delegate is asked about the new page first; the old load is cancelled after that and
    // before the new one starts.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"should other " + server.url("slow"), "start",
                                                         "should other about:blank", "fail -999", "start", "finish"}));
    server.releaseHeld();

    // The delegate may let a scheme through that no page can be loaded from.
    recorder->calls.clear();
    load(net::URLRequest("ios://reloadHomeStoreViewIndex()"));
    // The recorder refuses only the bridge prefix, so this address gets past it and the load
    // itself fails.
    EXPECT_EQ(recorder->lastError, net::kURLErrorUnsupportedURL);
}

TEST_F(WebViewTest, StringsAndDataArePagesToo) {
    web->loadHTMLString("<div id='foo'>Overview</div>", std::nullopt);
    ASSERT_TRUE(runUntil([&] { return recorder->ended(); }));
    // Without a base address the page counts as about:blank, and its origin is empty.
    EXPECT_EQ(web->pageURL(), "about:blank");
    EXPECT_EQ(web->pageOrigin(), "");
    EXPECT_EQ(web->pageText(), "<div id='foo'>Overview</div>");

    std::string svg = "<svg><polygon id=\"_x31_234_1_\" opacity=\"0.0\"/></svg>";
    web->loadData(fnd::Bytes(svg.begin(), svg.end()), "image/svg+xml", "", "https://maps.example/");
    // calls was not cleared, so ended() is already true from the first page. Three calls for each
    // page make six.
    ASSERT_TRUE(runUntil([&] { return recorder->calls.size() == 6; }));
    EXPECT_EQ(web->pageMIMEType(), "image/svg+xml");
    EXPECT_EQ(web->pageText(), svg);
    // The base address gives the page its origin, without the closing slash.
    EXPECT_EQ(web->pageOrigin(), "https://maps.example");
    // The page came from memory, so there is no response to show.
    EXPECT_FALSE(web->pageResponse());
}

}  // namespace
