// Shared by the shell's tests: the loopback account web server as the account server root, the
// application started as the platform starts it, and readers of the launch POSTs it receives.
#pragma once

#include "app/BuildSettings.h"
#include "app/Main.h"
#include "app/MainWebviewViewController.h"
#include "app/MyOrvaneHybridClientAppDelegate.h"

#include "tests/support/AccountWebServer.h"
#include "tests/support/TestEnvironment.h"

#include "platform/device/Application.h"
#include "platform/device/Device.h"
#include "platform/net/CookieStorage.h"
#include "platform/ui/WebView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace shelltest {

using Fields = std::map<std::string, std::string>;

// A platform without notification settings loads at once.
inline void withoutNotificationSettings() {
    dev::Device::update([](dev::DeviceFacts& f) { f.capabilities.userNotificationSettings = false; });
}

class ShellTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        setAccountServerRoot(server.baseUrl());
        dev::Device::update([](dev::DeviceFacts& f) { f.urlSchemes = {"oidc", "openjtk"}; });
    }
    void TearDown() override {
        // The window and its screens go with the test, not with the process's static objects.
        application().setDelegate(nullptr);
        if (appDelegate) appDelegate->window.reset();
        appDelegate.reset();
        server.stop();
        AppTest::TearDown();
    }

    dev::Application& application() { return dev::Application::sharedApplication(); }

    // Starts the application; with a URL, as the platform does when another application opens it.
    void launch(const std::optional<std::string>& url = std::nullopt) {
        fnd::Value options = fnd::Value::dictionary();
        if (url) {
            options.set(dev::kLaunchOptionsURLKey, *url);
            options.set(dev::kLaunchOptionsSourceApplicationKey, "com.example.other");
        }
        appDelegate = startApplication(options);
        fnd::RunLoop::main().runPending();
    }

    std::shared_ptr<MainWebviewViewController> client() const { return appDelegate->mainWebviewViewController(); }

    // The n-th launch POST (1-based) once it has arrived; a failed expectation when it does not.
    testsupport::RecordedRequest waitForLaunch(std::size_t n = 1) {
        bool arrived = runUntil([&] { return server.launches().size() >= n; });
        EXPECT_TRUE(arrived) << "launch POST " << n << " did not arrive";
        auto launches = server.launches();
        return launches.size() >= n ? launches[n - 1] : testsupport::RecordedRequest{};
    }
    // The n-th launch POST, once its page is on screen.
    testsupport::RecordedRequest waitForPage(std::size_t n = 1) {
        testsupport::RecordedRequest launchPost = waitForLaunch(n);
        EXPECT_TRUE(runUntil([&] { return client()->webview && !client()->webview->isLoading(); }))
            << "the page did not finish loading";
        return launchPost;
    }
    // Lets the web client's background queue and the main queue run what they were given.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            if (appDelegate && client() && client()->backgroundQueue) client()->backgroundQueue->sync([] {});
            fnd::RunLoop::main().runPending();
        }
    }
    // A launch's form fields, decoded.
    static Fields fields(const std::string& body) {
        Fields out;
        for (auto& [key, value] : testsupport::AccountWebServer::formFields(body, true)) out[key] = value;
        return out;
    }
    static Fields fields(const testsupport::RecordedRequest& request) { return fields(request.body); }
    static net::HTTPCookie cookie(const std::string& name, const std::string& value, const std::string& domain) {
        net::HTTPCookie c;
        c.name = name;
        c.value = value;
        c.domain = domain;
        return c;
    }
    static bool has(const Fields& f, const std::string& key) { return f.count(key) > 0; }

    testsupport::AccountWebServer server;
    std::shared_ptr<MyOrvaneHybridClientAppDelegate> appDelegate;
};

}  // namespace shelltest
