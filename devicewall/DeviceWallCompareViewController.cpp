/*
 * Collects devices for comparison and moves the tray that holds them between its window states.
 * Requests to add or remove arrive as notifications at addedDevice, which changes
 * compareDevicesArray; updateCompareList then pops out the slots noted in removeIds, and
 * finishUpdate redraws the slots from the array. navCompareWindow drives the window, except that
 * the full comparison opens when a successful reply arrives. Animation steps chain through
 * completion blocks that hold the tray weakly, and constraint changes are followed by a root
 * layout inside the same block, so that the panes slide instead of jumping.
 */
#include "devicewall/DeviceWallCompareViewController.h"

#include "devicewall/DeviceWallCompareMaximizedViewController.h"
#include "devicewall/DeviceWallSplitViewController.h"
#include "instore/InStoreStyle.h"
#include "services/WebServiceManager.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/Color.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Storyboard.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <cmath>

namespace {

constexpr const char* kCompareSuccess = "NOTIFICATION_COMPARE_DEVICES_SUCCESS";
constexpr const char* kCompareFailure = "NOTIFICATION_COMPARE_DEVICES_FAIL";

// Outlets are weak, so this helper and the two below skip a view or constraint that is gone;
// heightOf then answers 0.
void setConstant(const std::weak_ptr<ui::LayoutConstraint>& weak, double value) {
    if (auto c = weak.lock()) c->setConstant(value);
}

double heightOf(const std::weak_ptr<ui::View>& weak) {
    auto view = weak.lock();
    return view ? view->bounds().height() : 0;
}

template <class V, class F>
void with(const std::weak_ptr<V>& weak, F&& f) {
    if (auto v = weak.lock()) f(*v);
}

}  // namespace

// Slot pictures.

void DeviceWallAnimatedImageView::setMargins(double value) {
    for (const auto& weak : constraintsArray) setConstant(weak, value);
    // Laying out the slot at once makes the new margins animate inside an animation block, and
    // gives the next step an up-to-date picture width to read.
    if (auto slot = superview()) slot->layoutIfNeeded();
}

void DeviceWallAnimatedImageView::resetConstraints() { setMargins(kRestingMargin); }

// Margins scale with the picture's current width, and a negative one lets it grow past the slot.
// In a slot 100 wide, a resting picture is 96 wide. Popping in first sets margins of 24 (width 52)
// without animation, then grows to margins of -5.2 (width 110.4), then settles at 2. Popping out
// swells to margins of -9.6 (width 119.2), shrinks to 29.8 (width 40.4) and clears the image. The
// margins stay there until resetConstraints is called.
void DeviceWallAnimatedImageView::animateImage(bool popIn) {
    std::weak_ptr<DeviceWallAnimatedImageView> weak = weakSelf<DeviceWallAnimatedImageView>();
    // Each step reads the picture's width as it is then.
    auto step = [weak](double factor) {
        if (auto self = weak.lock()) self->setMargins(factor * self->bounds().width());
    };
    auto settle = [weak] {
        if (auto self = weak.lock()) self->setMargins(kRestingMargin);
    };
    if (popIn) {
        step(0.25);
        ui::View::animateWithDuration(kStepDuration, [step] { step(-0.1); },
                                      [settle](bool) { ui::View::animateWithDuration(kStepDuration, settle); });
        return;
    }
    ui::View::animateWithDuration(kStepDuration, [step] { step(-0.1); }, [weak, step](bool) {
        ui::View::animateWithDuration(kStepDuration, [step] { step(0.25); }, [weak](bool) {
            if (auto self = weak.lock()) self->setImage(nullptr);
        });
    });
}

void DashedBoarderView::drawRect(const ui::Rect& rect) {
    ui::View::drawRect(rect);
    ui::GraphicsContext* context = ui::GraphicsContext::current();
    if (!context) return;
    // Standardizing keeps the min and max corners right even for a rectangle with a negative width
    // or height.
    const ui::Rect r = rect.standardized();
    context->setStrokeColorWithColor(ui::Color::lightGrayColor());
    context->setLineWidth(2);
    context->setLineDash(0, {5, 5});
    context->setShouldAntialias(false);
    context->moveToPoint(r.minX(), r.maxY());
    context->addLineToPoint(r.maxX(), r.maxY());
    context->addLineToPoint(r.maxX(), r.minY());
    context->addLineToPoint(r.minX(), r.minY());
    // The path returns to its starting corner, so the left side is drawn too.
    context->addLineToPoint(r.minX(), r.maxY());
    context->strokePath();
}

// The tray.

void DeviceWallCompareViewController::prepareForSegue(ui::StoryboardSegue& segue, const ui::ObjectRef&) {
    // Keeps the embedded screen, so that a later request can hand it the ids and the reply. A
    // destination of another type leaves the pointer null, which those steps check for.
    if (segue.identifier() == "compareMaximized")
        deviceWallCompareMaximizedViewController =
            std::dynamic_pointer_cast<DeviceWallCompareMaximizedViewController>(segue.destinationViewController());
}

void DeviceWallCompareViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    compareDevicesArray.clear();
    removeIds.clear();
    serverCalls.clear();

    with(navArrowUpDown, [](ui::Button& arrow) { arrow.setUserInteractionEnabled(false); });
    with(halfView, [](ui::View& half) { half.setHidden(true); });
    // The alpha matters as well as the hidden flag: addedDevice takes an alpha of 1 to mean that
    // the full comparison is on show.
    with(compareView, [](ui::View& compare) {
        compare.setHidden(true);
        compare.setAlpha(0);
    });
    for (const auto& weak : compareSubtractButtons) with(weak, [](ui::Button& minus) { minus.setHidden(true); });

    // Whole points, every division cut toward zero; only the slot height keeps its fraction.
    const long width = static_cast<long>(view()->bounds().width());
    // A fifth of the width is set aside for gaps of a twenty-fifth each, and the four slots share
    // the rest. A width of 768 gives (768 - 153) / 4 = 153 for a slot, 229.5 for its height and 30
    // for a gap.
    const long slot = (width - width / 5) / 4;
    setConstant(slotWidth, static_cast<double>(slot));
    setConstant(slotHeight, static_cast<double>(slot) * 1.5);
    for (const auto& gap : compareSlotGaps) setConstant(gap, static_cast<double>(width / 25));
    setConstant(shaderHeight, view()->bounds().height());

    const ui::LayerRef& layer = view()->layer();
    layer->setShadowColor(ui::Color::blackColor());
    // The negative offset casts the shadow upward, past the tray's top edge.
    layer->setShadowOffset({0, -2});
    layer->setShadowOpacity(0.2f);

    // The observers hold the tray weakly, so being registered does not keep it alive.
    std::weak_ptr<DeviceWallCompareViewController> weak = weakSelf<DeviceWallCompareViewController>();
    auto& center = fnd::NotificationCenter::defaultCenter();
    addedObserver_ = center.addObserver(kAddedDevice, [weak](const fnd::Notification& n) {
        if (auto self = weak.lock()) self->addedDevice(n);
    });
    successObserver_ = center.addObserver(kCompareSuccess, [weak](const fnd::Notification& n) {
        if (auto self = weak.lock()) self->compareDeviceResutls(n);
    });
    failureObserver_ = center.addObserver(kCompareFailure, [weak](const fnd::Notification&) {
        if (auto self = weak.lock()) self->compareDeviceFailed();
    });
}

void DeviceWallCompareViewController::layoutRoot() const {
    if (auto root = deviceWallSplitViewController.lock()) root->view()->layoutIfNeeded();
}

void DeviceWallCompareViewController::setCloseCompareHidden(bool hidden) const {
    auto root = deviceWallSplitViewController.lock();
    if (!root) return;
    if (auto close = root->closeCompareBtn.lock()) close->setHidden(hidden);
}

void DeviceWallCompareViewController::navCompareWindow(ui::View& sender) {
    switch (sender.tag()) {
        case kCompareHeaderBar: showHeaderStrip(); break;
        case kCompareHalfTray: showHalfTray(); break;
        // This case only sends the request. The window stays as it is until compareDeviceResutls
        // opens the comparison, so a failed call leaves the tray where it was.
        case kCompareComparison: makeServerCallToCompareDevices(compareDevicesArray); break;
        case kCompareHidden: hideTray(); break;
        default: break;
    }
}

// Works in two parts: the half tray fades, then the completion swaps the hidden flags and calls
// `then`, which starts the next animation. If the tray has gone by that time, `then` is not
// called.
void DeviceWallCompareViewController::swapHalfTrayForHeader(std::function<void()> then) {
    std::weak_ptr<DeviceWallCompareViewController> weak = weakSelf<DeviceWallCompareViewController>();
    ui::View::animateWithDuration(
        kStepDuration, [weak] { if (auto self = weak.lock()) with(self->halfView, [](ui::View& v) { v.setAlpha(0); }); },
        [weak, then = std::move(then)](bool) {
            auto self = weak.lock();
            if (!self) return;
            with(self->headerView, [](ui::View& header) {
                // The header is unhidden at alpha 0, so the swap itself shows nothing and the
                // caller chooses when to fade it in.
                header.setAlpha(0);
                header.setHidden(false);
            });
            with(self->halfView, [](ui::View& half) { half.setHidden(true); });
            then();
        });
}

void DeviceWallCompareViewController::lowerTrayTo(double shown) {
    if (auto root = deviceWallSplitViewController.lock()) {
        // The two spacings move together so that the panes meet at the tray's top edge. With a
        // height of 1000 and 60 points shown, the tray starts at 940 and the upper pane ends 60
        // above the bottom; with 0 shown, the tray is wholly below the edge.
        setConstant(root->bottomViewTopSpacing, view()->bounds().height() - shown);
        setConstant(root->topViewBottomSpacing, shown);
    }
    with(shader, [](ui::View& s) { s.setAlpha(0); });
}

void DeviceWallCompareViewController::showHeaderStrip() {
    std::weak_ptr<DeviceWallCompareViewController> weak = weakSelf<DeviceWallCompareViewController>();
    swapHalfTrayForHeader([weak] {
        ui::View::animateWithDuration(
            kStepDuration,
            [weak] {
                auto self = weak.lock();
                if (!self) return;
                self->lowerTrayTo(heightOf(self->headerView));
                with(self->headerView, [](ui::View& v) { v.setAlpha(1); });
                // The layout comes last in the block because it is what makes the new spacings
                // animate.
                self->layoutRoot();
            },
            [weak](bool) {
                // The close-compare button goes once the strip has settled.
                fnd::RunLoop::main().postAfter(kStepDuration, [weak] {
                    if (auto self = weak.lock()) self->setCloseCompareHidden(true);
                });
            });
    });
}

void DeviceWallCompareViewController::showHalfTray() {
    // The compare button is brought up to date before the half tray fades in, so it does not
    // change state in view.
    updateCompareBtn();
    std::weak_ptr<DeviceWallCompareViewController> weak = weakSelf<DeviceWallCompareViewController>();
    ui::View::animateWithDuration(
        kStepDuration, [weak] { if (auto self = weak.lock()) with(self->headerView, [](ui::View& v) { v.setAlpha(0); }); },
        [weak](bool) {
            auto self = weak.lock();
            if (!self) return;
            with(self->halfView, [](ui::View& half) {
                half.setAlpha(0);
                half.setHidden(false);
            });
            with(self->headerView, [](ui::View& header) { header.setHidden(true); });
            ui::View::animateWithDuration(
                kStepDuration,
                [weak] {
                    auto self = weak.lock();
                    auto root = self ? self->deviceWallSplitViewController.lock() : nullptr;
                    if (!self) return;
                    // The comparison may be what is being left, so it fades here and is hidden in
                    // the completion, once it can no longer be seen.
                    with(self->compareView, [](ui::View& v) { v.setAlpha(0); });
                    if (root) {
                        // Lays out the tray first, so that the half view's height read on the next
                        // line is current.
                        self->view()->layoutIfNeeded();
                        setConstant(root->bottomViewTopSpacing, root->view()->bounds().height() - heightOf(self->halfView));
                        // Only the header's height is kept free under the upper pane, so the half
                        // tray overlaps it. With a root 1000 high, a half tray of 300 and a header
                        // of 60, the tray starts at 700 while the upper pane reaches down to 940.
                        setConstant(root->topViewBottomSpacing, heightOf(self->headerView));
                    }
                    with(self->shader, [](ui::View& shader) { shader.setAlpha(0.2); });
                    with(self->halfView, [](ui::View& v) { v.setAlpha(1); });
                    self->layoutRoot();
                },
                [weak](bool) {
                    auto self = weak.lock();
                    if (!self) return;
                    with(self->compareView, [](ui::View& v) { v.setHidden(true); });
                    // The slots refresh only after the tray has opened, so that pictures popping
                    // in or out can be seen.
                    self->updateCompareList();
                    self->setCloseCompareHidden(false);
                });
        });
}

void DeviceWallCompareViewController::hideTray() {
    std::weak_ptr<DeviceWallCompareViewController> weak = weakSelf<DeviceWallCompareViewController>();
    swapHalfTrayForHeader([weak] {
        ui::View::animateWithDuration(
            kStepDuration,
            [weak] {
                auto self = weak.lock();
                if (!self) return;
                // The header stays transparent during the slide and returns to full alpha once the
                // tray is below the edge, ready for the next time it is raised.
                self->lowerTrayTo(0);
                self->layoutRoot();
            },
            [weak](bool) {
                ui::View::animateWithDuration(
                    kStepDuration,
                    [weak] { if (auto self = weak.lock()) with(self->headerView, [](ui::View& v) { v.setAlpha(1); }); },
                    [weak](bool) {
                        if (auto self = weak.lock()) self->setCloseCompareHidden(true);
                    });
            });
    });
}

// The entry's own addDeviceToCompare flag tells an add from a removal, and a notification without
// such an entry is ignored. A fifth device is refused with an alert and leaves the list unchanged.
void DeviceWallCompareViewController::addedDevice(const fnd::Notification& notification) {
    auto entry = notification.object.objectAs<DeviceWallCompareDeviceObject>();
    if (!entry) return;
    if (entry->addDeviceToCompare) {
        if (compareDevicesArray.size() >= kSlotCount) {
            std::make_shared<ui::AlertView>(
                "Compare Limit Reached",
                "You can compare up to 4 devices. To compare this device, please removed another device first.", nullptr,
                "OK")
                ->show();
        } else {
            compareDevicesArray.push_back(entry);
            addingDeviceObject = true;
        }
    } else {
        addingDeviceObject = false;
        // Entries match by the text of the product id, not by object, so the sender may pass
        // another object for the same device. Only the first match is removed, and an unknown id
        // changes nothing.
        const std::string id = entry->productId.stringValue();
        for (std::size_t k = 0; k < compareDevicesArray.size(); ++k) {
            if (!compareDevicesArray[k] || compareDevicesArray[k]->productId.stringValue() != id) continue;
            compareDevicesArray.erase(compareDevicesArray.begin() + static_cast<long>(k));
            // The index is noted because the slot still shows the old picture. Removing B from A,
            // B, C leaves A, C and notes slot 1: B's picture pops out there, then the redraw puts
            // C in its place.
            removeIds.push_back(k);
            break;
        }
    }
    // Posted once the list has been dealt with, and also after a refused or unmatched request.
    fnd::NotificationCenter::defaultCenter().post(kCompareCallback);

    auto half = halfView.lock();
    auto compare = compareView.lock();
    // Opens the half tray unless it is already visible or the full comparison is showing. The
    // button made here is never displayed; it only carries the tag that navCompareWindow reads.
    if (half && compare && half->isHidden() && compare->alpha() != 1) {
        auto halfTray = std::make_shared<ui::Button>();
        halfTray->setTag(kCompareHalfTray);
        navCompareWindow(*halfTray);
    }
}

// Does not erase the entry itself. It clears the entry's flag and posts the same notification as
// the tiles, so addedDevice does the removal and fills removeIds. The post must come before
// updateCompareList, which reads removeIds. A tag outside the list removes nothing but still
// refreshes the slots.
void DeviceWallCompareViewController::removeDevice(ui::View& sender) {
    addingDeviceObject = false;
    const long k = sender.tag();
    if (k >= 0 && static_cast<std::size_t>(k) < compareDevicesArray.size()) {
        DeviceWallCompareDeviceObjectRef entry = compareDevicesArray[static_cast<std::size_t>(k)];
        entry->addDeviceToCompare = false;
        fnd::NotificationCenter::defaultCenter().post(kAddedDevice, fnd::Value(entry));
    }
    // Entries shift down after a removal, so a second tap during the pop could hit a different
    // device. The buttons work again at the end of finishUpdate.
    setMinusButtonsEnabled(false);
    updateCompareList();
}

void DeviceWallCompareViewController::setMinusButtonsEnabled(bool enabled) {
    for (const auto& weak : compareSubtractButtons)
        with(weak, [enabled](ui::Button& minus) { minus.setUserInteractionEnabled(enabled); });
}

// Runs in two halves: it starts the pop-outs for removed slots, then leaves the redraw to
// finishUpdate. The wait is needed only if a picture really started to pop, so slots out of range
// or gone do not count.
void DeviceWallCompareViewController::updateCompareList() {
    bool popped = false;
    for (std::size_t slot : removeIds) {
        if (slot >= compareImageViews.size()) continue;
        if (auto picture = compareImageViews[slot].lock()) {
            picture->animateImage(false);
            popped = true;
        }
    }
    // Cleared at once, so that a refresh arriving before the second half does not pop the same
    // slots again.
    removeIds.clear();
    updateCompareBtn();
    std::weak_ptr<DeviceWallCompareViewController> weak = weakSelf<DeviceWallCompareViewController>();
    auto second = [weak] {
        if (auto self = weak.lock()) self->finishUpdate();
    };
    // A pop-out takes two steps of 0.2 s, so waiting 0.6 s lets it clear its picture before the
    // redraw. Without one, the redraw is posted to the main loop with no delay.
    if (popped)
        fnd::RunLoop::main().postAfter(kPopOutWait, second);
    else
        fnd::RunLoop::main().post(second);
}

void DeviceWallCompareViewController::finishUpdate() {
    // Every slot is emptied and its margins reset first, since a pop-out leaves them wide and a
    // shorter list leaves slots at the end unused.
    for (std::size_t k = 0; k < compareImageViews.size(); ++k) {
        if (auto picture = compareImageViews[k].lock()) {
            picture->setImage(nullptr);
            picture->resetConstraints();
        }
        if (k < compareSubtractButtons.size()) with(compareSubtractButtons[k], [](ui::Button& minus) { minus.setHidden(true); });
    }
    for (std::size_t k = 0; k < compareDevicesArray.size() && k < compareImageViews.size(); ++k) {
        auto picture = compareImageViews[k].lock();
        if (picture) picture->setImage(compareDevicesArray[k] ? compareDevicesArray[k]->image : nullptr);
        if (k < compareSubtractButtons.size()) with(compareSubtractButtons[k], [](ui::Button& minus) { minus.setHidden(false); });
        // Only the newest device, the last in the list, pops in: after adding a third, that is k =
        // 2. The flag is cleared below, so later refreshes draw it without the effect.
        if (picture && k + 1 == compareDevicesArray.size() && addingDeviceObject) picture->animateImage(true);
    }
    addingDeviceObject = false;
    setMinusButtonsEnabled(true);
}

void DeviceWallCompareViewController::updateCompareBtn() {
    auto button = maximizeBtn.lock();
    if (!button) return;
    // A comparison needs two devices, so the button is off for an empty list or a single one.
    const bool enabled = compareDevicesArray.size() >= 2;
    button->setEnabled(enabled);
    button->setBackgroundColor(enabled ? InStoreStyle::red() : InStoreStyle::lightGrey());
}

void DeviceWallCompareViewController::makeServerCallToCompareDevices(
    const std::vector<DeviceWallCompareDeviceObjectRef>& devices) {
    if (devices.empty()) {
        fnd::log("NO DEVICES TO COMPARE");
        return;
    }
    WebServiceManager& service = WebServiceManager::sharedWebServiceManager();
    service.doCountHit("DWCompare");
    // A loading view left from an earlier request is removed first, so that the member always
    // refers to the one on screen.
    if (customActivityIndicatorView) Utils::removeLoadingView(customActivityIndicatorView, halfView.lock());
    customActivityIndicatorView = Utils::addLoadingViewandTheViewToShowIn(halfView.lock());
    fnd::Value ids = fnd::Value::array();
    // A null entry still adds an empty id, keeping one id per device in slot order.
    for (const auto& entry : devices) ids.append(entry ? entry->productId : fnd::Value(""));
    // The screen gets its own copy before the request goes out, because reloadPage counts these
    // ids to decide whether to hide the add button.
    if (deviceWallCompareMaximizedViewController) deviceWallCompareMaximizedViewController->setCompareDeviceArray(ids.mutableCopy());
    if (auto operation = service.compareDevices(ids)) serverCalls.push_back(operation);
}

void DeviceWallCompareViewController::compareDeviceResutls(const fnd::Notification& notification) {
    Utils::removeLoadingView(customActivityIndicatorView, halfView.lock());
    customActivityIndicatorView = nullptr;
    fnd::log("==========Get COMPARE Result Sucess===========");
    with(compareView, [](ui::View& compare) {
        // Unhidden at alpha 0, so the fade below has a visible view to work on.
        compare.setAlpha(0);
        compare.setHidden(false);
    });
    with(headerView, [](ui::View& header) { header.setHidden(true); });
    auto root = deviceWallSplitViewController.lock();
    auto full = deviceWallCompareMaximizedViewController;
    if (full) {
        // The root and the reply are set before reloadPage at the end, which builds the pages from
        // them.
        full->setDeviceWallSplitViewController(root);
        full->setM_json(notification.object.mutableCopy());
    }
    std::weak_ptr<DeviceWallCompareViewController> weak = weakSelf<DeviceWallCompareViewController>();
    ui::View::animateWithDuration(
        kStepDuration, [weak] { if (auto self = weak.lock()) with(self->halfView, [](ui::View& v) { v.setAlpha(0); }); },
        [weak](bool) {
            auto self = weak.lock();
            if (!self) return;
            with(self->halfView, [](ui::View& half) { half.setHidden(true); });
            ui::View::animateWithDuration(kStepDuration, [weak] {
                auto self = weak.lock();
                if (!self) return;
                // A top spacing of 0 lets the tray cover the root's full height.
                if (auto root = self->deviceWallSplitViewController.lock()) setConstant(root->bottomViewTopSpacing, 0);
                with(self->compareView, [](ui::View& v) { v.setAlpha(1); });
                self->layoutRoot();
            });
        });
    if (root) setConstant(root->topViewBottomSpacing, heightOf(headerView));
    // The animations above only start here and run on, so the pages are loaded while the
    // comparison is still transparent.
    if (full) full->reloadPage();
}

void DeviceWallCompareViewController::compareDeviceFailed() {
    fnd::log("==========Get COMPARE DEVICE Result Failed===========");
    // The loading view goes before the check below, so a silent failure does not leave it on
    // screen.
    Utils::removeLoadingView(customActivityIndicatorView, halfView.lock());
    customActivityIndicatorView = nullptr;
    auto root = deviceWallSplitViewController.lock();
    // A request cancelled because the device wall was left says nothing.
    if (root && root->currentCompareWindowState == kCompareHidden) return;
    std::make_shared<ui::AlertView>("", "Unable to process your request", nullptr, "Cancel")->show();
}
