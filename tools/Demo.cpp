#include "tools/Demo.h"

#include "tools/Settings.h"

#include "app/Main.h"
#include "app/MainWebviewViewController.h"
#include "app/MyOrvaneHybridClientAppDelegate.h"

#include "tests/support/AccountWebServer.h"
#include "tests/support/DataMeterGateway.h"
#include "tests/support/ImageHost.h"
#include "tests/support/InStoreBackend.h"
#include "tests/support/SearchService.h"

#include "platform/device/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"

#include <cstdio>
#include <map>

namespace tool {

namespace {

// Real time a step may take before it counts as not having seen what it expected.
constexpr double kStepSeconds = 15.0;

const char* const kAccountPage =
    "<html><head><title>My Account</title></head>"
    "<body><h1>My Account</h1><p>Welcome back.</p></body></html>";

// What the account web application sends once it has started: the system flags that switch
// store beacons on, the splash messages and the data-meter poll times.
const char* const kSystemInitComplete = R"({
  "systemFlagsVO": {"geofencingEnabled": "Y", "dmShortPollTime": "900", "dmLongPollTime": "3600",
                    "dmWidgetRemovalTime": "1209600"},
  "SplashMessages": ["Welcome to MyOrvane"],
  "source_server": "PostPay"
})";

bool waitFor(const std::function<bool()>& condition) {
    return fnd::RunLoop::main().runUntil(condition, kStepSeconds);
}

}  // namespace

struct DemoVisit::Servers {
    testsupport::AccountWebServer account;
    testsupport::InStoreBackend backend;
    testsupport::SearchService search;
    testsupport::DataMeterGateway gateway;
    testsupport::ImageHost images;
    std::map<const testsupport::LoopbackServer*, std::size_t> printed;   // requests already shown
    std::shared_ptr<MyOrvaneHybridClientAppDelegate> app;

    std::shared_ptr<MainWebviewViewController> client() const {
        return app ? app->mainWebviewViewController() : nullptr;
    }
};

DemoVisit::DemoVisit() : servers_(std::make_unique<Servers>()) {
    Servers& s = *servers_;
    s.account.reply("POST", testsupport::AccountWebServer::kPostpayStart, testsupport::Reply::html(kAccountPage));
    s.account.reply("POST", testsupport::AccountWebServer::kPrepayStart, testsupport::Reply::html(kAccountPage));
    applyServerRoots({s.account.baseUrl(), s.backend.baseUrl(), s.gateway.baseUrl()});
    addSteps();
}

DemoVisit::~DemoVisit() {
    // The screens close before the servers and the process's static objects go.
    dev::Application::sharedApplication().setDelegate(nullptr);
    if (servers_->app) servers_->app->window.reset();
    servers_->app.reset();
}

void DemoVisit::addSteps() {
    Servers& s = *servers_;

    steps_.push_back({"The phone starts the application; it loads the account web application", [&s](std::string& why) {
        dev::Application& phone = dev::Application::sharedApplication();
        // The simulated phone grants notifications and hands out a push token at once.
        phone.setAutoAnswerUserNotificationSettings(true);
        phone.setAutoRemoteRegistrationToken(fnd::Bytes{0x5e, 0x1f, 0x00, 0xa7, 0x42, 0x10, 0x9c, 0x3d});
        s.app = startApplication();
        if (!waitFor([&] { return !s.account.launches().empty(); })) {
            why = "the launch POST never reached the account server";
            return false;
        }
        if (!waitFor([&] { auto c = s.client(); return c && c->webview && !c->webview->isLoading(); })) {
            why = "the account page did not finish loading";
            return false;
        }
        return true;
    }});

    steps_.push_back({"The account web application reports that it has started (task 10020)", [&s](std::string& why) {
        auto client = s.client();
        std::string json = fnd::url::addingPercentEncoding(kSystemInitComplete, fnd::url::CharacterSet::pathAllowed());
        client->webview->simulateScriptLocationChange("http://jshandler/executeTask/10020/" + json);
        if (!waitFor([&] { return client->splashScreen.expired(); })) {
            why = "the splash screen is still showing";
            return false;
        }
        return true;
    }});
}

void DemoVisit::printRequests() {
    Servers& s = *servers_;
    const testsupport::LoopbackServer* all[] = {&s.account, &s.backend, &s.search, &s.gateway, &s.images};
    const char* names[] = {"account", "in-store backend", "search", "data-meter gateway", "images"};
    bool any = false;
    for (std::size_t i = 0; i < std::size(all); ++i) {
        auto requests = all[i]->requests();
        std::size_t& done = s.printed[all[i]];
        for (; done < requests.size(); ++done) {
            if (!any) std::printf("  requests:\n");
            any = true;
            const auto& r = requests[done];
            std::string what = r.method + " " + r.target;
            if (all[i] == &s.backend) what += "  cmd=" + testsupport::InStoreBackend::commandOf(r);
            std::printf("    %s: %s\n", names[i], what.c_str());
        }
    }
}

void DemoVisit::printScreen() {
    auto app = servers_->app;
    if (!app || !app->window) return;
    ui::OutlineOptions options;
    options.frames = false;
    std::string outline = ui::TestDriver(app->window).outline(options);
    std::printf("  screen:\n");
    std::size_t start = 0;
    while (start < outline.size()) {
        std::size_t end = outline.find('\n', start);
        if (end == std::string::npos) end = outline.size();
        std::printf("    %s\n", outline.substr(start, end - start).c_str());
        start = end + 1;
    }
}

int DemoVisit::run() {
    std::size_t played = 0;
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        std::printf("[step %zu of %zu] %s\n", i + 1, steps_.size(), steps_[i].title.c_str());
        std::string why;
        bool ok = steps_[i].play(why);
        fnd::RunLoop::main().runPending();
        printRequests();
        printScreen();
        std::printf("  %s%s\n\n", ok ? "ok" : "FAILED: ", why.c_str());
        std::fflush(stdout);
        if (!ok) break;   // later steps build on this one
        ++played;
    }
    bool passed = played == steps_.size();
    std::printf("demo %s: %zu of %zu steps saw what they expected\n", passed ? "passed" : "failed", played,
                steps_.size());
    return passed ? 0 : 1;
}

}  // namespace tool
