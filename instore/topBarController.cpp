/*
 * Installs the bar into a tab's container, lays out its two buttons by the stored configuration,
 * and keeps the request button disabled once gSpecialistRequested is set. addTopBar works in
 * order: observer, scaling, button visibility, layout, then the timer. The flag is shared by the
 * bars: getHelpSuccess sets it, and checkIfRequested polls it. The button actions go through
 * presentOverRoot, which needs the in-store root to be alive.
 */
#include "instore/topBarController.h"

#include "instore/InStoreViewController.h"
#include "instore/InStoreVisit.h"
#include "services/Utils.h"

#include "platform/ui/Storyboard.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"

bool gSpecialistRequested = false;

namespace {

constexpr double kCheckInterval = 1.0;

void hideUnlessEnabled(const std::weak_ptr<ui::Button>& outlet, const fnd::Value& entry) {
    if (auto button = outlet.lock()) button->setHidden(!entry["enabled"].boolValue());
}

void setConstant(const std::weak_ptr<ui::LayoutConstraint>& outlet, double constant) {
    if (auto constraint = outlet.lock()) constraint->setConstant(constant);
}

// An outlet whose button is gone counts as not shown, so the layout treats it like a button that
// was switched off.
bool isShown(const std::weak_ptr<ui::Button>& outlet) {
    auto button = outlet.lock();
    return button && !button->isHidden();
}

void disable(const std::weak_ptr<ui::Button>& outlet) {
    if (auto button = outlet.lock()) button->setEnabled(false);
}

}  // namespace

topBarController::~topBarController() {
    if (checkRequestedTimer) checkRequestedTimer->invalidate();
}

void topBarController::addTopBar(const std::shared_ptr<topBarContainerController>& container,
                                 const ui::NavigationControllerRef& navigationController) {
    // Both callbacks capture this weak reference because the bar itself keeps the timer and the
    // observer token; a strong one would form a cycle.
    std::weak_ptr<topBarController> weak = weakSelf<topBarController>();
    getHelpObservation_ = fnd::NotificationCenter::defaultCenter().addObserver(
        "NOTIFICATION_GET_HELP_SUCCESS", [weak](const fnd::Notification& n) {
            if (auto self = weak.lock()) self->getHelpSuccess(n);
        });
    uiBaseSize = 320;
    nav = navigationController;

    const float s = Utils::uiScreenPercentage(uiBaseSize);
    const ui::Rect design = bounds();
    setFrame({0, 0, design.width() * s, design.height() * s});
    if (container) {
        setConstant(container->height, frame().height());
        container->addSubview(selfAs<topBarController>());
    }

    fnd::Value config = fnd::UserDefaults::standard().dictionaryForKey("inStoreConfigResponse");
    // A button whose type has no entry keeps the visibility it had; with two entries of one type
    // the last decides.
    for (const fnd::Value& entry : config["buttons"].elements()) {
        const std::string type = entry["type"].stringValue();
        if (type == "TalkToSpecialist") hideUnlessEnabled(requestSpecialistBtn, entry);
        if (type == "ScanNPay") hideUnlessEnabled(scanAndPayBtn, entry);
    }

    // Read after setFrame, so this is the scaled width. At 320, scan and pay alone gets the
    // constant -160, and the request button alone gets 160.
    const double width = frame().width();
    const bool talkShown = isShown(requestSpecialistBtn), scanShown = isShown(scanAndPayBtn);
    if (!talkShown && !scanShown) {
        if (container) setConstant(container->height, 0);
    } else if (!talkShown) {
        setConstant(scanPaySpaceConstraint, -width / 2);
        setConstant(divWidthConstraint, 0);
    } else if (!scanShown) {
        setConstant(requestSpecialistSpaceConstraint, width / 2);
        setConstant(divWidthConstraint, 0);
    }

    // The flag is not cleared again, so a bar that finds it set has nothing to wait for and starts
    // no timer.
    if (gSpecialistRequested) {
        disable(requestSpecialistBtn);
        return;
    }
    checkRequestedTimer = fnd::Timer::scheduled(kCheckInterval, true, [weak](fnd::Timer&) {
        if (auto self = weak.lock()) self->checkIfRequested();
    });
}

void topBarController::checkIfRequested() {
    if (!gSpecialistRequested) return;
    fnd::log("checkIfRequested");
    disable(requestSpecialistBtn);
    // One hit is enough. This also stops the timer after getHelpSuccess, which leaves it running
    // until the next tick.
    if (checkRequestedTimer) checkRequestedTimer->invalidate();
    checkRequestedTimer = nullptr;
}

void topBarController::getHelpSuccess(const fnd::Notification& /*notification*/) {
    disable(requestSpecialistBtn);
    gSpecialistRequested = true;
}

void topBarController::requestSpecialist(ui::Button& /*sender*/) {
    if (auto root = gInStoreRootController.lock()) root->showHideTopAndTabMenus(false);
    presentOverRoot("InStoreRequestSpecialist", "RequestSpecialist");
}

void topBarController::pushRequestSpecialist(ui::Button& sender) { requestSpecialist(sender); }

void topBarController::pushScanAndPay(ui::Button& /*sender*/) { presentOverRoot("Scanner", "ScannerController"); }

void topBarController::presentOverRoot(const char* storyboard, const char* identifier) {
    // Without a live root, or when the storyboard or screen can't be made, nothing is presented.
    auto root = gInStoreRootController.lock();
    auto board = ui::Storyboard::storyboardWithName(storyboard);
    auto screen = board ? board->instantiateViewControllerWithIdentifier(identifier) : nullptr;
    if (root && screen) root->presentViewController(screen, true);
}
