// The web view on the browser engine: pages run their scripts, every navigation reaches the
// delegate with its type before the network, requests go out through the HTTP layer.
#include "tests/support/LoopbackServer.h"
#include "tests/support/Pixels.h"
#include "tests/support/TestEnvironment.h"

#include "platform/render/Painter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/WebView.h"
#include "platform/web/Browser.h"

#include "platform/device/Application.h"
#include "platform/net/CookieStorage.h"
#include "platform/net/URLError.h"
#include "platform/foundation/Text.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::LoopbackServer;
using testsupport::Reply;
using ui::WebView;
using ui::WebViewNavigationType;

// Gives the word that stands for a type in the recorded calls. The tests compare whole strings, so
// changing a word here means changing what they expect. A value outside the listed ones leaves the
// switch and comes out as "?".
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
    // One entry per callback, oldest first: the question with its type and URL, "start", "finish",
    // or "fail" with the error's code, as in "fail -999". It grows until a test clears it.
    std::vector<std::string> calls;
    // Matched as prefixes of the URL, so this one entry turns down every bridge call whatever
    // follows the host. Tests append their own.
    std::vector<std::string> refused = {"http://jshandler/"};

    bool webViewShouldStartLoadWithRequestNavigationType(WebView&, const net::URLRequest& request,
                                                         WebViewNavigationType type) override {
        // The question is recorded before the answer is worked out, so a refused navigation leaves
        // its entry too.
        calls.push_back(std::string("should ") + typeName(type) + " " + request.url());
        // rfind() with position 0 can only match at the very start, so a prefix that turns up
        // later in the URL, say in a query, refuses nothing.
        for (const auto& prefix : refused)
            if (request.url().rfind(prefix, 0) == 0) return false;
        return true;
    }
    void webViewDidStartLoad(WebView&) override { calls.push_back("start"); }
    void webViewDidFinishLoad(WebView&) override { calls.push_back("finish"); }
    void webViewDidFailLoadWithError(WebView&, const fnd::ErrorRef& error) override {
        calls.push_back("fail " + std::to_string(error->code));
    }
    // Compares whole entries: "should link" without its URL finds nothing.
    bool saw(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
    // The helpers below take this number before they act and wait for it to rise, which tells a
    // new "finish" from those of earlier loads.
    std::size_t count(const std::string& call) const { return std::count(calls.begin(), calls.end(), call); }
};

class WebEngineTest : public testsupport::AppTest {
protected:
    // The base fixture comes up first, and the engine is chosen before the view is constructed.
    // The cookie store is shared by the whole process, so it is emptied here to keep one test's
    // cookies out of the next one's requests.
    void SetUp() override {
        AppTest::SetUp();
        WebView::setDefaultEngine(ui::WebViewEngine::Browser);
        net::CookieStorage::shared().deleteAllCookies();
        web = std::make_shared<WebView>(ui::Rect{0, 0, 320, 480});
        recorder = std::make_shared<Recorder>();
        web->setDelegate(recorder);
    }
    // The view is let go before the base fixture is torn down, the reverse of the order in
    // SetUp().
    void TearDown() override {
        web.reset();
        AppTest::TearDown();
    }
    // Loads a page and waits until it finished.
    void open(const std::string& url) {
        // With one load already finished the count is 1, and only a second "finish" ends the wait.
        // Waiting for the mere presence of "finish" would return at once on every later open().
        std::size_t finished = recorder->count("finish");
        web->loadRequest(net::URLRequest(url));
        // A failed ASSERT leaves open() only; the calling test carries on with its next line. The
        // recorded calls are printed to show how far the load came.
        ASSERT_TRUE(runUntil([&] { return recorder->count("finish") > finished; })) << testing::PrintToString(recorder->calls);
    }
    // Looks at everything recorded since the last clear, so a call that is already there ends the
    // wait at once. Tests that expect a call a second time clear the list first.
    bool waitFor(const std::string& call) {
        return runUntil([&] { return recorder->saw(call); });
    }
    // Runs a script of the page and waits for the load it starts to finish.
    void actAndFinish(const std::string& script) {
        // Same baseline as in open(), taken before the script runs so that a quick load cannot
        // slip in ahead of it.
        std::size_t finished = recorder->count("finish");
        web->stringByEvaluatingJavaScriptFromString(script);
        // A new "finish" is not enough here: the view must also have stopped loading, so the next
        // step starts from a page at rest.
        EXPECT_TRUE(runUntil([&] { return recorder->count("finish") > finished && !web->isLoading(); }))
            << script << "\n" << testing::PrintToString(recorder->calls);
    }
    // Runs a script of the page and waits for the delegate call it leads to.
    void act(const std::string& script, const std::string& call) {
        // Returns as soon as the call is recorded. For a "should" entry the load itself may still
        // be running, which is why many callers go on to idle().
        web->stringByEvaluatingJavaScriptFromString(script);
        EXPECT_TRUE(waitFor(call)) << script << "\n" << testing::PrintToString(recorder->calls);
    }
    // Lets the page settle: every load under way has ended.
    void idle() { EXPECT_TRUE(runUntil([&] { return !web->isLoading(); })); }
    // Hands back the script's result as a string. The call returns once the result is there, so
    // its value can be compared directly or polled inside runUntil().
    std::string js(const std::string& script) { return web->stringByEvaluatingJavaScriptFromString(script); }

    // The fixture is constructed anew for each test, so replies, logged requests and request
    // counts start empty every time.
    LoopbackServer server;
    std::shared_ptr<WebView> web;
    std::shared_ptr<Recorder> recorder;
};


// The tests reach these elements by id. The text of "t" shows whether this page is still the one
// in place, "a b" puts a space into a submitted query, and the POST form sends the body "q=1".
const char* kStart = R"(<body><p id=t>Start page</p>
<a id=link href="/two">two</a>
<a id=blank href="/two" target="_blank">new window</a>
<a id=app href="ios://store/2408?zone=5">store</a>
<a id=mail href="mailto:help@example.com">mail</a>
<form id=get action="/two"><input name=q value="a b"></form>
<form id=post method=post action="/posted"><input name=q value="1"></form>
</body>)";

// The first URL is built with encodeURIComponent(), so "/", "#", "?" and "%" arrive as %2F, %23,
// %3F and %25. The second is assigned raw: the browser encodes braces and quotes in the path, but
// in the fragment after "#" only the quote, so the closing brace stays as it is. Both must reach
// the delegate without losing a character.
TEST_F(WebEngineTest, PageScriptReachesTheDelegateWhole) {
    server.reply("GET", "/start", Reply::html(R"(<body>Hello page
<script>window.addEventListener('load', function() {
  window.location = 'http://jshandler/executeTask/10011/' + encodeURIComponent('{"a":"x/y#z?w%"}');
});</script></body>)"));
    open(server.url("start"));
    EXPECT_EQ(web->pageURL(), server.url("start"));
    // The origin carries no trailing slash while the server's base URL does, hence the one added
    // here.
    EXPECT_EQ(web->pageOrigin() + "/", server.baseUrl());
    EXPECT_EQ(web->pageText(), "Hello page");
    ASSERT_TRUE(waitFor("should other http://jshandler/executeTask/10011/%7B%22a%22%3A%22x%2Fy%23z%3Fw%25%22%7D"))
        << testing::PrintToString(recorder->calls);
    // The fragment the protocol splits off arrives with the URL.
    act("location = 'http://jshandler/executeTask/10020/{\"m\":\"#1?\"}'",
        "should other http://jshandler/executeTask/10020/%7B%22m%22:%22#1?%22}");
    // The recorder refuses both bridge URLs, so neither assignment may move the page.
    EXPECT_EQ(js("location.href"), server.url("start"));
}

// One row of the table below: a script that sets off a navigation and the single call it has to
// lead to.
struct NavigationCase {
    // Becomes the last part of the test's name, so it has to be unique and made of letters and
    // digits.
    const char* name;
    const char* script;     // run in the start page
    const char* expected;   // the delegate's question, with "URL/" for the server's root
};

// Each row runs as a test of its own, with a fresh server, view and recorder.
class Navigations : public WebEngineTest, public ::testing::WithParamInterface<NavigationCase> {};

// The replies cover the addresses that the rows lead to. Since act() searches all calls since the
// fixture was set up, a row must expect a question that opening the start page does not already
// produce.
TEST_P(Navigations, AskTheDelegateWithTheirType) {
    const NavigationCase& c = GetParam();
    server.reply("GET", "/start", Reply::html(kStart));
    server.reply("GET", "/two", Reply::html("<body>Page two</body>"));
    server.reply("POST", "/posted", Reply::html("<body>Posted</body>"));
    server.reply("GET", "/frame", Reply::html("<body>frame</body>"));
    // Sends the browser on to /two. The row that loads /moved expects the question about /two, the
    // target of the redirect.
    server.reply("GET", "/moved", Reply::withStatus(302).header("Location", "/two"));
    open(server.url("start"));
    // The base URL ends in a slash and so does the placeholder, so "should link URL/two" becomes
    // "should link ", the server's root and "two".
    std::string expected = fnd::text::replaceAll(c.expected, "URL/", server.baseUrl());
    act(c.script, expected);
    // act() came back at the question; the load that was allowed by it ends here, before the
    // fixture drops the view.
    idle();
}

// The GET form's value "a b" comes out as "q=a+b". A link with target "_blank" and window.open()
// both load in this same view and are both reported as "link", even though a script opened the
// second.
const NavigationCase kNavigations[] = {
    {"LinkClicked", "document.getElementById('link').click()", "should link URL/two"},
    {"FormGet", "document.getElementById('get').submit()", "should form URL/two?q=a+b"},
    {"FormPost", "document.getElementById('post').submit()", "should form URL/posted"},
    {"ScriptLocation", "location.href = '/two'", "should other URL/two"},
    {"Reload", "location.reload()", "should reload URL/start"},
    {"ServerRedirectAsksAgain", "location.href = '/moved'", "should other URL/two"},
    {"SubFrame", "var f = document.createElement('iframe'); f.src = '/frame'; document.body.appendChild(f)",
     "should other URL/frame"},
    {"TargetBlankInTheSameView", "document.getElementById('blank').click()", "should link URL/two"},
    {"WindowOpenInTheSameView", "window.open('/two')", "should link URL/two"},
};

INSTANTIATE_TEST_SUITE_P(Types, Navigations, ::testing::ValuesIn(kNavigations),
                         [](const ::testing::TestParamInfo<NavigationCase>& info) { return std::string(info.param.name); });

// Going back needs an entry to go back to, so the link is followed to its end first. The reload
// comes after the form was posted, which makes it a "resubmit" and not a "reload".
TEST_F(WebEngineTest, HistoryAndResubmissionHaveTheirTypes) {
    server.reply("GET", "/start", Reply::html(kStart));
    server.reply("GET", "/two", Reply::html("<body>Page two</body>"));
    server.reply("POST", "/posted", Reply::html("<body>Posted</body>"));
    open(server.url("start"));
    actAndFinish("document.getElementById('link').click()");
    // Leaves only calls made from here on, so the question about the start page has to come from
    // history.back().
    recorder->calls.clear();
    act("history.back()", "should back " + server.url("start"));
    idle();
    act("document.getElementById('post').submit()", "should form " + server.url("posted"));
    idle();
    EXPECT_EQ(web->pageText(), "Posted");
    act("location.reload()", "should resubmit " + server.url("posted"));
    idle();
    // One POST from the submission and one from the reload, the second with the same body as the
    // first.
    EXPECT_EQ(server.requests("POST", "/posted").size(), 2u);
    EXPECT_EQ(server.requests("POST", "/posted").back().body, "q=1");
}

TEST_F(WebEngineTest, ARefusedNavigationLeavesThePageAsItWas) {
    server.reply("GET", "/start", Reply::html(kStart));
    open(server.url("start"));
    // As a prefix this one entry covers both navigations below, "two" and "two?q=a+b".
    recorder->refused.push_back(server.url("two"));
    recorder->calls.clear();
    act("document.getElementById('link').click()", "should link " + server.url("two"));
    act("document.getElementById('get').submit()", "should form " + server.url("two?q=a+b"));
    idle();
    // Just the two questions: a refused navigation gives no "start", no "finish" and no "fail".
    EXPECT_EQ(recorder->calls.size(), 2u) << testing::PrintToString(recorder->calls);
    EXPECT_EQ(web->pageURL(), server.url("start"));
    EXPECT_EQ(js("document.getElementById('t').textContent"), "Start page");
    EXPECT_TRUE(server.requests("GET", "/two").empty());
}

TEST_F(WebEngineTest, OtherSchemesAreDecidedThenOpenedByTheApplication) {
    auto& app = dev::Application::sharedApplication();
    // Lets the application accept every URL, so that what is missing from openedURLs() was held
    // back by the delegate.
    app.setURLPolicy([](const std::string&) { return true; });
    server.reply("GET", "/start", Reply::html(kStart));
    open(server.url("start"));
    recorder->refused.push_back("mailto:");
    act("document.getElementById('app').click()", "should link ios://store/2408?zone=5");
    act("document.getElementById('mail').click()", "should link mailto:help@example.com");
    act("location = 'tel:5550100'", "should other tel:5550100");
    // The application may open a URL some time after the delegate was asked, so the list is
    // awaited. Three questions were asked but two URLs are expected: the mailto link was refused.
    EXPECT_TRUE(runUntil([&] { return app.openedURLs().size() >= 2; }));
    EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"ios://store/2408?zone=5", "tel:5550100"}));
    EXPECT_EQ(web->pageURL(), server.url("start"));
    // The start page is the one HTTP request; the other schemes never reach the server.
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(WebEngineTest, ScriptsAnswerAsTheirValueReadsInTheDocument) {
    // The first evaluation waits for the browser to come up.
    EXPECT_EQ(js("6 * 7"), "42");
    server.reply("GET", "/start", Reply::html(kStart));
    server.reply("GET", "/two", Reply::html("<body>Page two</body>"));
    open(server.url("start"));
    struct Case {
        const char* script;
        const char* result;
    };
    // The rows run in order in one document: "page()" answers "kept" because the row before it
    // defined the function. undefined, null and a thrown error all read as "". An array is joined
    // with commas and null counts as empty, so [1, 'a', null] gives "1,a,". The repeated letter
    // makes a result one character longer than 16 MiB, which gives "" as well.
    const Case cases[] = {
        {"1 + 1", "2"},
        {"undefined", ""},
        {"null", ""},
        {"throw new Error('no')", ""},
        {"({})", "[object Object]"},
        {"[1, 'a', null]", "1,a,"},
        {"true", "true"},
        {"function page() { return 'kept'; }; 'defined'", "defined"},
        {"page()", "kept"},
        {"'a'.repeat(16 * 1024 * 1024 + 1)", ""},
        {"'\u00e9\u20ac'", "\u00e9\u20ac"},
        {"document.title = 'x'; document.getElementById('t').textContent", "Start page"},
    };
    for (const Case& c : cases) EXPECT_EQ(js(c.script), c.result) << c.script;
    // A script that never ends gives "" after the bound, and the page answers again.
    auto began = std::chrono::steady_clock::now();
    // The loop never yields, so this call returns only because evaluation is bounded. The next
    // check allows nine seconds for that.
    EXPECT_EQ(js("while (true) {}"), "");
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(9));
    EXPECT_EQ(js("2 + 2"), "4");
    // A script lives in the document it was evaluated in.
    actAndFinish("document.getElementById('link').click()");
    // Following the link replaced the document, and the function defined in the old one went with
    // it.
    EXPECT_EQ(js("typeof page"), "undefined");
    // The page measures itself in the view's points, 320 by 480, with two device pixels to each.
    EXPECT_EQ(js("'size ' + innerWidth + 'x' + innerHeight + '@' + devicePixelRatio"), "size 320x480@2");
    // The page follows the view's frame.
    web->setFrame(ui::Rect{0, 0, 375, 667});
    web->layoutIfNeeded();
    // The new size may reach the page a little later than the view, so it is polled.
    EXPECT_TRUE(runUntil([&] { return js("innerWidth + 'x' + innerHeight") == "375x667"; }));
}

// ask() puts the dialog behind a timer. A dialog holds up the script that opened it until it is
// answered, and without the timer that would be the js() call itself, with nobody left to press
// the button.
TEST_F(WebEngineTest, DialogsShowAsAlertsAndThePageGetsTheAnswer) {
    server.reply("GET", "/start", Reply::html(R"(<body><p id=t>-</p><script>
function ask(kind) { setTimeout(function() {
  var t = document.getElementById('t');
  if (kind == 'alert') { alert('Saved'); t.textContent = 'alerted'; }
  if (kind == 'confirm') t.textContent = confirm('Sure?') ? 'yes' : 'no';
  if (kind == 'prompt') t.textContent = 'name ' + prompt('Name?', 'Jo');
}, 0); }</script></body>)"));
    open(server.url("start"));
    struct Case {
        const char* kind;
        const char* message;
        // In a confirm or prompt, 1 accepts and 0 cancels; the alert has only 0.
        long button;              // pressed
        // Left null, the field keeps the default the page gave, so accepting yields "name Jo".
        // Cancelling makes prompt() return null, which the page joins to "name null".
        const char* typed;        // into a prompt's field, when set
        const char* text;
    };
    const Case cases[] = {{"alert", "Saved", 0, nullptr, "alerted"},
                          {"confirm", "Sure?", 1, nullptr, "yes"},
                          {"confirm", "Sure?", 0, nullptr, "no"},
                          {"prompt", "Name?", 1, nullptr, "name Jo"},
                          {"prompt", "Name?", 1, "Sam", "name Sam"},
                          {"prompt", "Name?", 0, nullptr, "name null"}};
    for (const Case& c : cases) {
        js(std::string("ask('") + c.kind + "')");
        ASSERT_TRUE(runUntil([] { return ui::AlertView::topAlertView() != nullptr; })) << c.kind;
        auto alert = ui::AlertView::topAlertView();
        EXPECT_EQ(alert->message(), c.message);
        if (c.typed) alert->textFieldAtIndex(0)->setText(c.typed);
        alert->pressButtonAtIndex(c.button);
        // The page's script goes on only after the button is pressed, so its text is polled.
        EXPECT_TRUE(runUntil([&] { return js("document.getElementById('t').textContent") == c.text; }))
            << c.kind << " " << c.button << ": " << js("document.getElementById('t').textContent");
        // Puts the marker back so that the next row cannot pass on the text this one left.
        js("document.getElementById('t').textContent = '-'");
    }
}

TEST_F(WebEngineTest, TheNativeCookieStoreIsThePagesJar) {
    auto& store = net::CookieStorage::shared();
    net::HTTPCookie native;
    native.name = "native";
    native.value = "1";
    native.domain = "127.0.0.1";
    ASSERT_TRUE(store.setCookie(native));
    // A copy with its own name that scripts may not read: it has to be absent from document.cookie
    // and still be sent to the server.
    net::HTTPCookie hidden = native;
    hidden.name = "hidden";
    hidden.httpOnly = true;
    ASSERT_TRUE(store.setCookie(hidden));
    server.reply("GET", "/start", Reply::html("<body>jar</body>").setCookie("served=2; Path=/"));
    server.reply("GET", "/data", Reply::text("ok"));
    open(server.url("start"));
    // The names are sorted in the page because the order in the jar is not what is tested.
    EXPECT_EQ(js("document.cookie.split('; ').sort().join('; ')"), "native=1; served=2");

    js("document.cookie = 'script=3; path=/'");
    // The trailing string is the value of the script, so the call does not depend on what fetch()
    // returns.
    js("fetch('/data'); 'sent'");
    ASSERT_TRUE(runUntil([&] { return server.requests("GET", "/data").size() == 1; }));
    auto data = server.requests("GET", "/data");
    ASSERT_EQ(data.size(), 1u);
    // All four cookies travel in a single header, wherever each was set: natively, by the server
    // or by the page.
    EXPECT_EQ(data[0].headerCount("Cookie"), 1u);
    std::string sent = data[0].header("Cookie");
    for (const char* c : {"native=1", "hidden=1", "served=2", "script=3"})
        EXPECT_NE(sent.find(c), std::string::npos) << c << " in " << sent;
    EXPECT_TRUE(store.cookie("script"));

    // Cookies deleted natively leave the page's jar before its next answer.
    store.deleteAllCookies();
    js("fetch('/data').then(function() { document.title = 'fetched'; }); 'sent'");
    // The title changes only when the answer has come, so both the second request and its reply
    // are over before the jar is checked.
    ASSERT_TRUE(runUntil([&] { return server.requests("GET", "/data").size() == 2 && js("document.title") == "fetched"; }));
    EXPECT_EQ(server.requests("GET", "/data").back().headerCount("Cookie"), 0u)
        << server.requests("GET", "/data").back().header("Cookie");
    EXPECT_EQ(js("document.cookie"), "");
}

TEST_F(WebEngineTest, LoadsGoOutAsBuiltAndStringsKeepTheirBaseURL) {
    server.reply("POST", "/launch", Reply::html(R"(<body>Launched<img src="pic.png"></body>)"));
    server.reply("GET", "/pic.png", Reply::bytes("png", "image/png"));
    server.reply("GET", "/base/pic.png", Reply::bytes("png", "image/png"));
    net::URLRequest request(server.url("launch"), net::URLRequestCachePolicy::useProtocolCachePolicy, 60);
    request.setHTTPMethod("POST");
    // The quote and the "%2F" show that the body goes out byte for byte, neither encoded again nor
    // decoded.
    request.setHTTPBody(std::string("os_name=IOS&u=a'b&x=%2F"));
    request.setValue("no-cache", "Cache-Control");
    std::size_t finished = recorder->count("finish");
    web->loadRequest(request);
    ASSERT_TRUE(runUntil([&] { return recorder->count("finish") > finished; }));
    auto launch = server.requests("POST", "/launch");
    ASSERT_EQ(launch.size(), 1u);
    EXPECT_EQ(launch[0].body, "os_name=IOS&u=a'b&x=%2F");
    EXPECT_EQ(launch[0].header("Cache-Control"), "no-cache");
    // SetUp() emptied the store, so there is nothing to send.
    EXPECT_EQ(launch[0].headerCount("Cookie"), 0u);
    // The picture is a request the page makes itself.
    ASSERT_TRUE(runUntil([&] { return !server.requests("GET", "/pic.png").empty(); }));
    EXPECT_NE(server.requests("GET", "/pic.png").at(0).header("User-Agent").find("iPhone"), std::string::npos);
    EXPECT_EQ(web->request().HTTPMethod(), "POST");

    finished = recorder->count("finish");
    // The relative "pic.png" is resolved against the base URL given here, so it is looked for at
    // /base/pic.png.
    web->loadHTMLString("<body>From a string<img src=\"pic.png\"></body>", server.url("base/"));
    ASSERT_TRUE(runUntil([&] { return recorder->count("finish") > finished; }));
    EXPECT_EQ(web->pageURL(), server.url("base/"));
    EXPECT_EQ(web->pageText(), "From a string");
    EXPECT_TRUE(runUntil([&] { return !server.requests("GET", "/base/pic.png").empty(); }));
    EXPECT_TRUE(server.requests("GET", "/base/").empty()) << "the string is the page: nothing fetches it";

    finished = recorder->count("finish");
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50"><text x="5" y="20">Floor 1</text></svg>)";
    // With no base URL the document counts as "about:blank" and has an empty origin.
    web->loadData(fnd::Bytes(svg.begin(), svg.end()), "image/svg+xml", "", std::nullopt);
    ASSERT_TRUE(runUntil([&] { return recorder->count("finish") > finished; }));
    EXPECT_EQ(web->pageURL(), "about:blank");
    EXPECT_EQ(web->pageOrigin(), "");
    EXPECT_EQ(web->pageText(), "Floor 1");
    fnd::Bytes png = web->pagePicture();
    ASSERT_GT(png.size(), 24u);
    // Reads a big-endian number. In a PNG the signature and the first chunk's length and type fill
    // 16 bytes; the width follows at 16 and the height at 20, so at least 24 bytes are needed. At
    // scale 2 a view of 320 by 480 gives 640 by 960.
    auto be32 = [&](std::size_t at) { return (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3]; };
    EXPECT_EQ(be32(16), 640) << "the view's width at the screen's scale";
    EXPECT_EQ(be32(20), 960);
}

TEST_F(WebEngineTest, TheViewIsDrawnAsTheBrowserShowsItsPageAndKeepsItWhileTheNextOneLoads) {
    using testsupport::colorNear;
    using testsupport::pixelAt;
    using testsupport::rgb;
    EXPECT_TRUE(colorNear(pixelAt(*render::drawView(*web), 200, 300), rgb(0xFFFFFF), 1)) << "no page yet: the view's white";

    // Without a margin the block covers x 0 to 99 and y 0 to 59, so (50, 30) lies inside it and
    // (200, 300) on the background.
    server.reply("GET", "/colours", Reply::html(R"(<body style="margin:0;background:#E4002B">
<div style="width:100px;height:60px;background:#00A3E0"></div><p style="color:#E4002B">A</p></body>)"));
    server.reply("GET", "/slow", Reply::neverAnswers());
    open(server.url("colours"));
    auto shown = render::drawView(*web);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(colorNear(pixelAt(*shown, 50, 30), rgb(0x00A3E0)));
    EXPECT_TRUE(colorNear(pixelAt(*shown, 200, 300), rgb(0xE4002B)));
    EXPECT_TRUE(colorNear(pixelAt(*shown, 319, 479), rgb(0xE4002B))) << "the picture fills the view";

    web->loadRequest(net::URLRequest(server.url("slow")));
    // Once the server has the request the next load is truly under way, and as it never answers,
    // nothing can replace the old page while it is drawn.
    ASSERT_TRUE(runUntil([&] { return !server.requests("GET", "/slow").empty(); }));
    auto loading = render::drawView(*web);
    EXPECT_TRUE(colorNear(pixelAt(*loading, 50, 30), rgb(0x00A3E0))) << "the old page stays until the next commits";
    EXPECT_TRUE(colorNear(pixelAt(*loading, 200, 300), rgb(0xE4002B)));
    web->stopLoading();
}

TEST_F(WebEngineTest, LoadsEndInTheirFailures) {
    server.reply("GET", "/start", Reply::html(kStart));
    // One path per held load: the server keeps its log, so a path used twice would look requested
    // before the new load had gone out.
    for (const char* path : {"/slow1", "/slow2", "/slow3"}) server.reply("GET", path, Reply::neverAnswers());
    open(server.url("start"));
    // Starts a load that stays open and returns once the server has the request and the delegate
    // its "start". Clearing the calls first means that a failure seen afterwards belongs to this
    // load.
    auto loadHeld = [&](const std::string& path, double timeout) {
        recorder->calls.clear();
        web->loadRequest(net::URLRequest(server.url(path), net::URLRequestCachePolicy::useProtocolCachePolicy, timeout));
        EXPECT_TRUE(runUntil([&] { return !server.requests("GET", "/" + path).empty() && recorder->saw("start"); }))
            << path << testing::PrintToString(recorder->calls);
    };

    // A page that never answers times out on the one clock.
    loadHeld("slow1", 30);
    // One second past the timeout of 30 given to the load. The clock is moved forward, so the test
    // does not spend that time.
    advance(31);
    EXPECT_TRUE(waitFor("fail -1001")) << testing::PrintToString(recorder->calls);
    EXPECT_EQ(web->pageURL(), server.url("start"));

    // Stopped, and replaced by another load.
    loadHeld("slow2", 60);
    web->stopLoading();
    EXPECT_TRUE(waitFor("fail -999"));
    EXPECT_FALSE(web->isLoading());
    loadHeld("slow3", 60);
    // Opening another page while slow3 is held ends that load with the same code as stopLoading().
    open(server.url("start"));
    EXPECT_TRUE(recorder->saw("fail -999")) << testing::PrintToString(recorder->calls);

    // Nothing listens.
    LoopbackServer gone;
    // The URL is taken while the server still runs; stopping it afterwards leaves an address where
    // a connection is refused.
    std::string url = gone.url("x");
    gone.stop();
    recorder->calls.clear();
    web->loadRequest(net::URLRequest(url));
    EXPECT_TRUE(waitFor("fail -1004")) << testing::PrintToString(recorder->calls);
    server.releaseHeld();
}

TEST_F(WebEngineTest, ABrowserKilledMidLoadFailsItAndTheNextLoadStartsAnother) {
    server.reply("GET", "/start", Reply::html(kStart));
    // Used up by the first request for /slow, which is held; later ones get the page set on the
    // next line.
    server.enqueue("GET", "/slow", Reply::neverAnswers());
    server.reply("GET", "/slow", Reply::html("<body>Slow at last</body>"));
    open(server.url("start"));
    web->loadRequest(net::URLRequest(server.url("slow")));
    ASSERT_TRUE(runUntil([&] { return server.heldCount() >= 1; }));
    pid_t first = web::Browser::shared().pidForTesting();
    // A process id of 0 or below would make kill() signal a whole group of processes, so the test
    // stops here without a real one.
    ASSERT_GT(first, 0);
    kill(first, SIGKILL);
    EXPECT_TRUE(waitFor("fail -1005")) << testing::PrintToString(recorder->calls);
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(js("1 + 1"), "2") << "a script starts the browser again";
    open(server.url("slow"));
    EXPECT_EQ(web->pageText(), "Slow at last");
    // A different process id proves that a new browser was started.
    EXPECT_NE(web::Browser::shared().pidForTesting(), first);
    server.releaseHeld();
}

// The fake browser writes one NUL-terminated line of plain text to descriptor 4 and then sleeps.
// It neither speaks the protocol nor exits, so the load can fail only by the message being
// rejected or by giving up on the process.
TEST_F(WebEngineTest, ABrowserSpeakingNonsenseIsEndedAndReplaced) {
    std::string fake = home() + "/nonsense-browser";
    {
        // The inner block closes the file before it is run: a file still open for writing cannot
        // be executed.
        std::ofstream out(fake);
        out << "#!/bin/sh\nprintf 'this is not a protocol message\\000' >&4\nexec sleep 60\n";
    }
    chmod(fake.c_str(), 0755);
    // Ends the browser that may be running, so that the load below has to start one from the new
    // path.
    web::Browser::shared().stop();
    web::Browser::shared().setExecutableForTesting(fake);
    server.reply("GET", "/start", Reply::html(kStart));
    web->loadRequest(net::URLRequest(server.url("start")));
    EXPECT_TRUE(runUntil([&] { return recorder->saw("fail -1004") || recorder->saw("fail -1005"); }))
        << testing::PrintToString(recorder->calls);
    EXPECT_EQ(js("1"), "");
    // The browser object is shared by all tests in the process, so the real executable is put back
    // for this test's end and for those after it.
    web::Browser::shared().setExecutableForTesting("/usr/bin/chromium");
    open(server.url("start"));
    EXPECT_EQ(web->pageURL(), server.url("start"));
}

// The loop runs behind a timer, so js() returns before it starts. How many of the 3000 assignments
// get through is up to the browser, so no count is checked.
TEST_F(WebEngineTest, APageNavigatingThousandsOfTimesNeverHangs) {
    server.reply("GET", "/start", Reply::html(kStart));
    open(server.url("start"));
    // The browser itself stops a page that floods it with navigations; what it lets through is
    // asked and refused, and the page stays.
    js("setTimeout(function() { for (var i = 0; i < 3000; i++) location = 'http://jshandler/executeTask/' + i + '/{}'; "
       "document.getElementById('t').textContent = 'flooded'; }, 0); 'sent'");
    EXPECT_TRUE(runUntil([&] { return js("document.getElementById('t').textContent") == "flooded"; }));
    // open() has already recorded calls, so back() has an entry to read. The wait ends when the
    // latest one is a bridge question and nothing is loading.
    EXPECT_TRUE(runUntil([&] { return recorder->calls.back().rfind("should other http://jshandler/", 0) == 0 && !web->isLoading(); }));
    EXPECT_EQ(js("1 + 1"), "2");
    EXPECT_EQ(web->pageURL(), server.url("start"));
}

}  // namespace
