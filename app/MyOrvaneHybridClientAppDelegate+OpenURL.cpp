// URLs opened in the application: the "oidc" sign-on callback, which registers an alias with the
// account web server before sending the user on, and "openjtk" deep links into the account web
// application. Main thread only; the alias requests complete on the main queue.
#include "app/MyOrvaneHybridClientAppDelegate.h"

#include "app/AlertPopupHandler.h"
#include "app/BaseViewController.h"
#include "app/BuildSettings.h"
#include "app/MainWebviewViewController.h"
#include "app/Support.h"
#include "datameter/QRLNotificationManager.h"

#include "platform/device/Device.h"
#include "platform/net/CookieStorage.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"

namespace {

constexpr const char* kRegisterAliasPath = "hybridClient/jtk/registerAlias";

bool isAbsolute(const std::optional<fnd::Url>& url) { return url && !url->scheme().empty(); }

}  // namespace

std::optional<fnd::Url> MyOrvaneHybridClientAppDelegate::signOnCallbackURL(const fnd::Value& query) {
    const fnd::Value text = query["callback_url"];
    if (!text.isString()) return std::nullopt;
    std::optional<fnd::Url> unchanged = fnd::Url::parse(text.str());
    if (isAbsolute(unchanged)) return unchanged;
    // A callback escaped as a whole is unescaped, "+" staying "+".
    if (auto decoded = fnd::url::removingPercentEncoding(text.str())) {
        std::optional<fnd::Url> unescaped = fnd::Url::parse(*decoded);
        if (isAbsolute(unescaped)) return unescaped;
    }
    return unchanged;
}

bool MyOrvaneHybridClientAppDelegate::applicationOpenURLSourceApplicationAnnotation(
    dev::Application& application, const std::string& url, const std::string& sourceApplication,
    const fnd::Value& annotation) {
    (void)application;
    (void)sourceApplication;
    (void)annotation;
    auto parsed = fnd::Url::parse(url);
    std::string scheme = parsed ? parsed->scheme() : std::string();
    if (scheme == "oidc") handleSignOnCallback(*parsed);
    else if (fnd::text::caseInsensitiveEquals(scheme, "openjtk")) handleDeepLink(*parsed);
    else startInitialLoadIfPending();
    return true;
}

// ---- Sign-on callback ----

void MyOrvaneHybridClientAppDelegate::handleSignOnCallback(const fnd::Url& url) {
    fnd::Value query = Support::dictionaryFromQueryString(url.query().value_or(""));
    fnd::Value alias = query["alias"];
    std::optional<fnd::Url> callback = signOnCallbackURL(query);
    // Query texts are decoded as a form reader takes them, so that they reach the server as sent
    // once they are form-encoded again.
    if (alias.isString() && callback) registerAlias(fnd::url::formDecodeComponent(alias.str()), callback->absoluteString());
    startInitialLoadIfPending();
}

void MyOrvaneHybridClientAppDelegate::registerAlias(const std::string& alias, const std::string& callbackURL) {
    mobileSSOLoadDisplaying = true;
    ++requestCount;
    lastRedirectURL = callbackURL;
    auto alerts = AlertPopupHandler::sharedHandler();
    alerts->supressJTKAlerts();
    alerts->dismissConnectionManagerPopup();
    if (!mobileSSOLoadingScreen) showSignOnOverlay();

    auto client = mainWebviewViewController();
    std::optional<fnd::Url> base = client ? client->baseUrl() : std::nullopt;
    if (!base) base = fnd::Url::parse(accountServerRoot());
    std::optional<fnd::Url> target;
    if (base) target = fnd::Url::resolve(fnd::url::addingPercentEscapes(kRegisterAliasPath).value_or(""), *base);

    std::weak_ptr<MyOrvaneHybridClientAppDelegate> weakSelf = weak_from_this();
    auto completed = [weakSelf] {
        if (auto self = weakSelf.lock()) self->aliasRegistrationCompleted();
    };
    if (!target) {
        // Without a server to ask, the sign-on still ends and the user goes on.
        fnd::DispatchQueue::mainQueue()->async(completed);
        return;
    }
    net::URLRequest request(target->absoluteString(), net::URLRequestCachePolicy::reloadIgnoringLocalCacheData, 60.0);
    request.setHTTPMethod("POST");
    request.setHTTPBody(fnd::url::formEncode({{"alias", alias}}));
    std::optional<net::HTTPCookie> signOnCookie;
    for (const net::HTTPCookie& cookie : net::CookieStorage::shared().cookies())
        if (cookie.name == "ocsid") signOnCookie = cookie;
    if (signOnCookie) request.setValue(signOnCookie->name + "=" + signOnCookie->value, "Cookie");
    net::URLConnection::sendAsynchronousRequest(
        request, fnd::OperationQueue::mainQueue(),
        [completed](net::HTTPURLResponseRef, fnd::Bytes, fnd::ErrorRef) { completed(); });
}

void MyOrvaneHybridClientAppDelegate::showSignOnOverlay() {
    ui::ViewRef rootView = baseViewController ? baseViewController->view() : nullptr;
    if (!rootView) return;
    auto overlay = std::make_shared<ui::View>(rootView->bounds());
    overlay->setAutoresizingMask(rootView->autoresizingMask());
    auto indicator = std::make_shared<ui::ActivityIndicator>(ui::ActivityIndicatorStyle::WhiteLarge);
    indicator->setFrame(overlay->frame());
    indicator->setAutoresizingMask(rootView->autoresizingMask());
    indicator->setBackgroundColor(ui::Color::darkGrayColor());
    indicator->startAnimating();
    overlay->addSubview(indicator);
    mobileSSOLoadingScreen = overlay;
    rootView->addSubview(overlay);
}

void MyOrvaneHybridClientAppDelegate::aliasRegistrationCompleted() {
    --requestCount;
    if (requestCount > 0) return;
    dev::Application& application = dev::Application::sharedApplication();
    if (lastRedirectURL && application.canOpenURL(*lastRedirectURL)) application.openURL(*lastRedirectURL);
    lastRedirectURL.reset();
    if (mobileSSOLoadingScreen) mobileSSOLoadingScreen->removeFromSuperview();
    mobileSSOLoadingScreen.reset();
    mobileSSOLoadDisplaying = false;
    if (!geoFencingDisplaying) AlertPopupHandler::sharedHandler()->unSupressJTKAlerts();
}

// ---- Deep links ----

void MyOrvaneHybridClientAppDelegate::handleDeepLink(const fnd::Url& url) {
    auto client = mainWebviewViewController();
    fnd::Value query = Support::dictionaryFromQueryString(url.query().value_or(""));
    bool hasPageType = query.contains("pageType");
    if (hasPageType && client) {
        // The page type stays as the link wrote it; the start URL escapes it once more.
        client->setPageType(query["pageType"].stringValue());
        // A link may add launch values, never replace one the client gathers, the account hints
        // of the keychain item included.
        fnd::Value hints = Support::getStoreInfoFromKeychain();
        fnd::Value extra = fnd::Value::dictionary();
        // Decoded as a form reader takes them, so that they reach the server as sent.
        for (const auto& [rawKey, rawValue] : query.entries()) {
            const std::string key = fnd::url::formDecodeComponent(rawKey);
            if (rawKey == "pageType" || key == "pageType" || MainWebviewViewController::isGatheredLaunchParameter(key))
                continue;
            if (hints.isDictionary() && hints.contains(key)) continue;
            extra.set(key, fnd::url::formDecodeComponent(rawValue.str()));
        }
        client->addModifiedSendParametersForLaunch(extra);
    }
    if (initialLoad) {
        if (dev::Device::capabilities().userNotificationSettings) {
            QRLNotificationManager::registerPushNotifications();
        } else {
            initialLoad = false;
            if (client) client->launchJTK(true);
        }
    } else if (hasPageType && client) {
        client->clearCacheAndReload(std::nullopt, kReloadOptionRestart);
    }
}
