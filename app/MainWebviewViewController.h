// The account web client: the one web view of the system, in which the carrier's account web
// application runs. It starts and restarts that application with the launch POST of the
// parameters only native code knows, watches the load with a time-out, hosts the splash and QA
// screens, injects the bridge's script functions and hands bridge navigations to ServerAction.
//
// Threads: the controller, its web view, timers and child screens live on the main thread. The
// serial queue "com.qrl.backgroundQueue" gathers the launch parameters, writes error-log entries
// and runs every bridge task. The launch variables (the extra parameters, the switch
// credentials, the deep link's page type, the test number and the start and root URLs) are
// written from both, so they are read and written under one lock.
#pragma once

#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

class ConnectionCheckHandler;
class SplashScreenViewController;
class TestViewController;

// Option bits of clearCacheAndReload.
enum ReloadOption : long {
    kReloadOptionRestart = 1,
    kReloadOptionClearCache = 2,
    kReloadOptionClearCookies = 4,
};

class MainWebviewViewController : public ui::ViewController, public ui::WebViewDelegate {
public:
    static constexpr const char* kBackgroundQueueLabel = "com.qrl.backgroundQueue";
    static constexpr const char* kPostpayStartPage = "hybridClient/index.html";
    static constexpr const char* kPrepayStartPage = "prepayhybrid/myaccprepaid";
    static constexpr const char* kBridgePrefix = "http://jshandler/";
    // The client's own executeTask, defined in the web view when it is made and after every load.
    static constexpr const char* kExecuteTaskFunction =
        "function executeTask(param,jsonString) { window.location='http://jshandler/executeTask/'+param+'/'+jsonString; }";
    static constexpr std::size_t kURLCacheMemoryCapacity = 10485760;
    static constexpr std::size_t kURLCacheDiskCapacity = 33554432;
    // timeLeftTillTimeout when no paused time-out is waiting.
    static constexpr double kNoPausedTimeout = -100;

    MainWebviewViewController();
    ~MainWebviewViewController() override;

    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;
    bool shouldAutorotate() const override { return true; }
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;

    // ---- Starting and restarting the web application ----

    // Shows the QA screen for the initial launch of a QA build (or while it shows); otherwise
    // shows the splash screen and loads.
    void launchJTK(bool initial);
    void loadFirstRequest();
    // Bit 2 empties the URL cache, bit 4 deletes every cookie, bit 1 restarts; a version is
    // stored as the page's client version for the next web view.
    void clearCacheAndReload(const std::optional<std::string>& version, long options);

    // ---- Launch variables (any thread) ----

    // Merged over the current extra parameters, new values winning; nil or empty does nothing.
    void addModifiedSendParametersForLaunch(const fnd::Value& parameters);
    fnd::Value modifiedSendParameters() const;
    void setFromSwitchUsername(const std::string& username, const std::string& password);
    void setPageType(const std::optional<std::string>& pageType);
    std::optional<std::string> deepLinkPageType() const;
    // Clears the switch credentials, the extra parameters and the page type.
    void clearTemporaryRequestVariables();
    std::optional<std::string> testMdn() const;
    void setTestMdn(const std::optional<std::string>& number);
    std::optional<fnd::Url> baseUrl() const;
    void setBaseUrl(const std::optional<fnd::Url>& url);
    std::optional<fnd::Url> url() const;
    void setUrl(const std::optional<fnd::Url>& url);

    // The launch parameter text: the form-encoded fields of the launch POST.
    std::string getPostData();
    // A key whose value getPostData gathers itself (the keychain's account hints aside), or the
    // push token the client hands itself: a value from outside, such as a deep link's, must not
    // replace it.
    static bool isGatheredLaunchParameter(std::string_view key);

    // ---- Load time-out (main thread) ----

    void stopTimeoutTimer();
    void pauseTimeoutTimer();
    void resumeTimeoutTimer();
    void timeout();

    // ---- Hosted screens (main thread) ----

    void showSplashScreen();
    void removeSplashScreen();
    void showTestScreen();
    void testScreenFinished(const std::string& number, const std::optional<fnd::Url>& testURL);

    // ---- Web view and bridge (main thread) ----

    std::shared_ptr<ui::WebView> createWebview(const std::string& postData, const std::string& cacheVersion);
    bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView& webView, const net::URLRequest& request,
                                                         ui::WebViewNavigationType navigationType) override;
    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void webViewDidFailLoadWithError(ui::WebView& webView, const fnd::ErrorRef& error) override;
    void homeButtonPressed();

    // The web view; null until the first load and after a restart.
    std::shared_ptr<ui::WebView> webview;
    std::weak_ptr<ui::View> viewForWebview;
    std::weak_ptr<ui::View> homeButtonToolBar;
    std::weak_ptr<ui::LayoutConstraint> bottomConstraint;
    fnd::QueueRef backgroundQueue;
    fnd::TimerRef loadTimeoutTimer;
    double timeLeftTillTimeout = kNoPausedTimeout;
    std::shared_ptr<ConnectionCheckHandler> connectionCheckHandler;
    std::weak_ptr<SplashScreenViewController> splashScreen;
    std::weak_ptr<TestViewController> testScreen;

private:
    // Adds a hosted screen as a child controller pinned to all four edges of this view.
    void addPinnedChild(const ui::ViewControllerRef& child);
    void removeChild(const ui::ViewControllerRef& child);
    void scheduleTimeoutTimer(double seconds);
    void restart();
    // Writes an error-log entry on the background queue.
    void logOnBackgroundQueue(const std::string& message, const std::string& code, const std::string& type);
    // The document on screen comes from the origin of the current root URL, or is where the
    // account server sent the launch POST on to over https.
    bool pageIsFromAccountServer(ui::WebView& webView) const;
    std::shared_ptr<MainWebviewViewController> self();

    mutable std::mutex launchMutex_;
    fnd::Value modifiedSendParameters_;
    std::optional<std::string> username_, password_;
    std::optional<std::string> deepLinkPageType_;
    std::optional<std::string> testMdn_;
    std::optional<fnd::Url> baseUrl_;
    std::optional<fnd::Url> url_;
    std::string launchURL_;   // main thread: the start page of the last launch POST
};
