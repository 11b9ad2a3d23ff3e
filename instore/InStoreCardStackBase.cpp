/*
 * Registers a stack card for image arrivals, fits its layout to the device and answers the
 * device-list request. The image URL is kept both in the card and in the shared ImageArrivalIndex,
 * and the two must change together, since the index is told the URL and returnedNewImage checks it
 * again. Outlets are weak and locked at each use, so a missing one skips its step.
 */
#include "instore/InStoreCardStackBase.h"

#include "devicewall/DeviceWallDevicesViewController.h"
#include "instore/InStoreViewController.h"
#include "instore/InStoreVisit.h"
#include "services/ImageArrivalIndex.h"
#include "services/Utils.h"
#include "services/WebServiceManager.h"

#include "platform/device/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

#include "platform/foundation/Log.h"

void InStoreCardStackBase::awakeFromNib() {
    ui::View::awakeFromNib();
    // Must be known before initBaseCard, which reads the flag to decide whether to shorten the
    // layout.
    isIphone4s = checkIfIphone4s();
}

std::string InStoreCardStackBase::deviceModel() { return dev::Device::modelIdentifier().value_or(""); }

bool InStoreCardStackBase::checkIfIphone4s() { return deviceModel() == kIphone4sModel; }

// The index knows the card by its address, so the entry has to go before that address becomes
// invalid.
InStoreCardStackBase::~InStoreCardStackBase() { ImageArrivalIndex::shared().remove(this); }

void InStoreCardStackBase::setImageUrl(std::string url) {
    imageUrl_ = std::move(url);
    ImageArrivalIndex::shared().setURL(this, imageUrl_);
}

void InStoreCardStackBase::initBaseCard() {
    ImageArrivalIndex& index = ImageArrivalIndex::shared();
    index.addReceiver(selfAs<InStoreCardStackBase>());
    // Repeated here because the URL is normally set before the card is registered as a receiver.
    index.setURL(this, imageUrl_);
    auto parent = parentView.lock();
    if (isIphone4s) {
        if (auto image = imageView.lock()) {
            const ui::Rect f = image->frame(), b = image->bounds();
            // Keeps the origin and takes the height off the bottom: 400 points become 315.
            image->setFrame({f.origin, {b.width(), b.height() - kIphone4sShortening}});
        }
        if (auto bottom = bottomView.lock()) {
            const ui::Rect f = bottom->frame();
            const double width = parent ? parent->bounds().width() : f.width();
            // The strip moves up by the same amount and keeps its height, so it stays against the
            // shortened image.
            bottom->setFrame({f.x(), f.y() - kIphone4sShortening, width, bottom->bounds().height()});
        }
        if (parent) {
            const ui::Rect f = parent->frame(), b = parent->bounds();
            parent->setFrame({f.origin, {b.width(), b.height() - kIphone4sShortening}});
        }
    }
    // Comes after the shortening, so the card takes the container's reduced height.
    if (parent) setFrame(parent->frame());
}

void InStoreCardStackBase::returnedNewImage(const fnd::Notification& notification) {
    // A failed download names no URL, so it matches no card. The image arrives decoded already.
    fnd::Value url = notification.object["imageURL"];
    if (!url.isString() || url.str() != imageUrl_) return;
    if (auto view = imageView.lock()) view->setImage(notification.object["image"].objectAs<ui::Image>());
}

void InStoreCardStackBase::startIndicator() {
    customActivityIndicatorView = Utils::addLoadingViewandTheViewToShowIn(parentView.lock());
}

void InStoreCardStackBase::stopIndicator() {
    Utils::removeLoadingView(customActivityIndicatorView, parentView.lock());
}

void InStoreCardStackBase::requestStartCompareSucccess(const fnd::Notification& /*notification*/) {
    // Virtual, so a subclass takes down its own loading view. It runs ahead of the early return,
    // so the loading view also goes when there is nothing to present.
    stopIndicator();
    auto board = ui::Storyboard::storyboardWithName("InStoreDeviceWall");
    auto devices = board ? std::dynamic_pointer_cast<DeviceWallDevicesViewController>(
                               board->instantiateViewControllerWithIdentifier("deviceWall"))
                         : nullptr;
    auto root = gInStoreRootController.lock();
    if (!devices || !root) return;
    devices->deviceWallJsons = fnd::Value::dictionary();
    root->presentViewController(std::make_shared<ui::NavigationController>(devices), true);
}

void InStoreCardStackBase::requestStartCompareFailed(const fnd::Notification& notification) {
    fnd::log("Failed");
    stopIndicator();
    if (!alert) {
        fnd::Value status = notification.object["statusmessage"];
        std::string message = status.isString() && !status.str().empty() ? status.str() : kDefaultFailureMessage;
        alert = std::make_shared<ui::AlertView>("", message, selfAs<InStoreCardStackBase>(), "OK");
    }
    // A failure that arrives while the alert is still up does not show it a second time.
    if (!alert->isVisible()) alert->show();
}
