/*
 * Lays out a promotional card with a picture, two texts and a button, and runs the request behind
 * that button. A tap shows the indicator, registers for both outcomes and sends the request with a
 * fresh token; the notification that carries this token back ends the wait. Success also presents
 * the device wall in explore mode over the in-store root. Observers, indicator and busy look last
 * for one request, and both handlers undo them.
 */
#include "devicewall/InStoreDeviceWallStackCover.h"

#include "devicewall/DeviceWallSplitViewController.h"
#include "instore/InStoreViewController.h"
#include "instore/InStoreVisit.h"
#include "services/InStoreGlobals.h"
#include "services/Utils.h"
#include "services/WebServiceManager.h"

#include "platform/ui/Color.h"
#include "platform/ui/Storyboard.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

ui::Rect InStoreDeviceWallStackCover::rectForText(const std::string& text, const ui::FontRef& usingFont,
                                                  ui::Size boundedBySize) {
    // Without a font the text is measured in the system font at 17 points, so there is a size to
    // work with even then.
    return ui::boundingRectWithSize(text, boundedBySize, usingFont ? *usingFont : *ui::Font::systemFontOfSize(17));
}

void InStoreDeviceWallStackCover::initCard() {
    WebServiceManager::sharedWebServiceManager().downloadImageWithURLString(imageUrl());
    const double width = bounds().width();
    const double w = kTextShare * width;
    const ui::Size bound{w, kTextHeightBound};
    auto image = imageView.lock();
    const double imageHeight = image ? image->bounds().height() : 0;

    const std::string description = cardJson["displaydescription"].stringValue();
    const std::string title = cardJson["displaytitle"].stringValue();
    if (auto label = descriptionLabel.lock()) {
        const double h = rectForText(description, label->font(), bound).height();
        // The text begins at two thirds of the picture's height, over its lower part: for a
        // picture 300 high the top is at 200. The height is the one measured for this width, so
        // wrapped lines fit.
        label->setFrame({0.05 * width, imageHeight * 2 / 3, w, h});
        label->setText(description);
        if (auto titleLabel = titlelabel.lock()) {
            const double h2 = rectForText(title, titleLabel->font(), bound).height();
            // Placed above the description by the label's earlier height.
            const ui::Rect d = label->frame();
            titleLabel->setFrame({d.x(), d.y() - 10 - titleLabel->frame().height(), w, h2});
            titleLabel->setText(title);
        }
    }
    // The picture is scaled only after the texts are placed, so their positions come from its
    // height before scaling.
    if (image) image->setFrame(Utils::changeFrameFromScreenPercentage(image->frame(), 320));
    if (auto button = btn.lock()) button->setFrame(Utils::changeFrameFromScreenPercentage(button->frame(), 320));
    centreButton();
    setBusy(false);

    // The stack sizes the card after this call; the block holds the card until it has run.
    auto self = selfAs<InStoreDeviceWallStackCover>();
    fnd::RunLoop::main().postAfter(kSettleDelay, [self] {
        self->centreButton();
        // The shade takes the picture's frame only now, after the scaling above and the stack's
        // sizing.
        if (auto shade = self->imageShader.lock()) {
            if (auto image = self->imageView.lock()) shade->setFrame(image->frame());
        }
    });
}

void InStoreDeviceWallStackCover::centreButton() {
    auto button = btn.lock();
    if (!button) return;
    const ui::Rect b = bounds();
    // On a card 400 high with a button 40 high the centre lies at 400 - 20 - 10 = 370, which
    // leaves a gap of 10 below the button.
    button->setCenter({b.width() / 2, b.height() - button->bounds().height() / 2 - 10});
}

void InStoreDeviceWallStackCover::setBusy(bool busy) {
    if (auto button = btn.lock()) {
        button->setEnabled(!busy);
        button->setBackgroundColor(busy ? ui::Color::colorWithRed(0.651, 0.651, 0.651, 1)
                                        : ui::Color::colorWithRed(0.929, 0.110, 0.141, 1));
    }
    // Switching off interaction on a view also blocks its subviews, so a busy card takes no
    // further taps. The overlay is switched the opposite way.
    setUserInteractionEnabled(!busy);
    if (overlayView) overlayView->setUserInteractionEnabled(busy);
}

void InStoreDeviceWallStackCover::onStartCompare(ui::Button&) {
    // A second tap during the wait is dropped. Going on would replace the token and the observers,
    // and the first reply would no longer be recognised.
    if (isWaiting()) return;
    startIndicator();
    const fnd::Value types = fnd::Value::array({fnd::Value(fnd::format("%i", gInStoreBeaconType))});
    // Only the reply to this request ends the wait: the token comes back with it.
    requestToken_ = fnd::Value::dictionary();
    std::weak_ptr<InStoreDeviceWallStackCover> weak = weakSelf<InStoreDeviceWallStackCover>();
    auto& centre = fnd::NotificationCenter::defaultCenter();
    // Both observers are in place before the request goes out, so even a very quick reply is
    // caught. They hold the card weakly and do not keep it alive.
    successObserver_ = centre.addObserver(kSuccess, [weak](const fnd::Notification& n) {
        if (auto self = weak.lock(); self && self->isOwnReply(n)) self->requestStartCompareSucccess(n);
    });
    failureObserver_ = centre.addObserver(kFailure, [weak](const fnd::Notification& n) {
        if (auto self = weak.lock(); self && self->isOwnReply(n)) self->requestStartCompareFailed(n);
    });
    (void)WebServiceManager::sharedWebServiceManager().getDWItemsForBeaconTypes(
        types, 1, Utils::sharedUtilsManager().mdn(), requestToken_);
    setBusy(true);
}

bool InStoreDeviceWallStackCover::isOwnReply(const fnd::Notification& notification) const {
    // Every token is an empty dictionary, so identity is all that tells two apart; comparing
    // contents would accept the reply to another card's request.
    return notification.userInfo[WebServiceManager::kRequestTokenKey].sameAs(requestToken_);
}

void InStoreDeviceWallStackCover::stopObserving() {
    successObserver_.reset();
    failureObserver_.reset();
}

void InStoreDeviceWallStackCover::requestStartCompareSucccess(const fnd::Notification& notification) {
    // The observers go first in both handlers, so each request is answered once.
    stopObserving();
    stopIndicator();
    auto board = ui::Storyboard::storyboardWithName("InStoreDeviceWall");
    auto root = board ? std::dynamic_pointer_cast<DeviceWallSplitViewController>(
                            board->instantiateViewControllerWithIdentifier("root"))
                      : nullptr;
    auto presenter = gInStoreRootController.lock();
    if (root && presenter) {
        // Other observers may receive the same object, so the explore mark is added to a copy.
        fnd::Value info = notification.object.mutableCopy();
        info.set("exploreMode", "true");
        // This must come before presenting: the root passes the value to the chooser in a segue
        // that runs while its view loads.
        root->setExploreInfoPass(info);
        presenter->presentViewController(root, true);
    }
    // The card becomes usable again whether or not the screen could be presented.
    setBusy(false);
}

void InStoreDeviceWallStackCover::requestStartCompareFailed(const fnd::Notification&) {
    stopObserving();
    fnd::log("Failed");
    stopIndicator();
    setBusy(false);
}

void InStoreDeviceWallStackCover::startIndicator() {
    auto root = gInStoreRootController.lock();
    // The indicator is placed over the in-store root's view, not the card. The result is kept
    // because stopIndicator needs it for the removal.
    customActivityIndicatorView = Utils::addLoadingViewandTheViewToShowIn(root ? root->view() : nullptr);
}

void InStoreDeviceWallStackCover::stopIndicator() {
    auto root = gInStoreRootController.lock();
    Utils::removeLoadingView(customActivityIndicatorView, root ? root->view() : nullptr);
    customActivityIndicatorView = nullptr;
}
