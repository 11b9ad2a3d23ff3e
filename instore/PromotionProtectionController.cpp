/*
 * Sends the customer to the specialist request screen and locks the button as sent, either when
 * the success notification arrives or at load when gSpecialistRequested is already set. Both paths
 * end in showRequestSent.
 */
#include "instore/PromotionProtectionController.h"

#include "instore/InStoreStyle.h"
#include "instore/topBarController.h"
#include "services/WebServiceManager.h"

#include "platform/ui/Storyboard.h"

void PromotionProtectionController::viewDidLoad() {
    InStoreCloseController::viewDidLoad();
    if (gSpecialistRequested) showRequestSent();
}

void PromotionProtectionController::onSpecialist(ui::Button& /*sender*/) {
    WebServiceManager::sharedWebServiceManager().doCountHit("Coverwell_GetHelp");
    auto board = ui::Storyboard::storyboardWithName("InStoreRequestSpecialist");
    auto request = board ? board->instantiateViewControllerWithIdentifier("RequestSpecialist") : nullptr;
    // Without the scene nothing is presented or observed, though the count hit has already been
    // made.
    if (!request) return;
    presentViewController(request, true);
    // The observer block holds the screen weakly, so waiting for a reply does not keep it alive.
    std::weak_ptr<PromotionProtectionController> weak = weakSelf<PromotionProtectionController>();
    getHelpObservation_ = fnd::NotificationCenter::defaultCenter().addObserver(
        "NOTIFICATION_GET_HELP_SUCCESS", [weak](const fnd::Notification& n) {
            if (auto self = weak.lock()) self->getHelpSuccess(n);
        });
}

void PromotionProtectionController::getHelpSuccess(const fnd::Notification& /*notification*/) {
    showRequestSent();
    // Dismissing through the presenter takes down this screen together with the request screen
    // above it.
    if (auto presenter = presentingViewController()) presenter->dismissViewControllerAnimated(true);
}

void PromotionProtectionController::showRequestSent() {
    auto button = requestBtn.lock();
    if (!button) return;
    button->setEnabled(false);
    button->setTitle(kSentTitle, ui::ControlStateBits::Disabled);
    button->setBackgroundColor(InStoreStyle::lightGrey());
}
