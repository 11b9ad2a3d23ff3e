// The store visit: the store-entry reply and the visit state it leaves, the in-store root over the
// web client, the store exit, and the form POST the store home uses.
#include "instore/BeaconManager.h"

#include "app/BaseViewController.h"
#include "app/MainWebviewViewController.h"
#include "app/MyOrvaneHybridClientAppDelegate.h"
#include "instore/InStoreViewController.h"
#include "instore/InStoreVisit.h"
#include "services/InStoreGlobals.h"
#include "services/WebServiceManager.h"

#include "platform/device/Screen.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLError.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/WebView.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"

#include <string_view>

namespace {

constexpr const char* kLaunchCountKey = "instoreJtkLaunchCount";
constexpr const char* kNotificationTypeKey = "inStoreNotificationType";

bool isActive() { return dev::Application::sharedApplication().applicationState() == dev::ApplicationState::Active; }

// User defaults hold property lists only, so JSON nulls inside a stored part are left out (a
// missing key reads as absent, as a null did).
fnd::Value withoutNulls(const fnd::Value& value) {
    if (value.isDictionary()) {
        fnd::Value copy = fnd::Value::dictionary();
        for (const auto& [key, item] : value.entries())
            if (!item.isNull()) copy.set(key, withoutNulls(item));
        return copy;
    }
    if (value.isArray()) {
        fnd::Value copy = fnd::Value::array();
        for (const fnd::Value& item : value.elements())
            if (!item.isNull()) copy.append(withoutNulls(item));
        return copy;
    }
    return value;
}

void storePart(fnd::UserDefaults& defaults, const char* key, const fnd::Value& part) {
    if (part.isDictionary()) defaults.setObject(key, withoutNulls(part));
    else defaults.removeObjectForKey(key);
}

}  // namespace

std::shared_ptr<MainWebviewViewController> BeaconManager::webClient() const {
    if (auto client = m_jtkViewController.lock()) return client;
    auto delegate = MyOrvaneHybridClientAppDelegate::shared();
    return delegate ? delegate->mainWebviewViewController() : nullptr;
}

// ---- Store-entry reply ----

void BeaconManager::onEntryStore(const fnd::Notification& notification) {
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.setInteger(kLaunchCountKey, defaults.integerForKey(kLaunchCountKey) + 1);
    defaults.synchronize();

    const fnd::Value reply = notification.object;
    m_storeEntryResponse = reply;
    m_state = kStateInStore;

    fnd::Value notificationType = reply["notifications"][0]["type"][0];
    if (notificationType.isString()) defaults.setObject(kNotificationTypeKey, notificationType);
    else defaults.removeObjectForKey(kNotificationTypeKey);
    defaults.synchronize();

    gInStoreMdn = reply["mdn"].stringValue();
    gInStoreZones = reply["config"]["zones"];
    gInStoreStoreId = reply["store"]["storeid"].stringValue();
    gInStoreCustomerInfo = reply["customerinfo"];
    gInStoreStore = reply["store"];

    storePart(defaults, "inStoreStoreInfoResponse", reply["store"]);
    storePart(defaults, "inStoreConfigResponse", reply["config"]);
    storePart(defaults, "inStoreCustomerInfo", reply["customerinfo"]);
    defaults.synchronize();

    makingServerRequest = false;
    entryRetryHeld_ = false;

    // An empty list counts as none: it neither greets nor uses up the day's batch.
    fnd::Value notifications = reply["notifications"];
    if (notificationAllowed() && notifications.isArray() && notifications.count() > 0)
        postStoreNotifications(notifications);
    else if (isActive())
        inStoreViewControllerShow(nullptr);
}

// ---- The in-store root ----

void BeaconManager::inStoreViewControllerShow(const fnd::Notification* notification) {
    fnd::NotificationCenter::defaultCenter().post(kOverlayStatusNotification, fnd::Value(1));
    if (notification) m_storeEntryResponse = notification->object;
    m_state = kStateInStore;
    if (!m_storeEntryResponse["config"]["app"]["launchapp"].boolValue()) return;

    if (!m_isvc) {
        if (auto storyboard = ui::Storyboard::storyboardWithName("InStore"))
            m_isvc = std::dynamic_pointer_cast<InStoreViewController>(storyboard->instantiateInitialViewController());
        if (!m_isvc) return;
    }
    // Several showings in one turn attach the root once.
    if (m_isvc->parentViewController() || attachPending_) return;
    attachPending_ = true;
    std::weak_ptr<BeaconManager> weakSelf = weak_from_this();
    fnd::DispatchQueue::mainQueue()->async([weakSelf] {
        if (auto self = weakSelf.lock()) self->attachRoot();
    });
}

void BeaconManager::attachRoot() {
    if (!attachPending_) return;   // removed in the meantime
    attachPending_ = false;
    std::shared_ptr<InStoreViewController> root = m_isvc;
    auto delegate = MyOrvaneHybridClientAppDelegate::shared();
    std::shared_ptr<BaseViewController> base = delegate ? delegate->baseViewController : nullptr;
    if (!root || root->parentViewController() || !base) return;

    auto client = webClient();
    ui::ViewRef webView = client && client->webview ? client->webview : base->view();
    root->resize(webView);
    root->maximizeView();
    parentController = base;
    base->addChildViewController(root);
    base->view()->addSubview(root->view());
    root->didMoveToParentViewController(base.get());
    if (auto bottom = base->mainWebviewViewControllerBottomConstraint.lock()) {
        auto titleBar = root->minimizedTitleBar.lock();
        bottom->setConstant(titleBar ? titleBar->bounds().height() : 0);
    }
}

void BeaconManager::inStoreViewControllerRemove() {
    dev::Application& application = dev::Application::sharedApplication();
    application.setStatusBarStyle(dev::StatusBarStyle::Default);
    auto delegate = MyOrvaneHybridClientAppDelegate::shared();
    std::shared_ptr<InStoreViewController> root = m_isvc;

    if (root && root->parentViewController()) {
        root->willMoveToParentViewController(nullptr);
        root->view()->removeFromSuperview();
        root->removeFromParentViewController();
        gInStoreRootController.reset();
        m_isvc.reset();

        // The web client gets its full height back before the web view is sized, so the
        // container's growth does not stretch the web view a second time.
        if (auto base = delegate ? delegate->baseViewController : nullptr) {
            if (auto bottom = base->mainWebviewViewControllerBottomConstraint.lock()) bottom->setConstant(0);
            base->view()->layoutIfNeeded();
        }
        auto client = webClient();
        if (client && client->webview) {
            dev::Rect screen = dev::Screen::mainScreen().bounds();
            dev::Rect statusBar = application.statusBarFrame();
            dev::InterfaceOrientation orientation = application.statusBarOrientation();
            bool landscape = orientation == dev::InterfaceOrientation::LandscapeLeft ||
                             orientation == dev::InterfaceOrientation::LandscapeRight;
            double height = landscape ? screen.width - statusBar.width : screen.height - statusBar.height;
            ui::Rect frame = client->webview->frame();
            client->webview->setFrame({frame.x(), frame.y(), frame.width(), height});
        }
        if (delegate && delegate->window)
            if (auto windowRoot = delegate->window->rootViewController()) windowRoot->dismissViewControllerAnimated(false);
    } else if (root) {
        // A root not yet attached belongs to the visit that ends: it must not appear afterwards.
        attachPending_ = false;
        if (gInStoreRootController.lock() == root) gInStoreRootController.reset();
        m_isvc.reset();
    }

    if (delegate && delegate->baseViewController)
        if (auto bottom = delegate->baseViewController->mainWebviewViewControllerBottomConstraint.lock())
            bottom->setConstant(0);

    // The shell holds its alerts back while it believes the root covers it; it must hear that
    // nothing does any more (a showing without a root sets that belief too). Told last, so an
    // alert it shows now is not among what the window's root dismisses above.
    if (delegate && delegate->geoFencingDisplaying)
        fnd::NotificationCenter::defaultCenter().post(kOverlayStatusNotification, fnd::Value(0));
}

// ---- Store exit ----

void BeaconManager::storeExit() {
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    // Only a visit the store confirmed ends with a report and a goodbye: the reply held now, or
    // one stored before a relaunch (the report removes it). Without one, the process-wide visit
    // values are the last visit's, already reported.
    const bool visitHeld =
        m_storeEntryResponse || !defaults.dictionaryForKey("inStoreStoreInfoResponse")["storeid"].stringValue().empty();
    if (visitHeld) (void)WebServiceManager::sharedWebServiceManager().OnExit();
    m_storeEntryResponse = fnd::Value();
    m_lastBeacon = -1;
    notificationClear();

    lastStoreId = 0;
    defaults.setObject("lastStoreId", fnd::Value(0));
    defaults.synchronize();

    if (visitHeld && !hideGoodbyeAlert && isActive()) {
        goodbyeAlertView = std::make_shared<ui::AlertView>(
            "See you again!",
            "Thanks for visiting Orvane store.\n Have a great day. Please re-visit the store to launch TRIVO App",
            shared_from_this(), "Ok");
        goodbyeAlertView->show();
        showingGoodbyeAlert = true;
    }
    hideGoodbyeAlert = false;
    inStoreViewControllerRemove();
}

void BeaconManager::alertViewDidDismissWithButtonIndex(ui::AlertView& alertView, long /*buttonIndex*/) {
    if (&alertView != goodbyeAlertView.get()) return;
    showingGoodbyeAlert = false;
    goodbyeAlertView.reset();
}

// ---- Form POST ----

void BeaconManager::postDictCompletionHandler(const std::string& url, const fnd::Value& dict,
                                              PostCompletion completionHandler) {
    postDataCompletionHandler(url, jsonString(dict, false), std::move(completionHandler));
}

void BeaconManager::postDataCompletionHandler(const std::string& url, const std::string& data,
                                              PostCompletion completionHandler) {
    auto finish = [completionHandler](const fnd::Value& result) {
        if (completionHandler) completionHandler(result);
    };
    // https only (plain http to loopback hosts): the body carries the customer's own details.
    if (net::transportRefusal(url)) {
        fnd::RunLoop::main().post([finish] { finish(fnd::Value()); });
        return;
    }
    net::URLRequest request(url);
    request.setHTTPMethod("POST");
    request.setValue("application/x-www-form-urlencoded", "Content-type");
    // The whole value is escaped, so "&", "+" or "=" in a typed text cannot add form fields.
    request.setHTTPBody(fnd::url::formEncode({{"query", "{\"request\": " + data + " }"}}));
    net::URLConnection::sendAsynchronousRequest(
        request, fnd::OperationQueue::mainQueue(),
        [finish](net::HTTPURLResponseRef, fnd::Bytes body, fnd::ErrorRef error) {
            if (error || body.empty()) return finish(fnd::Value());
            fnd::Value parsed = fnd::json::parse(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
            fnd::Value status = parsed["statuscode"];
            finish(parsed.isDictionary() && status.isString() && status.str() == "200" ? parsed : fnd::Value());
        });
}

std::string BeaconManager::jsonString(const fnd::Value& object, bool format) {
    return fnd::text::replaceAll(fnd::json::write(object, format), "\\/", "/");
}
