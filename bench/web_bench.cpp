// The web engine, measured against a bare client of the same browser's protocol (BareDevTools).
//
// Launch to the first bridge task: this program, run again as a child with "--launch-child", is
// the application: a fresh device home, the account server root set, the simulated phone handing
// out its push token at once, startApplication(), and the main loop run until the start page's
// own script has asked for its first task (10011) and the splash screen is gone. The child then
// writes the moment (steady clock, shared by the processes) and its peak memory. The time runs
// from just before the spawn. The floor starts the same browser, opens a page, navigates it to
// the same start page (the browser fetches it itself), defines the client's executeTask after its
// load event, and stops at the paused request of the same bridge navigation.
//
// Bridge round trip: a loaded page whose ping() calls executeTask and whose pong() answers; one
// iteration evaluates ping(), waits for the bridge navigation to reach native code (the web view's
// delegate, which refuses it) and evaluates pong() in the page. The floor does the same over the
// bare protocol: Runtime.evaluate, the paused request failed as aborted, Runtime.evaluate.
//
// Memory, at the first bridge task: each launch child reports its own peak resident set and its
// browser's processes' summed peak resident sets and proportional sets; the floor its browser's.
#include "bench/support/BareDevTools.h"
#include "bench/support/DeviceHome.h"
#include "bench/support/Ratios.h"

#include "tests/support/AccountWebServer.h"

#include "app/BuildSettings.h"
#include "app/Main.h"
#include "app/MainWebviewViewController.h"
#include "app/MyOrvaneHybridClientAppDelegate.h"

#include "platform/device/Application.h"
#include "platform/ui/WebView.h"
#include "platform/web/Browser.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kLaunch = "web/launch-to-first-bridge-task/myorvane";
constexpr const char* kLaunchFloor = "web/launch-to-first-bridge-task/floor:bare-devtools";
constexpr const char* kRoundTrip = "web/bridge-round-trip/WebView";
constexpr const char* kRoundTripFloor = "web/bridge-round-trip/floor:bare-devtools";
constexpr int kLaunches = 5;
constexpr double kBoundSeconds = 30;

constexpr const char* kRoundTripPage =
    "<!DOCTYPE html><html><head><title>Round trip</title><script>"
    "var answers = 0;"
    "function ping() { executeTask('10011', '{\"n\": ' + answers + '}'); return 'ping'; }"
    "function pong() { ++answers; return 'pong'; }"
    "</script></head><body><p>Round trip</p></body></html>";

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double peakMiBOfSelf() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

// ---- The application, in a child process of its own ----

int launchChild(const std::string& accountRoot) {
    bench::DeviceHome home;
    setAccountServerRoot(accountRoot);
    dev::Application& phone = dev::Application::sharedApplication();
    phone.setAutoAnswerUserNotificationSettings(true);
    phone.setAutoRemoteRegistrationToken(fnd::Bytes{0x5e, 0x1f, 0x00, 0xa7});
    auto app = startApplication();
    const bool asked = fnd::RunLoop::main().runUntil(
        [&] {
            auto client = app->mainWebviewViewController();
            return client && client->webview && !client->webview->pageURL().empty() && client->splashScreen.expired();
        },
        kBoundSeconds);
    const auto at = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    const bench::TreeMemory browser = bench::processTreeMemory(web::Browser::shared().pidForTesting());
    std::printf("%d %lld %.1f %.1f %.1f\n", asked ? 1 : 0, static_cast<long long>(at), peakMiBOfSelf(),
                browser.peakResidentMiB, browser.proportionalMiB);
    std::fflush(stdout);
    web::Browser::shared().stop();
    std::_Exit(0);
}

struct Launched {
    double seconds = -1;
    double appMiB = 0;
    bench::TreeMemory browser;
};

Launched launchOnce(const std::string& self, const std::string& accountRoot) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {self, "--launch-child", accountRoot};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const Clock::time_point start = Clock::now();
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (error != 0) {
        close(out[0]);
        return {};
    }
    std::string line;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) line.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    waitpid(pid, nullptr, 0);
    int asked = 0;
    long long at = 0;
    Launched launched;
    if (std::sscanf(line.c_str(), "%d %lld %lf %lf %lf", &asked, &at, &launched.appMiB,
                    &launched.browser.peakResidentMiB, &launched.browser.proportionalMiB) != 5 ||
        !asked)
        return {};
    launched.seconds = seconds(Clock::time_point(std::chrono::nanoseconds(at)) - start);
    return launched;
}

std::string selfPath() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

testsupport::AccountWebServer& accountServer() {
    static testsupport::AccountWebServer* server = [] {
        auto* s = new testsupport::AccountWebServer();
        // The bare client's navigation is a GET of the same page.
        const std::string start = testsupport::AccountWebServer::startPage("My Account", "<h1>My Account</h1>");
        s->reply("GET", testsupport::AccountWebServer::kPostpayStart, testsupport::Reply::html(start));
        s->reply("GET", "/roundtrip.html", testsupport::Reply::html(kRoundTripPage));
        return s;
    }();
    return *server;
}

bench::TreeMemory keepLargest(const bench::TreeMemory& a, const bench::TreeMemory& b) {
    return {std::max(a.peakResidentMiB, b.peakResidentMiB), std::max(a.proportionalMiB, b.proportionalMiB)};
}

void report(benchmark::State& state, const bench::TreeMemory& browser) {
    state.counters["browser_peak_rss_sum_MiB"] = browser.peakResidentMiB;
    state.counters["browser_pss_MiB"] = browser.proportionalMiB;
}

void launch(benchmark::State& state) {
    const std::string self = selfPath();
    double appMiB = 0;
    bench::TreeMemory browser;
    for (auto _ : state) {
        Launched launched = launchOnce(self, accountServer().baseUrl());
        if (launched.seconds < 0) {
            state.SkipWithError("the start page's first task did not reach the application");
            return;
        }
        state.SetIterationTime(launched.seconds);
        appMiB = std::max(appMiB, launched.appMiB);
        browser = keepLargest(browser, launched.browser);
    }
    state.counters["app_peak_rss_MiB"] = appMiB;
    report(state, browser);
}

// ---- The bare client ----

bool isBridge(const fnd::Value& message) {
    return message["method"].stringValue() == "Fetch.requestPaused" &&
           message["params"]["request"]["url"].stringValue().find("http://jshandler/") != std::string::npos;
}

// Answers the page's paused requests (the browser fetches them) until the bridge navigation
// pauses; that one is failed as aborted. Defines executeTask after each load. False when the
// browser went away.
bool awaitBridge(bench::BareDevTools& bare, const std::string& session) {
    for (;;) {
        fnd::Value message = bare.next();
        if (message.isAbsent()) return false;
        const std::string method = message["method"].stringValue();
        if (method == "Fetch.requestPaused") {
            const std::string id = message["params"]["requestId"].stringValue();
            const bool bridge = isBridge(message);
            bare.send(bridge ? "Fetch.failRequest" : "Fetch.continueRequest",
                      "{\"requestId\":\"" + id + "\"" + (bridge ? ",\"errorReason\":\"Aborted\"}" : "}"), session);
            if (bridge) return true;
        } else if (method == "Page.loadEventFired") {
            const fnd::Value params = fnd::Value::dictionary({{"expression", MainWebviewViewController::kExecuteTaskFunction}});
            bare.send("Runtime.evaluate", fnd::json::write(params), session);
        }
    }
}

void launchFloor(benchmark::State& state) {
    const std::string url =
        accountServer().baseUrl() + std::string(testsupport::AccountWebServer::kPostpayStart).substr(1);
    bench::TreeMemory browser;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        bench::BareDevTools bare;
        const std::string session = bare.ok() ? bare.openPage() : std::string();
        if (session.empty()) {
            state.SkipWithError("the browser did not start");
            return;
        }
        bare.send("Page.navigate", "{\"url\":\"" + url + "\"}", session);
        if (!awaitBridge(bare, session)) {
            state.SkipWithError("the browser went away before the bridge navigation");
            return;
        }
        state.SetIterationTime(seconds(Clock::now() - start));
        browser = keepLargest(browser, bench::processTreeMemory(bare.pid()));
    }
    report(state, browser);
}

// ---- Round trips ----

class Native : public ui::WebViewDelegate {
public:
    bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView&, const net::URLRequest& request,
                                                         ui::WebViewNavigationType) override {
        if (request.url().find("http://jshandler/") == std::string::npos) return true;
        ++asked;
        return false;
    }
    void webViewDidFinishLoad(ui::WebView&) override { loaded = true; }
    int asked = 0;
    bool loaded = false;
};

void roundTrip(benchmark::State& state) {
    bench::DeviceHome home;
    auto native = std::make_shared<Native>();
    auto view = std::make_shared<ui::WebView>(ui::Rect{0, 0, 320, 480});
    view->setDelegate(native);
    view->loadRequest(net::URLRequest(accountServer().baseUrl() + "roundtrip.html"));
    if (!fnd::RunLoop::main().runUntil([&] { return native->loaded; }, kBoundSeconds)) {
        state.SkipWithError("the round-trip page did not load");
        return;
    }
    view->stringByEvaluatingJavaScriptFromString(MainWebviewViewController::kExecuteTaskFunction);
    for (auto _ : state) {
        const int before = native->asked;
        view->stringByEvaluatingJavaScriptFromString("ping()");
        if (!fnd::RunLoop::main().runUntil([&] { return native->asked > before; }, kBoundSeconds) ||
            view->stringByEvaluatingJavaScriptFromString("pong()") != "pong") {
            state.SkipWithError("the bridge call did not reach native code");
            break;
        }
    }
    view->setDelegate(nullptr);
    view->stopLoading();
}

void roundTripFloor(benchmark::State& state) {
    bench::BareDevTools bare;
    const std::string session = bare.ok() ? bare.openPage() : std::string();
    if (session.empty()) {
        state.SkipWithError("the browser did not start");
        return;
    }
    bare.send("Page.navigate", "{\"url\":\"" + accountServer().baseUrl() + "roundtrip.html\"}", session);
    for (fnd::Value m; (m = bare.next()).isDictionary() && m["method"].stringValue() != "Page.loadEventFired";)
        if (m["method"].stringValue() == "Fetch.requestPaused")
            bare.send("Fetch.continueRequest", "{\"requestId\":\"" + m["params"]["requestId"].stringValue() + "\"}",
                      session);
    const auto evaluate = [&](const char* expression) {
        const fnd::Value params = fnd::Value::dictionary({{"expression", expression}, {"returnByValue", true}});
        return bare.call("Runtime.evaluate", fnd::json::write(params), session)["result"]["result"]["value"]
            .stringValue();
    };
    evaluate(MainWebviewViewController::kExecuteTaskFunction);
    for (auto _ : state) {
        if (evaluate("ping()") != "ping" || !awaitBridge(bare, session) || evaluate("pong()") != "pong") {
            state.SkipWithError("the bridge call did not come back");
            break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--launch-child") return launchChild(argv[2]);
    fnd::RunLoop::main();   // this thread is the main thread
    ui::WebView::setDefaultEngine(ui::WebViewEngine::Browser);
    benchmark::RegisterBenchmark(kLaunch, launch)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(kLaunches);
    benchmark::RegisterBenchmark(kLaunchFloor, launchFloor)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(kLaunches);
    benchmark::RegisterBenchmark(kRoundTrip, roundTrip)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kRoundTripFloor, roundTripFloor)->Unit(benchmark::kMicrosecond);
    const int status =
        bench::runWithRatios(argc, argv, {{kLaunch, kLaunchFloor, 1.3}, {kRoundTrip, kRoundTripFloor, 0}});
    web::Browser::shared().stop();
    return status;
}
