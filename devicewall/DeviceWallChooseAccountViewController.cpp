/*
 * Lets the user pick an account line and then opens the device list loaded for it. A tap reads the
 * stored configuration, asks the backend for devices and remembers a request token and a tab. The
 * reply arrives as a notification, is matched by its token, and its devices are filed with the
 * filter controller before the list is pushed. Explore mode needs no tap or request: it feeds the
 * data passed in to the same success step after a delay. Observers are set up on appearing and
 * dropped on disappearing.
 */
#include "devicewall/DeviceWallChooseAccountViewController.h"

#include "devicewall/DeviceWallConfig.h"
#include "devicewall/DeviceWallDevicesViewController.h"
#include "devicewall/DeviceWallFilterViewController.h"
#include "devicewall/DeviceWallSplitViewController.h"
#include "services/BackendRequest.h"
#include "services/WebServiceManager.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/Color.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

#include "platform/foundation/Format.h"

#include <cstdint>

namespace {

float screenScale() { return Utils::uiScreenPercentage(320); }

// Scales from the design size and not from the current font, so running it again on a reused cell
// gives the same size instead of a growing one.
template <class FontView>
void resizeFont(const std::weak_ptr<FontView>& weak, double designSize) {
    auto view = weak.lock();
    if (view && view->font()) view->setFont(view->font()->fontWithSize(designSize * screenScale()));
}

void setConstant(const std::weak_ptr<ui::LayoutConstraint>& weak, double value) {
    if (auto c = weak.lock()) c->setConstant(value);
}

}  // namespace

void DeviceWallChooseAccountViewController::viewDidLoad() {
    InStoreCloseController::viewDidLoad();
    displayTitle = "Devices";
    serverCalls.clear();
    auto root = deviceWallSplitViewController.lock();
    accounts = root ? root->accountsJsonDictionary["accounts"] : fnd::Value();
    if (!exploreInfoPass) return;

    for (const auto& weak : hideForExplore)
        if (auto v = weak.lock()) v->setHidden(true);
    if (auto back = backBtn.lock()) back->setHidden(true);
    std::weak_ptr<DeviceWallChooseAccountViewController> weak = weakSelf<DeviceWallChooseAccountViewController>();
    // The weak pointer lets the chooser go away during the delay. This notification is made by
    // hand with no user info, so it carries no request token and getDwItemsSuccess files the page
    // by its zone types.
    fnd::RunLoop::main().postAfter(kExploreStartDelay, [weak] {
        auto self = weak.lock();
        if (self) self->getDwItemsSuccess(fnd::Notification{kSuccess, self->exploreInfoPass, {}});
    });
}

void DeviceWallChooseAccountViewController::viewWillAppear(bool animated) {
    InStoreCloseController::viewWillAppear(animated);
    std::weak_ptr<DeviceWallChooseAccountViewController> weak = weakSelf<DeviceWallChooseAccountViewController>();
    // Only the reply to the chooser's own request: a late page of a list it pushed is not its own.
    auto own = [weak](const fnd::Notification& n) -> std::shared_ptr<DeviceWallChooseAccountViewController> {
        auto self = weak.lock();
        // A null token means that no request is open, so nothing matches then, not even a
        // notification that carries no token itself.
        if (!self || !self->requestToken_ || n.userInfo[WebServiceManager::kRequestTokenKey] != self->requestToken_)
            return nullptr;
        return self;
    };
    auto& center = fnd::NotificationCenter::defaultCenter();
    successObserver_ = center.addObserver(kSuccess, [own](const fnd::Notification& n) {
        if (auto self = own(n)) self->getDwItemsSuccess(n);
    });
    failureObserver_ = center.addObserver(kFailure, [own](const fnd::Notification& n) {
        if (auto self = own(n)) self->failRetry(n);
    });
}

void DeviceWallChooseAccountViewController::viewWillDisappear(bool animated) {
    InStoreCloseController::viewWillDisappear(animated);
    successObserver_.reset();
    failureObserver_.reset();
}

long DeviceWallChooseAccountViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long) {
    return static_cast<long>(accounts.count());
}

ui::Size DeviceWallChooseAccountViewController::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&,
                                                                                          ui::CollectionViewLayout&,
                                                                                          const ui::IndexPath&) {
    // The same factor scales the constraints and fonts inside the cell, so the proportions hold: a
    // factor of 1.25 gives 350 by 125.
    return {280 * screenScale(), 100 * screenScale()};
}

ui::CollectionViewCellRef DeviceWallChooseAccountViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& view, const ui::IndexPath& indexPath) {
    auto cell = view.dequeueReusableCellWithReuseIdentifier("cell", indexPath);
    auto account = std::dynamic_pointer_cast<DeviceWallAccountCell>(cell);
    if (!account) return cell;
    const fnd::Value a = accounts[indexPath.item()];
    const float s = screenScale();
    setConstant(account->imageWidth, 60 * s);
    setConstant(account->upgradeWidth, 100 * s);
    setConstant(account->upgradeHeight, 30 * s);
    setConstant(account->nameTopSpacing, 20 * s);
    resizeFont(account->nameLabel, 15);
    resizeFont(account->mdnLabel, 12);
    resizeFont(account->contractLabel, 12);
    if (auto name = account->nameLabel.lock()) name->setText(fnd::format("%@", a["firstname"]));
    if (auto mdn = account->mdnLabel.lock()) mdn->setText(fnd::format("%@", a["mdn"]));
    if (auto upgrade = account->upgradeButton.lock()) upgrade->setHidden(!a["isupgradeeligible"].boolValue());

    const ui::LayerRef& layer = account->layer();
    const ui::ColorRef grey = ui::Color::colorWithRed(0.714, 0.714, 0.714, 1);
    layer->setBorderColor(grey);
    layer->setBorderWidth(0.5);
    layer->setShadowColor(grey);
    layer->setShadowOffset({1, 1});
    layer->setShadowOpacity(0.1f);

    if (auto image = account->image.lock()) {
        // A reused cell must not show the previous line's picture while this one loads.
        image->setImage(nullptr);
        // The address goes onto the view first because the download call reads it back from there.
        image->setCurrentImageUrl(a["imageurl"].stringValue());
        WebServiceManager::sharedWebServiceManager().downloadImageWithURLString(image->currentImageUrl());
    }
    return cell;
}

// The first required tab decides which zone types are asked for: the kAllTab tab takes the list
// worked out from the configuration, while another tab of type 3 asks for just "3". When there is
// no such tab, the user gets the failure message and no request is sent.
void DeviceWallChooseAccountViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&,
                                                                                  const ui::IndexPath& indexPath) {
    const fnd::Value config = devicewall::storedConfig();
    const fnd::Value tab = config["devicewalltabs"]["required"][0];
    if (!tab.isDictionary()) {
        showFailure(kFailureMessage);
        return;
    }
    fnd::Value types = fnd::Value::array();
    if (tab["tabtitle"].isString() && tab["tabtitle"].str() == devicewall::kAllTab)
        types = devicewall::zoneTypesBelowTwenty(config);
    else
        types.append(fnd::format("%i", tab["type"].intValue()));

    searchMdn = accounts[indexPath.item()]["mdn"].stringValue();
    // A new token for each tap makes the reply to an earlier tap stop matching. It is stored with
    // the tab before the request goes out, because the reply handling needs both.
    requestToken_ = backend::newRequestToken("DeviceWallChooseAccount");
    requestTab_ = devicewall::textOf(tab["tabtitle"]);
    auto operation =
        WebServiceManager::sharedWebServiceManager().getDWItemsForBeaconTypes(types, 1, *searchMdn, requestToken_);
    if (operation) serverCalls.push_back(operation);
    startIndicator();
}

void DeviceWallChooseAccountViewController::getDwItemsSuccess(const fnd::Notification& notification) {
    stopIndicator();
    // The page of the chooser's own request belongs to the tab that asked it; the face card's
    // page, which no tab asked, is filed by its zone type.
    const bool own = requestToken_ && notification.userInfo[WebServiceManager::kRequestTokenKey] == requestToken_;
    // Cleared after the comparison above, which needs it, and before the early returns, so the
    // observers ignore a repeat of the same reply.
    requestToken_ = fnd::Value();

    const fnd::Value o = notification.object;
    auto board = storyboard();
    auto list = board ? std::dynamic_pointer_cast<DeviceWallDevicesViewController>(
                            board->instantiateViewControllerWithIdentifier("deviceWall"))
                      : nullptr;
    if (!list) return;
    list->setDeviceWallSplitViewController(deviceWallSplitViewController.lock());
    list->setSelectedMdn(searchMdn);
    list->setExploreModeEnabled(o.contains("exploreMode"));
    // A reply from another source stops here: the list has been made but is not shown, and the
    // filter data is untouched.
    if (!o["apiCall"].isString() || o["apiCall"].str() != "appServer") return;

    const std::string tab = own ? requestTab_ : devicewall::tabTitleForTypes(devicewall::storedConfig(), o["beaconTypes"]);
    const fnd::Value devices = Utils::parseDeviceArrayAttributes(o["responseDictionary"]);
    // The filter controller's data is shared through static calls, so what an earlier list left is
    // cleared and set up anew before this page is filed. The push comes last, so the page is in
    // place by the time the list appears.
    DeviceWallFilterViewController::clearFiltersAndDeviceArrays();
    DeviceWallFilterViewController::allocdictionaryByTabNameOfDeviceArray();
    (void)DeviceWallFilterViewController::applyFiltersOnArray(devices, tab);
    if (auto nav = navigationController()) nav->pushViewController(list, true);
}

void DeviceWallChooseAccountViewController::failRetry(const fnd::Notification& notification) {
    // Ends the request, so a late success with the same token is not taken for an answer.
    requestToken_ = fnd::Value();
    stopIndicator();
    // The backend's own words, or none: after a transport failure nothing is known to tell.
    showFailure(notification.object["statusmessage"].stringValue());
}

void DeviceWallChooseAccountViewController::showFailure(const std::string& message) {
    std::make_shared<ui::AlertView>("", message, nullptr, "OK")->show();
}

void DeviceWallChooseAccountViewController::close() {
    if (auto presenter = presentingViewController()) presenter->dismissViewControllerAnimated(true);
}

// Removing a running indicator first keeps at most one on screen; overwriting the handle would
// leave the earlier view with nothing to remove it by.
void DeviceWallChooseAccountViewController::startIndicator() {
    stopIndicator();
    activityIndicator = Utils::addLoadingViewandTheViewToShowIn(view());
}

// Does nothing when no indicator is running, which the explore path relies on: it reaches the
// success step without having started one.
void DeviceWallChooseAccountViewController::stopIndicator() {
    if (!activityIndicator) return;
    Utils::removeLoadingView(activityIndicator, view());
    activityIndicator = nullptr;
}
