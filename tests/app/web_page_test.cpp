// The account web application as a real page on the browser engine: its own script asks for
// bridge tasks through the executeTask function the client defines, answers the client's calls,
// shares the one cookie jar, shows dialogs, and survives a browser that dies mid-load.
#include "tests/app/ShellTest.h"

#include "app/AlertPopupHandler.h"

#include "platform/ui/TestDriver.h"
#include "platform/web/Browser.h"
#include "platform/net/CookieStorage.h"
#include "platform/foundation/UserDefaults.h"

#include <signal.h>

namespace shelltest {
namespace {

using testsupport::AccountWebServer;
using testsupport::LoopbackServer;
using testsupport::Reply;

// Runs `tasks` (a script body) once the client has defined executeTask in the page, as the
// account web application does after its load.
std::string pageAskingFor(const std::string& tasks, const std::string& body = "Account page") {
    // The tasks wait for two things in turn: the load event, then executeTask, looked for every 20
    // ms. A page whose load never ends therefore asks for nothing through this helper. later()
    // puts 150 ms between two steps of a script, and show() replaces the text of element t, which
    // the tests read back with text().
    return "<body><p id=t>" + body + R"(</p><script>
function whenReady(f) { if (typeof executeTask == 'function') f(); else setTimeout(function() { whenReady(f); }, 20); }
function later(f) { setTimeout(f, 150); }
function show(text) { document.getElementById('t').textContent = text; }
window.addEventListener('load', function() { whenReady(function() { )" +
           tasks + " }); });</script></body>";
}

class WebPageTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Engine, settings and jar are all set here, before any test calls launch(), so the first
        // page load already runs with them.
        ui::WebView::setDefaultEngine(ui::WebViewEngine::Browser);
        withoutNotificationSettings();
        // The jar is shared by the whole process. A cookie left by an earlier test would ride on
        // the next launch and break the exact match on "native=n1" below.
        net::CookieStorage::shared().deleteAllCookies();
    }
    // This is the standing reply to the launch POST. A reply queued with enqueue() for the same
    // path is used up first, which is how some tests give the first launch a different answer from
    // the later ones.
    void serve(const std::string& html) { server.reply("POST", AccountWebServer::kPostpayStart, Reply::html(html)); }
    // The client's reference is weak, so the splash counts as gone only when its object has been
    // freed, not when it is merely hidden.
    bool splashShows() { return !client()->splashScreen.expired(); }
    bool splashGoes() { return runUntil([&] { return !splashShows(); }); }
    // Gives an empty string while the client has no web view, so textBecomes() can poll from the
    // moment of launch.
    std::string text() { return client()->webview ? client()->webview->pageText() : std::string{}; }
    bool textBecomes(const std::string& expected) { return runUntil([&] { return text() == expected; }); }
};

// Task 10020 stores its JSON in the user defaults and task 10011 ends the splash. The escape is
// decoded exactly once on the way, so "50%25 off" is stored as "50% off", while the raw "/", "#"
// and "?" must not cut the argument short.
TEST_F(WebPageTest, TheStartPagesOwnScriptLeavesTheSplash) {
    // Slashes, "#" and "?" raw in the JSON text, and a percent escape the page wrote itself.
    serve(pageAskingFor(R"(executeTask('10020', '{"SplashMessages":["Bills/Usage #1?","50%25 off"]}');
                           later(function() { executeTask('10011', '{}'); });)"));
    launch();
    ASSERT_TRUE(splashGoes()) << text();
    EXPECT_FALSE(client()->loadTimeoutTimer);
    settle();
    EXPECT_EQ(fnd::UserDefaults::standard().objectForKey("SplashMessages"),
              fnd::Value::array({"Bills/Usage #1?", "50% off"}));
    // The page is still there: asking for a task must not navigate away from it.
    EXPECT_EQ(text(), "Account page");
}

// The picture request is never answered, so the load event cannot fire and pageAskingFor() would
// be no use here. The page instead goes straight to the bridge address while its body is being
// parsed.
TEST_F(WebPageTest, ABridgeCallWhileThePageStillLoadsIsServed) {
    server.reply("GET", "/slow.png", Reply::neverAnswers());
    serve(R"(<body>Loading<img src="/slow.png"><script>
window.location = 'http://jshandler/executeTask/10011/{}';</script></body>)");
    launch();
    ASSERT_TRUE(splashGoes());
    EXPECT_TRUE(client()->webview->isLoading()) << "the picture still loads";
    server.releaseHeld();
}

struct OriginCase {
    const char* name;
    bool foreign;   // the second page is another server's
};

class PageOrigins : public WebPageTest, public ::testing::WithParamInterface<OriginCase> {};

// Both cases serve the same help page and follow the same kind of link. Only the server differs,
// so the outcome depends on the page's origin alone.
TEST_P(PageOrigins, OnlyTheAccountServersPagesRunTasks) {
    LoopbackServer elsewhere;
    LoopbackServer& second = GetParam().foreign ? elsewhere : server;
    second.reply("GET", "/help.html",
                 Reply::html(pageAskingFor("executeTask('10011', '{}'); later(function() { show('asked'); });", "Help")));
    serve("<body><a id=help href=\"" + second.url("help.html") + "\">Help</a></body>");
    launch();
    // The link can be clicked only once the first page is there.
    waitForPage();
    ASSERT_TRUE(client()->webview->simulateLinkClick(second.url("help.html")));
    if (!GetParam().foreign) {
        EXPECT_TRUE(splashGoes());
        return;
    }
    // Asked, and refused: the page went on, the splash stays.
    ASSERT_TRUE(textBecomes("asked")) << text();
    // Gives a task that was wrongly accepted the time to end the splash before the check that it
    // still shows.
    settle();
    EXPECT_TRUE(splashShows());
}

INSTANTIATE_TEST_SUITE_P(Pages, PageOrigins, ::testing::Values(OriginCase{"Foreign", true}, OriginCase{"Own", false}),
                         [](const ::testing::TestParamInfo<OriginCase>& info) { return std::string(info.param.name); });

// Task 10010 makes the client launch again, and the page writes its cookie just before asking for
// it. The same page answers each launch and so asks again; the test looks at the first two POSTs
// only.
TEST_F(WebPageTest, TheLaunchPostArrivesAsBuiltAndCookiesGoBothWays) {
    ASSERT_TRUE(net::CookieStorage::shared().setCookie(cookie("native", "n1", "127.0.0.1")));
    serve(pageAskingFor(R"(show(document.cookie); document.cookie = 'fromPage=p1; path=/';
                           executeTask('10010', '{}');)"));
    launch();
    auto first = waitForLaunch(1);
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.body, client()->getPostData());
    EXPECT_EQ(first.header("Cache-Control"), "no-cache");
    EXPECT_EQ(first.headerCount("Cookie"), 1u);
    EXPECT_EQ(first.header("Cookie"), "native=n1");

    // The page's cookie rides on the restart's launch POST, in the one Cookie header.
    auto second = waitForLaunch(2);
    EXPECT_EQ(second.headerCount("Cookie"), 1u);
    // Searched rather than compared whole, because the order of the two cookies is not part of the
    // rule.
    std::string sent = second.header("Cookie");
    EXPECT_NE(sent.find("native=n1"), std::string::npos) << sent;
    EXPECT_NE(sent.find("fromPage=p1"), std::string::npos) << sent;
    // A cookie written by script has to be readable from the native side as well, not only sent by
    // the engine.
    EXPECT_TRUE(net::CookieStorage::shared().cookie("fromPage"));
    EXPECT_TRUE(runUntil([&] { return text().find("native=n1") != std::string::npos; })) << text();
}

TEST_F(WebPageTest, TheClientsCallsReachThePage) {
    // These are globals, since the client calls them by name. Each one writes a different text, so
    // the text shows which call arrived.
    serve(pageAskingFor("executeTask('10011', '{}');") + R"(<script>
function onPause() { show('paused'); }
function onResume(ms) { show('resumed after ' + ms); }
var U = { geofencingOptin: function(answer) { show('opt-in ' + answer); } };</script>)");
    launch();
    ASSERT_TRUE(splashGoes());
    application().enterBackground();
    EXPECT_TRUE(textBecomes("paused")) << text();
    // The 2.5 seconds spent in the background reach onResume as milliseconds, hence 2500.
    advance(2.5);
    application().enterForeground();
    EXPECT_TRUE(textBecomes("resumed after 2500")) << text();
    client()->webview->stringByEvaluatingJavaScriptFromString("U.geofencingOptin('Y');");
    EXPECT_TRUE(textBecomes("opt-in Y")) << text();
}

// alert() blocks the script, and task 10011 comes after it. The splash can go only if pressing OK
// really returns control to the page.
TEST_F(WebPageTest, APageDialogIsAnsweredFromItsAlert) {
    serve(pageAskingFor("setTimeout(function() { alert('Welcome back'); executeTask('10011', '{}'); }, 0);"));
    launch();
    ui::TestDriver driver;
    ASSERT_TRUE(runUntil([&] { return driver.hasAlert(); }));
    EXPECT_EQ(driver.alertMessage(), "Welcome back");
    EXPECT_TRUE(splashShows()) << "the page waits for its dialog";
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    EXPECT_TRUE(splashGoes());
}

TEST_F(WebPageTest, ARedirectedLaunchPostKeepsTheTasksOfTheAccountServersHostsOnly) {
    // Another host of the account server over plain HTTP is not trusted with the bridge; the
    // account server's own pages, reached by its redirect, are.
    LoopbackServer otherHost;
    otherHost.reply("GET", "/home.html",
                    Reply::html(pageAskingFor("executeTask('10011', '{}'); later(function() { show('asked'); });")));
    // The first launch takes this queued redirect to the other host; later ones get the standing
    // redirect set below. A 303 is followed with a GET, which is why both home pages are
    // registered under GET.
    server.enqueue("POST", AccountWebServer::kPostpayStart,
                   Reply::withStatus(303).header("Location", otherHost.url("home.html")));
    server.reply("GET", "/hybridClient/home.html", Reply::html(pageAskingFor("executeTask('10011', '{}');")));
    server.reply("POST", AccountWebServer::kPostpayStart,
                 Reply::withStatus(303).header("Location", server.url("hybridClient/home.html")));
    launch();
    ASSERT_TRUE(textBecomes("asked")) << text();
    settle();
    EXPECT_TRUE(splashShows());
    EXPECT_EQ(client()->webview->pageURL(), otherHost.url("home.html"));

    // The refused page left the client on its splash, so the restart is asked for directly. It
    // sends the second launch POST, which is redirected to the account server's own page.
    client()->clearCacheAndReload(std::nullopt, kReloadOptionRestart);
    waitForLaunch(2);
    EXPECT_TRUE(splashGoes());
    EXPECT_EQ(client()->webview->pageURL(), server.url("hybridClient/home.html"));
}

TEST_F(WebPageTest, ABrowserKilledMidLoadShowsTheReloadAlertAndTheReloadWorks) {
    server.enqueue("POST", AccountWebServer::kPostpayStart, Reply::neverAnswers());
    serve(pageAskingFor("executeTask('10011', '{}');"));
    launch();
    // Once the server holds the launch POST, the load is certain to be under way when the browser
    // is killed.
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    // SIGKILL cannot be caught, so the browser gets no chance to report or finish anything.
    kill(web::Browser::shared().pidForTesting(), SIGKILL);
    auto alerts = AlertPopupHandler::sharedHandler();
    ASSERT_TRUE(runUntil([&] { return alerts->reloadAlertShowing(); }));
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(alerts->reloadAlert);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Error");
    ASSERT_TRUE(alert->pressAction(alert->actionWithTitle("Reload App")));
    // The second POST gets the served page, since the queued silent reply was used up by the first
    // launch.
    waitForLaunch(2);
    EXPECT_TRUE(splashGoes());
    EXPECT_EQ(text(), "Account page");
    server.releaseHeld();
}

}  // namespace
}  // namespace shelltest
