// The web view on the browser engine: pages run their scripts, every navigation reaches the
// delegate with its type before the network, requests go out through the HTTP layer.
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestEnvironment.h"

#include "platform/ui/WebView.h"

#include "platform/net/CookieStorage.h"
#include "platform/net/URLError.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::LoopbackServer;
using testsupport::Reply;
using ui::WebView;
using ui::WebViewNavigationType;

const char* typeName(WebViewNavigationType t) {
    switch (t) {
    case WebViewNavigationType::LinkClicked: return "link";
    case WebViewNavigationType::FormSubmitted: return "form";
    case WebViewNavigationType::BackForward: return "back";
    case WebViewNavigationType::Reload: return "reload";
    case WebViewNavigationType::FormResubmitted: return "resubmit";
    case WebViewNavigationType::Other: return "other";
    }
    return "?";
}

// Records the delegate's calls; refuses bridge navigations and whatever it is told to.
struct Recorder : ui::WebViewDelegate {
    std::vector<std::string> calls;
    std::vector<std::string> refused = {"http://jshandler/"};

    bool webViewShouldStartLoadWithRequestNavigationType(WebView&, const net::URLRequest& request,
                                                         WebViewNavigationType type) override {
        calls.push_back(std::string("should ") + typeName(type) + " " + request.url());
        for (const auto& prefix : refused)
            if (request.url().rfind(prefix, 0) == 0) return false;
        return true;
    }
    void webViewDidStartLoad(WebView&) override { calls.push_back("start"); }
    void webViewDidFinishLoad(WebView&) override { calls.push_back("finish"); }
    void webViewDidFailLoadWithError(WebView&, const fnd::ErrorRef& error) override {
        calls.push_back("fail " + std::to_string(error->code));
    }
    bool saw(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
    std::size_t count(const std::string& call) const { return std::count(calls.begin(), calls.end(), call); }
};

class WebEngineTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        WebView::setDefaultEngine(ui::WebViewEngine::Browser);
        net::CookieStorage::shared().deleteAllCookies();
        web = std::make_shared<WebView>(ui::Rect{0, 0, 320, 480});
        recorder = std::make_shared<Recorder>();
        web->setDelegate(recorder);
    }
    void TearDown() override {
        web.reset();
        AppTest::TearDown();
    }
    // Loads a page and waits until it finished.
    void open(const std::string& url) {
        std::size_t finished = recorder->count("finish");
        web->loadRequest(net::URLRequest(url));
        ASSERT_TRUE(runUntil([&] { return recorder->count("finish") > finished; })) << testing::PrintToString(recorder->calls);
    }
    bool waitFor(const std::string& call) {
        return runUntil([&] { return recorder->saw(call); });
    }

    LoopbackServer server;
    std::shared_ptr<WebView> web;
    std::shared_ptr<Recorder> recorder;
};

TEST_F(WebEngineTest, PageScriptReachesTheDelegateWhole) {
    server.reply("GET", "/start", Reply::html(R"(<body>Hello page
<script>window.addEventListener('load', function() {
  window.location = 'http://jshandler/executeTask/10011/' + encodeURIComponent('{"a":"x/y#z?w%"}');
});</script></body>)"));
    open(server.url("start"));
    EXPECT_EQ(web->pageURL(), server.url("start"));
    EXPECT_EQ(web->pageOrigin() + "/", server.baseUrl());
    EXPECT_EQ(web->pageText(), "Hello page");
    ASSERT_TRUE(waitFor("should other http://jshandler/executeTask/10011/%7B%22a%22%3A%22x%2Fy%23z%3Fw%25%22%7D"))
        << testing::PrintToString(recorder->calls);
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("location.href"), server.url("start"));
}

}  // namespace
