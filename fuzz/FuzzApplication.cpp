#include "fuzz/FuzzApplication.h"

#include "app/AlertPopupHandler.h"
#include "app/BaseViewController.h"
#include "app/BuildSettings.h"
#include "app/ConnectionCheckHandler.h"
#include "app/Main.h"
#include "app/MainWebviewViewController.h"
#include "app/MyOrvaneHybridClientAppDelegate.h"
#include "app/Support.h"
#include "datameter/GatewayRequest.h"
#include "instore/BeaconManager.h"
#include "services/InStoreGlobals.h"

#include "platform/device/Application.h"
#include "platform/device/Device.h"
#include "platform/device/LocationManager.h"
#include "platform/net/CookieStorage.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>

namespace fuzz {

namespace {

constexpr const char* kPage = "<html><head><title>My Account</title></head><body><h1>My Account</h1></body></html>";

// The standard defaults file, relative to the home.
std::string defaultsFile() {
    const std::string path = fnd::UserDefaults::standard().filePath();
    return path.substr(home().size() + 1);
}

}  // namespace

StartedApplication& StartedApplication::shared() {
    // Never destroyed: the screens would otherwise close after the platform's static objects.
    static StartedApplication* const application = new StartedApplication();
    return *application;
}

StartedApplication::StartedApplication() {
    setAccountServerRoot(kAccountRoot);
    kInStoreServerRoot.set("http://instore.example.com/");
    setDataMeterGatewayRoot("http://datameter.example.com/");
    dev::Device::update([](dev::DeviceFacts& f) {
        // Without notification settings the first load starts at once.
        f.capabilities.userNotificationSettings = false;
        f.urlSchemes = {"oidc", "openjtk"};
        const std::string token = "5551234567" + std::string(72, 'T');
        f.carrierToken = fnd::Bytes(token.begin(), token.end());
    });
    delegate_ = startApplication();
    settle();
    if (!client() || !client()->webview) fail("the application did not start its web client");
    restingPresenceState_ = BeaconManager::sharedInstance()->m_state;
    if (auto bottom = client()->bottomConstraint.lock()) restingBottomConstant_ = bottom->constant();
    // The first rest takes the files as they are then; every later one puts them back.
    (void)reset();
    home_.take();
    snapshotTaken_ = true;
    restingPostData_ = client()->getPostData();
    (void)reset();
}

std::shared_ptr<MainWebviewViewController> StartedApplication::client() const {
    return delegate_ ? delegate_->mainWebviewViewController() : nullptr;
}

void StartedApplication::settle() {
    // Only blocks of the main thread hand work to the background queue: once the main queue has
    // nothing after the background queue drained, both are idle.
    for (int round = 0; round < 50; ++round) {
        auto web = client();
        if (web && web->backgroundQueue) web->backgroundQueue->sync([] {});
        if (fnd::RunLoop::main().runPending() == 0) return;
    }
    fail("the application does not come to rest");
}

void StartedApplication::showPage(const std::string& baseURL) {
    auto web = client();
    web->webview->loadHTMLString(kPage, baseURL);
    for (int round = 0; round < 10 && web->webview->isLoading(); ++round) settle();
    if (web->webview->isLoading() || web->webview->pageOrigin() + "/" != baseURL) fail("the page did not load");
}

std::vector<std::string> StartedApplication::reset() {
    settle();
    dev::Application& phone = dev::Application::sharedApplication();
    auto web = client();

    // Nothing over the web client: no alert, no presented screen, no sign-on or in-store overlay.
    for (const auto& alert : ui::AlertView::visibleAlertViews())
        alert->dismissWithClickedButtonIndex(AlertPopupHandler::kNoButtonIndex, false);
    if (ui::WindowRef window = delegate_->window) {
        if (auto root = window->rootViewController())
            while (root->presentedViewController()) root->dismissViewControllerAnimated(false);
    }
    auto alerts = AlertPopupHandler::sharedHandler();
    alerts->reloadAlert.reset();
    alerts->connectionManagerAlert.reset();
    alerts->reloadAlertSupressed = false;
    if (delegate_->mobileSSOLoadingScreen) delegate_->mobileSSOLoadingScreen->removeFromSuperview();
    delegate_->mobileSSOLoadingScreen.reset();
    delegate_->mobileSSOLoadDisplaying = false;
    delegate_->requestCount = 0;
    delegate_->lastRedirectURL.reset();
    delegate_->initialLoad = false;
    auto presence = BeaconManager::sharedInstance();
    presence->inStoreViewControllerRemove();
    presence->stopLocationServices();
    presence->m_state = restingPresenceState_;
    dev::LocationServices::reset();

    // The web client waits for nothing and holds no launch values of the input.
    web->stopTimeoutTimer();
    if (web->connectionCheckHandler) web->connectionCheckHandler->stopMonitoring();
    web->removeSplashScreen();
    web->clearTemporaryRequestVariables();
    web->setTestMdn(std::nullopt);
    web->setBaseUrl(fnd::Url::parse(kAccountRoot));
    web->setUrl(fnd::Url::parse(std::string(kAccountRoot) + MainWebviewViewController::kPostpayStartPage));
    if (auto toolbar = web->homeButtonToolBar.lock()) toolbar->setHidden(true);
    if (auto bottom = web->bottomConstraint.lock()) bottom->setConstant(restingBottomConstant_);

    // The phone's side and the stores.
    phone.reset();
    if (!net::CookieStorage::shared().cookies().empty()) net::CookieStorage::shared().deleteAllCookies();
    std::vector<std::string> changed = snapshotTaken_ ? home_.restore() : std::vector<std::string>();
    if (std::find(changed.begin(), changed.end(), defaultsFile()) != changed.end()) fnd::UserDefaults::resetForTests();

    // The account page on screen, loaded by the web view the client made for it.
    settle();
    if (!web->webview) web->createWebview(web->getPostData(), Support::getCacheVersion());
    if (web->webview->isLoading() || web->webview->pageOrigin() + "/" != kAccountRoot) showPage(kAccountRoot);
    web->webview->clearEvaluatedScripts();
    return changed;
}

}  // namespace fuzz
