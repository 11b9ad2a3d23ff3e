/*
 * Decides which of the two alerts may be on screen and keeps each in a field while it is wanted. A
 * field holds either alert kind, so isOnScreen, present and takeOffScreen find out the kind at run
 * time and the display methods can share them. The reload alert has priority: showing it drops the
 * warning, and the warning stays away while it is up. supressJTKAlerts and unSupressJTKAlerts form
 * a pair around an overlay, linked by the kept alert and reloadAlertSupressed.
 */
#include "app/AlertPopupHandler.h"

#include "app/BaseViewController.h"
#include "app/MainWebviewViewController.h"
#include "app/MyOrvaneHybridClientAppDelegate.h"

#include "platform/device/Device.h"

#include <mutex>

namespace {

// Null without an application delegate or without its root controller; callers then present
// nothing and count a controller alert as off screen.
std::shared_ptr<BaseViewController> rootController() {
    auto appDelegate = MyOrvaneHybridClientAppDelegate::shared();
    return appDelegate ? appDelegate->baseViewController : nullptr;
}

}  // namespace

// The handler has to be owned by a shared_ptr, as it is here: shared_from_this throws otherwise,
// and the weak pointers in the button actions would not lock.
std::shared_ptr<AlertPopupHandler> AlertPopupHandler::sharedHandler() {
    static std::once_flag once;
    static std::shared_ptr<AlertPopupHandler> instance;
    std::call_once(once, [] { instance = std::make_shared<AlertPopupHandler>(); });
    return instance;
}

// Reads the delegate's flags afresh on each call, so an overlay's flag must be cleared before
// unSupressJTKAlerts is called, or the alert stays held. A missing delegate counts as no overlay.
bool AlertPopupHandler::overlayShowing() const {
    auto appDelegate = MyOrvaneHybridClientAppDelegate::shared();
    return appDelegate && (appDelegate->geoFencingDisplaying || appDelegate->mobileSSOLoadDisplaying);
}

bool AlertPopupHandler::isOnScreen(const std::shared_ptr<ui::Object>& alert) const {
    if (!alert) return false;
    if (auto controller = std::dynamic_pointer_cast<ui::AlertController>(alert)) {
        auto root = rootController();
        return root && root->presentedViewController() == controller;
    }
    if (auto view = std::dynamic_pointer_cast<ui::AlertView>(alert)) return view->isVisible();
    return false;
}

void AlertPopupHandler::present(const std::shared_ptr<ui::Object>& alert) {
    if (auto controller = std::dynamic_pointer_cast<ui::AlertController>(alert)) {
        if (auto root = rootController()) root->presentViewController(controller, true);
    } else if (auto view = std::dynamic_pointer_cast<ui::AlertView>(alert)) {
        view->show();
    }
}

// Off screen without animation and without running the alert's action.
void AlertPopupHandler::takeOffScreen(const std::shared_ptr<ui::Object>& alert) {
    // Dismissing acts on whatever the root presents, not on a given alert. Without this check a
    // held alert could close an unrelated screen.
    if (!isOnScreen(alert)) return;
    if (std::dynamic_pointer_cast<ui::AlertController>(alert)) {
        if (auto root = rootController()) root->dismissViewControllerAnimated(false);
    } else if (auto view = std::dynamic_pointer_cast<ui::AlertView>(alert)) {
        view->dismissWithClickedButtonIndex(kNoButtonIndex, false);
    }
}

// ---- Reload alert ----

void AlertPopupHandler::displayReloadPopup(const std::string& title, const std::string& message) {
    if (reloadAlertShowing()) return;
    // The warning goes first because the root has a single presented controller, and the warning
    // may be it.
    dismissConnectionManagerPopup();
    if (dev::Device::capabilities().alertControllers) {
        auto alert = ui::AlertController::alertControllerWithTitle(title, message, ui::AlertControllerStyle::Alert);
        // The handler keeps the alert and the alert keeps its action, so a strong capture would
        // close an ownership cycle for as long as the field is set.
        std::weak_ptr<AlertPopupHandler> weakSelf = weak_from_this();
        alert->addAction(ui::AlertAction::actionWithTitle(kReloadButtonTitle, ui::AlertActionStyle::Default,
                                                          [weakSelf](ui::AlertAction&) {
                                                              if (auto self = weakSelf.lock()) self->reloadPressed();
                                                          }));
        reloadAlert = alert;
    } else {
        reloadAlert = std::make_shared<ui::AlertView>(title, message, shared_from_this(), kReloadButtonTitle);
    }
    // The alert is stored before this test so that unSupressJTKAlerts has something to present. A
    // held alert does not count as showing, so a second call under the overlay gets this far and
    // replaces it with the newer text.
    if (overlayShowing()) {
        reloadAlertSupressed = true;
        return;
    }
    // On screen now, so a later hold takes it off again.
    reloadAlertSupressed = false;
    present(reloadAlert);
}

bool AlertPopupHandler::reloadAlertShowing() const { return isOnScreen(reloadAlert); }

// Both alert kinds end here, the controller through its action and the view through
// alertViewClickedButtonAtIndex. Field and flag are cleared before the reload, so a later
// unSupressJTKAlerts cannot bring the answered alert back.
void AlertPopupHandler::reloadPressed() {
    reloadAlert.reset();
    reloadAlertSupressed = false;
    auto appDelegate = MyOrvaneHybridClientAppDelegate::shared();
    auto client = appDelegate ? appDelegate->mainWebviewViewController() : nullptr;
    if (client && client->isViewLoaded()) client->clearCacheAndReload(std::nullopt, kReloadOptionRestart);
}

void AlertPopupHandler::supressJTKAlerts() {
    // With nothing on screen the flag keeps its value, so a second call during an overlay leaves a
    // held alert held.
    if (reloadAlertShowing() && !reloadAlertSupressed) {
        reloadAlertSupressed = true;
        takeOffScreen(reloadAlert);
    }
    dismissConnectionManagerPopup();
}

void AlertPopupHandler::unSupressJTKAlerts() {
    // If two overlays overlap, the call after the first one ends returns here with the flag still
    // set, and the call after the second puts the alert back.
    if (!reloadAlertSupressed || overlayShowing()) return;
    reloadAlertSupressed = false;
    if (reloadAlert) present(reloadAlert);
}

// ---- Connection warning ----

void AlertPopupHandler::displayConnectionManagerPopup(const std::string& title, const std::string& message) {
    if (reloadAlertShowing() || overlayShowing()) return;
    dismissConnectionManagerPopup();
    // The same kind as a held reload alert; without one, what the platform offers.
    bool useController = reloadAlert ? static_cast<bool>(std::dynamic_pointer_cast<ui::AlertController>(reloadAlert))
                                     : dev::Device::capabilities().alertControllers;
    if (useController) {
        auto alert = ui::AlertController::alertControllerWithTitle(title, message, ui::AlertControllerStyle::Alert);
        std::weak_ptr<AlertPopupHandler> weakSelf = weak_from_this();
        alert->addAction(ui::AlertAction::actionWithTitle(kConnectionButtonTitle, ui::AlertActionStyle::Default,
                                                          [weakSelf](ui::AlertAction&) {
                                                              if (auto self = weakSelf.lock())
                                                                  self->connectionWarningPressed();
                                                          }));
        connectionManagerAlert = alert;
    } else {
        connectionManagerAlert =
            std::make_shared<ui::AlertView>(title, message, shared_from_this(), kConnectionButtonTitle);
    }
    present(connectionManagerAlert);
}

void AlertPopupHandler::connectionWarningPressed() {
    // The platform has taken the alert down already; dismiss only while it still shows, so a
    // screen presented meanwhile stays.
    auto root = rootController();
    if (root && connectionManagerAlert && root->presentedViewController() == connectionManagerAlert)
        root->dismissViewControllerAnimated(true);
    connectionManagerAlert.reset();
}

bool AlertPopupHandler::connectionManagerPopupShowing() const { return isOnScreen(connectionManagerAlert); }

void AlertPopupHandler::dismissConnectionManagerPopup() {
    takeOffScreen(connectionManagerAlert);
    connectionManagerAlert.reset();
}

void AlertPopupHandler::alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) {
    // The reload button is recognised by its title, the warning by object identity, so a late
    // click on a replaced warning leaves the newer one in its field.
    if (alertView.buttonTitleAtIndex(buttonIndex) == kReloadButtonTitle) {
        reloadPressed();
    } else if (connectionManagerAlert.get() == &alertView) {
        connectionManagerAlert.reset();
    }
}
