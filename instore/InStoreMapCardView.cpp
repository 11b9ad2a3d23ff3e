/*
 * Fills a card with its title and a bundled picture and, on a tap, wraps the map screen in a new
 * navigation controller that the shared in-store root presents.
 */
#include "instore/InStoreMapCardView.h"

#include "instore/InStoreViewController.h"
#include "instore/InStoreVisit.h"
#include "services/Utils.h"

#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

void InStoreMapCardView::setCardDetails() {
    if (auto title = titleLabel.lock()) title->setText(cardJson["displaytitle"].str());
    if (auto picture = backgroundImageView.lock()) picture->setImage(ui::Image::named(kPicture));
    setFrame(Utils::changeFrameFromScreenPercentage(frame(), 320));
}

void InStoreMapCardView::cardTouched(ui::Button& /*sender*/) {
    auto root = gInStoreRootController.lock();
    auto board = ui::Storyboard::storyboardWithName("InStoreMap");
    auto map = board ? board->instantiateViewControllerWithIdentifier("interactive") : nullptr;
    // Both are checked before the menus are changed, so a tap that can't open the map leaves the
    // root as it was.
    if (!root || !map) return;
    // The map screen puts its close button in a navigation bar, which this controller provides.
    auto nav = std::make_shared<ui::NavigationController>(map);
    root->showHideTopAndTabMenus(true);
    root->presentViewController(nav, true);
}

void InStoreMapCardView::returnedNewImage(const fnd::Notification& /*notification*/) {}
