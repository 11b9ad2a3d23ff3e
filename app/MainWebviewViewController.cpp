/*
 * Carries the account web application from its start page to a running page, and back again for a
 * restart. viewDidLoad sets up the queue and the URLs the rest relies on, so it must run before
 * launchJTK. A launch shows the splash, starts the time-out, gathers its POST text on the
 * background queue and returns to the main queue to load it. If the time-out fires, a missing
 * splash is taken to mean that the page is ready. A restart takes the web view down and goes
 * through launchJTK again, at once or after push registration.
 */
#include "app/MainWebviewViewController.h"

#include "app/AlertPopupHandler.h"
#include "app/BuildSettings.h"
#include "app/ConnectionCheckHandler.h"
#include "app/ErrorLog.h"
#include "app/SplashScreenViewController.h"
#include "app/Support.h"
#include "app/TestViewController.h"
#include "datameter/QRLDataMeterUsageCache.h"
#include "instore/BeaconManager.h"

#include "platform/device/Application.h"
#include "platform/device/Device.h"
#include "platform/net/CookieStorage.h"
#include "platform/net/URLCache.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/Storyboard.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"

namespace {

constexpr const char* kTimeoutMessage =
    "A communication error has occurred. Please ensure Internet connection and try again.";

// No base gives no URL, which leaves the start page unset; loadFirstRequest then posts nothing.
std::optional<fnd::Url> relativeToBase(const char* path, const std::optional<fnd::Url>& base) {
    if (!base) return std::nullopt;
    return fnd::Url::resolve(fnd::url::addingPercentEscapes(path).value_or(""), *base);
}

}  // namespace

MainWebviewViewController::MainWebviewViewController() = default;

MainWebviewViewController::~MainWebviewViewController() {
    if (loadTimeoutTimer) loadTimeoutTimer->invalidate();
}

std::shared_ptr<MainWebviewViewController> MainWebviewViewController::self() {
    return selfAs<MainWebviewViewController>();
}

void MainWebviewViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    if (!backgroundQueue) backgroundQueue = fnd::DispatchQueue::serial(kBackgroundQueueLabel);
    {
        std::lock_guard lock(launchMutex_);
        // Test and assignment share one lock, and a base set earlier is kept. launchMutex_ is not
        // recursive, so baseUrl() and setBaseUrl() must not be called inside this block.
        if (!baseUrl_) baseUrl_ = fnd::Url::parse(fnd::url::addingPercentEscapes(accountServerRoot()).value_or(""));
    }
    // A start page chosen earlier is kept. Only a source server equal to "PrePay" in any letter
    // case selects the prepaid page; a missing one leads to the postpaid page.
    if (!url()) {
        auto sourceServer = Support::getSourceServer();
        bool prepaid = sourceServer && fnd::text::caseInsensitiveEquals(*sourceServer, "PrePay");
        setUrl(relativeToBase(prepaid ? kPrepayStartPage : kPostpayStartPage, baseUrl()));
    }
    net::URLCache::setShared(std::make_shared<net::URLCache>(kURLCacheMemoryCapacity, kURLCacheDiskCapacity));
}

void MainWebviewViewController::didReceiveMemoryWarning() {
    ui::ViewController::didReceiveMemoryWarning();
    auto cache = net::URLCache::shared();
    cache->setMemoryCapacity(0);
    cache->setMemoryCapacity(kURLCacheMemoryCapacity);
    logOnBackgroundQueue(ERROR_LOG_MESSAGE("Error: Received Memory Warning"), "0", "general");
}

ui::InterfaceOrientationMask MainWebviewViewController::supportedInterfaceOrientations() const {
    if (Support::isOnIPad()) return ui::OrientationMask::Landscape;
    // On a phone a hosted splash or test screen is a child controller and holds the view to
    // portrait; rotation opens up once the last child is removed.
    return childViewControllers().empty() ? ui::OrientationMask::All : ui::OrientationMask::Portrait;
}

void MainWebviewViewController::logOnBackgroundQueue(const std::string& message, const std::string& code,
                                                     const std::string& type) {
    // Before viewDidLoad there may be no shared queue, so a one-off serial queue takes the entry.
    // The block owns copies of the texts, since it can run after the caller has returned.
    fnd::QueueRef queue = backgroundQueue ? backgroundQueue : fnd::DispatchQueue::serial(kBackgroundQueueLabel);
    queue->async([message, code, type] { Support::addErrorToLog(message, code, type); });
}

// ---- Launch variables ----

void MainWebviewViewController::addModifiedSendParametersForLaunch(const fnd::Value& parameters) {
    if (!parameters.isDictionary() || parameters.count() == 0) return;
    std::lock_guard lock(launchMutex_);
    // A new dictionary swapped in whole: a launch gathering on the background queue keeps the
    // one it took.
    fnd::Value merged = modifiedSendParameters_.isDictionary() ? modifiedSendParameters_.deepCopy()
                                                              : fnd::Value::dictionary();
    // New values win: {a: 1, b: 2} merged with {b: 3} becomes {a: 1, b: 3}. The deep copy keeps
    // later changes to the caller's dictionary out of the launch.
    merged.addEntries(parameters.deepCopy());
    modifiedSendParameters_ = merged;
}

fnd::Value MainWebviewViewController::modifiedSendParameters() const {
    std::lock_guard lock(launchMutex_);
    return modifiedSendParameters_;
}

// Both are set under one lock, so that getPostData takes them as a pair. Empty text still counts
// as present there and selects the credentials branch.
void MainWebviewViewController::setFromSwitchUsername(const std::string& username, const std::string& password) {
    std::lock_guard lock(launchMutex_);
    username_ = username;
    password_ = password;
}

void MainWebviewViewController::setPageType(const std::optional<std::string>& pageType) {
    std::lock_guard lock(launchMutex_);
    deepLinkPageType_ = pageType;
}

std::optional<std::string> MainWebviewViewController::deepLinkPageType() const {
    std::lock_guard lock(launchMutex_);
    return deepLinkPageType_;
}

// The test number and both URLs stay, so what was chosen on the test screen holds for later
// launches.
void MainWebviewViewController::clearTemporaryRequestVariables() {
    std::lock_guard lock(launchMutex_);
    username_.reset();
    password_.reset();
    modifiedSendParameters_ = fnd::Value();
    deepLinkPageType_.reset();
}

std::optional<std::string> MainWebviewViewController::testMdn() const {
    std::lock_guard lock(launchMutex_);
    return testMdn_;
}

void MainWebviewViewController::setTestMdn(const std::optional<std::string>& number) {
    std::lock_guard lock(launchMutex_);
    testMdn_ = number;
}

std::optional<fnd::Url> MainWebviewViewController::baseUrl() const {
    std::lock_guard lock(launchMutex_);
    return baseUrl_;
}

void MainWebviewViewController::setBaseUrl(const std::optional<fnd::Url>& url) {
    std::lock_guard lock(launchMutex_);
    baseUrl_ = url;
}

std::optional<fnd::Url> MainWebviewViewController::url() const {
    std::lock_guard lock(launchMutex_);
    return url_;
}

void MainWebviewViewController::setUrl(const std::optional<fnd::Url>& url) {
    std::lock_guard lock(launchMutex_);
    url_ = url;
}

// ---- Starting the web application ----

void MainWebviewViewController::launchJTK(bool initial) {
    // While the test screen is up, launchJTK(false) lands here too, so testScreenFinished has to
    // drop the screen before its restart runs.
    if ((initial && dev::Device::isQABuild()) || testScreen.lock()) {
        showTestScreen();
        return;
    }
    showSplashScreen();
    std::weak_ptr<MainWebviewViewController> weakSelf = self();
    // Through the background queue, so the load waits for the tasks already queued there.
    backgroundQueue->async([weakSelf] {
        fnd::DispatchQueue::mainQueue()->async([weakSelf] {
            if (auto self = weakSelf.lock()) self->loadFirstRequest();
        });
    });
}

void MainWebviewViewController::loadFirstRequest() {
    connectionCheckHandler = std::make_shared<ConnectionCheckHandler>(keepAliveURL());
    connectionCheckHandler->beginMonitoring();
    showSplashScreen();
    // The splash comes first because timeout raises no alert without one. The timer starts before
    // the gathering, so time spent there counts against the same limit.
    scheduleTimeoutTimer(kTimeoutInterval);

    std::weak_ptr<MainWebviewViewController> weakSelf = self();
    backgroundQueue->async([weakSelf] {
        auto self = weakSelf.lock();
        if (!self) return;
        std::string version = Support::getCacheVersion();
        std::string postData = self->getPostData();
        fnd::DispatchQueue::mainQueue()->async([weakSelf, version, postData] {
            auto self = weakSelf.lock();
            if (!self) return;
            // A web view still in place is used again and takes only the new POST text; the
            // version matters just when one is created.
            if (!self->webview) self->createWebview(postData, version);
            auto start = self->url();
            if (!start) return;   // no start page: the time-out ends in the reload alert
            std::string target = start->absoluteString();
            // The page type becomes the whole query: "bill" turns ".../index.html" into
            // ".../index.html?bill".
            if (auto pageType = self->deepLinkPageType())
                target = fnd::format("%@?%@", target, fnd::url::escapeQueryValue(*pageType));
            net::URLRequest request(target, net::URLRequestCachePolicy::useProtocolCachePolicy, kTimeoutInterval);
            request.setHTTPMethod("POST");
            request.setHTTPBody(postData);
            request.setValue("no-cache", "Cache-Control");
            self->launchURL_ = target;
            self->webview->loadRequest(request);
        });
    });
}

// Options are bits to be added: 3 clears the cache and then restarts, but keeps the cookies. The
// version is stored before the main-queue block is queued, so a restart in that block comes after
// it.
void MainWebviewViewController::clearCacheAndReload(const std::optional<std::string>& version, long options) {
    if (version) {
        fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
        defaults.setObject("version", *version);
        defaults.synchronize();
    }
    std::weak_ptr<MainWebviewViewController> weakSelf = self();
    fnd::DispatchQueue::mainQueue()->async([weakSelf, options] {
        auto self = weakSelf.lock();
        if (!self) return;
        if (options & kReloadOptionClearCache) net::URLCache::shared()->removeAllCachedResponses();
        if (options & kReloadOptionClearCookies) net::CookieStorage::shared().deleteAllCookies();
        if (options & kReloadOptionRestart) self->restart();
    });
}

void MainWebviewViewController::restart() {
    stopTimeoutTimer();
    if (connectionCheckHandler) connectionCheckHandler->stopMonitoring();
    if (webview) {
        webview->stopLoading();
        // Once detached, the old web view can no longer report to this controller. The reset below
        // makes loadFirstRequest create a new one.
        webview->setDelegate(nullptr);
        webview->removeFromSuperview();
        webview.reset();
    }
    if (!Support::isDataMeterCapableDevice()) {
        launchJTK(false);
        return;
    }
    QRLDataMeterUsageCache cache;
    dev::Application& application = dev::Application::sharedApplication();
    auto settings = application.currentUserNotificationSettings();
    if (settings && settings->types != dev::kUserNotificationTypeNone) {
        // The launch resumes from the push token or from its failure.
        showSplashScreen();
        // "R" is what the branch below stores while notifications are off. Now that they are on,
        // the old flags are reset before registering again.
        if (cache.jtkRegisterAck() == "R") cache.resetRegistrationFlags();
        application.registerForRemoteNotifications();
    } else {
        cache.setJtkRegisterAck("R");
        cache.setDmRegisteredAck("R");
        fnd::UserDefaults::standard().removeObjectForKey("mottoken");
        launchJTK(false);
    }
}

// ---- Load time-out ----

void MainWebviewViewController::scheduleTimeoutTimer(double seconds) {
    if (loadTimeoutTimer) loadTimeoutTimer->invalidate();
    std::weak_ptr<MainWebviewViewController> weakSelf = self();
    loadTimeoutTimer = fnd::Timer::scheduled(seconds, false, [weakSelf](fnd::Timer&) {
        if (auto self = weakSelf.lock()) self->timeout();
    });
}

void MainWebviewViewController::stopTimeoutTimer() {
    if (loadTimeoutTimer) loadTimeoutTimer->invalidate();
    loadTimeoutTimer.reset();
}

void MainWebviewViewController::pauseTimeoutTimer() {
    if (loadTimeoutTimer && loadTimeoutTimer->isValid()) {
        // A timer due at 130 and paused at 118 leaves 12 seconds, which resumeTimeoutTimer
        // schedules afresh. With no timer running, the marker makes the resume do nothing.
        timeLeftTillTimeout = loadTimeoutTimer->fireDate() - fnd::Clock::now();
        stopTimeoutTimer();
    } else {
        timeLeftTillTimeout = kNoPausedTimeout;
    }
}

void MainWebviewViewController::resumeTimeoutTimer() {
    if (timeLeftTillTimeout == kNoPausedTimeout) return;
    scheduleTimeoutTimer(timeLeftTillTimeout);
}

void MainWebviewViewController::timeout() {
    stopTimeoutTimer();
    auto splash = splashScreen.lock();
    if (!splash) return;   // the page reported that it was ready
    splash->stopAnimatingSplashScreen();
    logOnBackgroundQueue(ERROR_LOG_MESSAGE("Error: Timeout"), "0", "timeout");
    // Without its delegate the stopped view cannot raise a second alert through
    // webViewDidFailLoadWithError. It stays in place until restart removes it.
    if (webview) {
        webview->stopLoading();
        webview->setDelegate(nullptr);
    }
    AlertPopupHandler::sharedHandler()->displayReloadPopup("Error", kTimeoutMessage);
}

void MainWebviewViewController::webViewDidFailLoadWithError(ui::WebView& webView, const fnd::ErrorRef& error) {
    (void)webView;
    // Returning before stopTimeoutTimer leaves the time-out running for the load that replaces the
    // cancelled one.
    if (!error || error->code == -999) return;   // a load we cancelled
    stopTimeoutTimer();
    logOnBackgroundQueue(ERROR_LOG_MESSAGE(fnd::format("Webview failed with error:%@ %@", error->domain,
                                                       error->localizedDescription)),
                         fnd::format("%li", error->code), "webview");
    if (auto splash = splashScreen.lock()) splash->stopAnimatingSplashScreen();
    AlertPopupHandler::sharedHandler()->displayReloadPopup("Error", error->localizedDescription);
}

// ---- Hosted screens ----

void MainWebviewViewController::addPinnedChild(const ui::ViewControllerRef& child) {
    ui::ViewRef host = view();
    ui::ViewRef childView = child->view();
    // The child joins its parent before its view is added and is told of the move last, as view
    // controller containment asks. The frame fills the host now, and the flexible mask keeps it
    // filled through rotation.
    addChildViewController(child);
    childView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    childView->setFrame(host->bounds());
    host->addSubview(childView);
    child->didMoveToParentViewController(this);
}

void MainWebviewViewController::removeChild(const ui::ViewControllerRef& child) {
    // The reverse order of addPinnedChild. Asking isViewLoaded first avoids loading a view merely
    // to take it out.
    child->willMoveToParentViewController(nullptr);
    if (child->isViewLoaded()) child->view()->removeFromSuperview();
    child->removeFromParentViewController();
}

void MainWebviewViewController::showSplashScreen() {
    auto splash = splashScreen.lock();
    // launchJTK and loadFirstRequest both call this; the second call finds the splash and only
    // animates it again. The weak member does not own the screen, whose place as a child keeps it
    // alive.
    if (!splash && storyboard()) {
        splash = std::dynamic_pointer_cast<SplashScreenViewController>(
            storyboard()->instantiateViewControllerWithIdentifier("SplashScreen"));
        if (!splash) return;
        addPinnedChild(splash);
        splashScreen = splash;
    }
    if (splash) splash->animateSplashScreen();
}

void MainWebviewViewController::removeSplashScreen() {
    // The splash stays under the reload alert.
    if (AlertPopupHandler::sharedHandler()->reloadAlertShowing()) return;
    auto splash = splashScreen.lock();
    if (!splash) return;
    splash->stopAnimatingSplashScreen();
    removeChild(splash);
    splashScreen.reset();
}

void MainWebviewViewController::showTestScreen() {
    removeSplashScreen();
    if (testScreen.lock() || !storyboard()) return;
    auto test = std::dynamic_pointer_cast<TestViewController>(
        storyboard()->instantiateViewControllerWithIdentifier("TestScreen"));
    if (!test) return;
    addPinnedChild(test);
    testScreen = test;
}

void MainWebviewViewController::testScreenFinished(const std::string& number, const std::optional<fnd::Url>& testURL) {
    // Empty text keeps the earlier test number, and a URL without a base of its own keeps the
    // current root.
    if (!number.empty()) setTestMdn(number);
    if (testURL) {
        setUrl(testURL);
        if (testURL->baseURL()) setBaseUrl(*testURL->baseURL());
    }
    if (auto test = testScreen.lock()) removeChild(test);
    // Cleared even if something still holds the screen, because a live testScreen would send the
    // coming launch back to it. The restart is only queued on the main queue, so initManager is
    // called before it runs.
    testScreen.reset();
    clearCacheAndReload(std::nullopt, kReloadOptionRestart);
    BeaconManager::sharedInstance()->initManager();
}
