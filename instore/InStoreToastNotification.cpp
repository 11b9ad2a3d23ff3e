/*
 * Shows the current zone's name in a strip that opens and closes by animating one height
 * constraint. Each announcement passes through foundNewBeacon, which resets the strip to closed,
 * waits briefly, animates it open and then arms hideTimer to call hideToastView. These steps run
 * as separate delayed blocks, so each opening takes a number from opening_, and a block whose
 * number is out of date gives up. createToastView is the entry point, since it calls initToast,
 * which starts the listening.
 */
#include "instore/InStoreToastNotification.h"

#include "services/InStoreGlobals.h"
#include "services/Utils.h"

#include "platform/ui/Nib.h"
#include "platform/ui/ScreenMetrics.h"

#include "platform/foundation/UserDefaults.h"

namespace {

constexpr double kOpenHeight = 40;
constexpr double kOpenDelay = 0.1, kAnimationDuration = 0.5, kShowSeconds = 5.0;
// The zone type of no explore zone.
constexpr int kNoZone = 99;
// Room left under the strip: the tab bar and its margin, or the margin alone.
constexpr double kAboveTabBar = 112, kAboveBottom = 64;

}  // namespace

InStoreToastNotification::~InStoreToastNotification() { invalidateHideTimer(); }

void InStoreToastNotification::invalidateHideTimer() {
    if (hideTimer) hideTimer->invalidate();
    hideTimer = nullptr;
}

void InStoreToastNotification::setHeight(double height) {
    if (auto constraint = viewHeight.lock()) constraint->setConstant(height);
    // Applies the new constant at once. Called inside an animation block, this is what makes the
    // height change animate.
    layoutIfNeeded();
}

void InStoreToastNotification::initToast() {
    setFrame(Utils::changeFrameFromScreenPercentage(frame(), 320));
    if (auto constraint = viewHeight.lock()) constraint->setConstant(0);
    setUserInteractionEnabled(false);
    std::weak_ptr<InStoreToastNotification> weak = weakSelf<InStoreToastNotification>();
    beaconObservation_ = fnd::NotificationCenter::defaultCenter().addObserver("inStoreFoundNewBeacon",
                                                                              [weak](const fnd::Notification&) {
                                                                                  if (auto self = weak.lock())
                                                                                      self->foundNewBeacon();
                                                                              });
    setHidden(true);
    firstTimeShowing = true;
    // Run once by hand to take in a zone announced before this toast existed. The strip was hidden
    // and firstTimeShowing set just before, so the label is filled but nothing is seen.
    foundNewBeacon();
}

void InStoreToastNotification::foundNewBeacon() {
    // A timer left from the previous opening would otherwise close the new one early.
    invalidateHideTimer();
    if (gInStoreBeaconType == kNoZone) {
        // The call made at creation counts as the first showing even outside a zone, so the
        // next zone's announcement shows.
        firstTimeShowing = false;
        return;
    }
    updateLabel();
    if (!firstTimeShowing) setHidden(false);
    firstTimeShowing = false;
    // Done outside any animation, so the strip jumps to closed and then opens from there.
    setHeight(0);

    // If a second announcement arrives during the delay, opening_ goes from 1 to 2; the first
    // block still holds 1, finds the mismatch and leaves the work to the second.
    const unsigned opening = ++opening_;
    std::weak_ptr<InStoreToastNotification> weak = weakSelf<InStoreToastNotification>();
    fnd::DispatchQueue::mainQueue()->asyncAfter(kOpenDelay, [weak, opening] {
        auto self = weak.lock();
        if (!self || opening != self->opening_) return;
        ui::View::animateWithDuration(
            kAnimationDuration, 0, ui::AnimationOption::LayoutSubviews,
            [weak] {
                // On a 375-point screen the strip opens to 40 x 375 / 320 = 46.875.
                if (auto toast = weak.lock()) toast->setHeight(kOpenHeight * Utils::uiScreenPercentage(320));
            },
            [weak, opening](bool) {
                auto toast = weak.lock();
                if (!toast || opening != toast->opening_) return;
                toast->setUserInteractionEnabled(true);
                toast->invalidateHideTimer();
                toast->hideTimer = fnd::Timer::scheduled(kShowSeconds, false, [weak](fnd::Timer&) {
                    if (auto strip = weak.lock()) strip->hideToastView();
                });
            });
    });
}

void InStoreToastNotification::updateLabel() {
    fnd::Value config = fnd::UserDefaults::standard().dictionaryForKey("inStoreConfigResponse");
    for (const fnd::Value& zone : config["zones"].elements()) {
        // The first zone whose type matches supplies the name. With no match the label keeps its
        // earlier text.
        if (zone["type"].intValue() != gInStoreBeaconType) continue;
        if (auto label = zoneLabel.lock()) label->setText(zone["name"].stringValue());
        return;
    }
}

void InStoreToastNotification::hideToastView() {
    std::weak_ptr<InStoreToastNotification> weak = weakSelf<InStoreToastNotification>();
    // Read without counting up, because a close belongs to the opening it ends.
    const unsigned opening = opening_;
    ui::View::animateWithDuration(
        kAnimationDuration, 0, ui::AnimationOption::LayoutSubviews,
        [weak] {
            if (auto toast = weak.lock()) toast->setHeight(0);
        },
        [weak, opening](bool) {
            // An announcement during the close opens the strip again; it keeps its touches.
            auto toast = weak.lock();
            if (toast && opening == toast->opening_) toast->setUserInteractionEnabled(false);
        });
}

ui::ViewRef InStoreToastObject::createToastView(bool aboveTabBar) {
    auto container = std::make_shared<ui::View>();
    auto toast = ui::Nib::loadNamed("InStoreToastNotification", nullptr).firstObject().objectAs<InStoreToastNotification>();
    // A toast that fails to load still gives the caller a view to add, just an empty one.
    if (!toast) return container;
    const ui::Rect bounds = toast->bounds();
    const double screenHeight = ui::screenBounds().height();
    // For a screen 568 high and a toast 40 high, the top lies at 568 - 112 - 40 = 416 above a tab
    // bar and at 568 - 64 - 40 = 464 without one.
    container->setFrame({0, screenHeight - (aboveTabBar ? kAboveTabBar : kAboveBottom) - bounds.height(), bounds.width(),
                         bounds.height()});
    container->setUserInteractionEnabled(false);
    toast->initToast();
    container->addSubview(toast);
    return container;
}
