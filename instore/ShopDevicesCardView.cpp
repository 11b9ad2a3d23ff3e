/*
 * A tap starts the request and a notification ends it, with busy_ tying the two together:
 * handleTap sets it, and either reply handler clears it before taking the overlay down. The
 * notifications name no card, so the same flag tells the card that asked from others that merely
 * observe.
 */
#include "instore/ShopDevicesCardView.h"

#include "devicewall/DeviceWallSplitViewController.h"
#include "instore/InStoreViewController.h"
#include "instore/InStoreVisit.h"
#include "services/Utils.h"
#include "services/WebServiceManager.h"

#include "platform/ui/Storyboard.h"

void ShopDevicesCardView::awakeFromNib() {
    InStoreCardBase::awakeFromNib();
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(selfAs<ShopDevicesCardView>(), &ShopDevicesCardView::handleTap);
    addGestureRecognizer(tap);

    auto& center = fnd::NotificationCenter::defaultCenter();
    // Weak, so the blocks registered with the notification centre do not keep the card alive.
    std::weak_ptr<ShopDevicesCardView> weak = weakSelf<ShopDevicesCardView>();
    center.addObserver(selfAs<ShopDevicesCardView>(), kSuccess, fnd::Value(), [weak](const fnd::Notification& n) {
        if (auto self = weak.lock()) self->getGtnListSuccess(n);
    });
    center.addObserver(selfAs<ShopDevicesCardView>(), kFailure, fnd::Value(), [weak](const fnd::Notification& n) {
        if (auto self = weak.lock()) self->getGtnListFailed(n);
    });
    setFrame(Utils::changeFrameFromScreenPercentage(frame(), 320));
}

void ShopDevicesCardView::handleTap(ui::TapGestureRecognizer& /*recognizer*/) {
    if (busy_) return;
    busy_ = true;
    WebServiceManager::sharedWebServiceManager().doCountHit("shopDevices");
    (void)WebServiceManager::sharedWebServiceManager().getMtnList();
    startIndicator();
}

void ShopDevicesCardView::startIndicator() {
    // The screen is held weakly; once it has gone, a null view is passed instead.
    auto parent = parentViewController.lock();
    activityIndicator = Utils::addLoadingViewandTheViewToShowIn(parent ? parent->view() : nullptr);
}

void ShopDevicesCardView::stopIndicator() {
    auto parent = parentViewController.lock();
    Utils::removeLoadingView(activityIndicator, parent ? parent->view() : nullptr);
    activityIndicator = nullptr;
}

void ShopDevicesCardView::getGtnListSuccess(const fnd::Notification& notification) {
    // Drops a reply that this card did not ask for, or a second one after the first was handled.
    if (!busy_) return;
    busy_ = false;
    stopIndicator();
    auto root = gInStoreRootController.lock();
    auto board = ui::Storyboard::storyboardWithName("InStoreDeviceWall");
    auto wall = std::dynamic_pointer_cast<DeviceWallSplitViewController>(
        board ? board->instantiateViewControllerWithIdentifier("root") : nullptr);
    // busy_ and the overlay are already cleared here, so a missing root or scene leaves the card
    // ready for another tap.
    if (!root || !wall) return;
    wall->setAccountsJsonDictionary(notification.object);
    root->presentViewController(wall, true);
}

void ShopDevicesCardView::getGtnListFailed(const fnd::Notification& /*notification*/) {
    if (!busy_) return;
    busy_ = false;
    stopIndicator();
}
