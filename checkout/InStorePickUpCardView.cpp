/*
 * Sizes the pickup card for the screen once its nib has loaded, and answers a tap by building the
 * pickup screen from its storyboard and presenting it over the in-store root.
 */
#include "checkout/InStorePickUpCardView.h"

#include "checkout/InStorePickupViewController.h"
#include "instore/InStoreViewController.h"
#include "instore/InStoreVisit.h"
#include "services/Utils.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

void InStorePickUpCardView::awakeFromNib() {
    InStoreCardBase::awakeFromNib();
    const float s = Utils::uiScreenPercentage(320);
    const ui::Rect f = frame();
    // Only the size is scaled, the origin stays: at a factor of 1.25 a 300 by 100 frame becomes
    // 375 by 125.
    setFrame({f.x(), f.y(), f.width() * s, f.height() * s});
    Utils::changeFontSizeFromScreenPercentage(titleLabel.lock(), 320);
    Utils::changeFontSizeFromScreenPercentage(descriptionLabel.lock(), 320);
}

void InStorePickUpCardView::handleTap(ui::TapGestureRecognizer& /*recognizer*/) {
    auto board = ui::Storyboard::storyboardWithName("InStorePickup");
    auto screen = std::dynamic_pointer_cast<InStorePickupViewController>(
        board ? board->instantiateViewControllerWithIdentifier("InStorePickupController") : nullptr);
    auto root = gInStoreRootController.lock();
    if (!screen || !root) return;
    // Set before the presentation, since the screen copies strLbl into its label once, in
    // viewDidLoad.
    screen->strLbl = cardJson["displaytitle"].str();
    auto nav = std::make_shared<ui::NavigationController>();
    nav->setViewControllers({screen}, false);
    root->presentViewController(nav, true);
}
