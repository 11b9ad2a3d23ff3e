// DeviceWallCompareViewController: the compare tray, the lower pane of the device-wall root. It
// collects up to four devices, asked to add or remove them with "DW_ADDED_DEVICE" (tiles, its own
// minus buttons, the full comparison), tells every tile after each request with
// "NOTIFICATION_DEVICEWALL_COMPARE_CALLBACK", slides between the header strip, the half tray with
// its four slots and the full comparison, and sends compareDevices for the slots' devices.
//
// Every window step is a 0.2 s animation on the clock; the slot refresh's second half runs 0.6 s
// after a slot popped out. The tray holds the root weakly. Main thread only.
#pragma once

#include "services/CustomActivityIndicatorView.h"
#include "services/DeviceWallDeviceObject.h"
#include "services/Utils.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ViewController.h"

#include "platform/foundation/NotificationCenter.h"

#include <functional>
#include <memory>
#include <vector>

class DeviceWallSplitViewController;
class DeviceWallCompareMaximizedViewController;

// A slot's picture, which pops in and out by moving its four margins inside the slot.
class DeviceWallAnimatedImageView : public ui::ImageView {
public:
    static constexpr double kRestingMargin = 2.0;
    static constexpr double kStepDuration = 0.2;

    using ui::ImageView::ImageView;

    // Pops the picture in (true) or out (false, clearing it at the end).
    void animateImage(bool popIn);
    // Every margin back to its resting value.
    void resetConstraints();

    // Left, top, right and bottom margins inside the slot.
    std::vector<std::weak_ptr<ui::LayoutConstraint>> constraintsArray;

private:
    void setMargins(double value);
};
using DeviceWallAnimatedImageViewRef = std::shared_ptr<DeviceWallAnimatedImageView>;

// A dashed light-grey outline around the view's bounds.
class DashedBoarderView : public ui::View {
public:
    using ui::View::View;
    void drawRect(const ui::Rect& rect) override;
};

class DeviceWallCompareViewController : public ui::ViewController {
public:
    static constexpr std::size_t kSlotCount = 4;
    static constexpr double kStepDuration = 0.2;
    static constexpr double kPopOutWait = 0.6;
    static constexpr const char* kAddedDevice = "DW_ADDED_DEVICE";
    static constexpr const char* kCompareCallback = "NOTIFICATION_DEVICEWALL_COMPARE_CALLBACK";

    void viewDidLoad() override;
    void prepareForSegue(ui::StoryboardSegue& segue, const ui::ObjectRef& sender) override;

    // Carries out the window state named by the sender's tag (0 to 3; others do nothing).
    void navCompareWindow(ui::View& sender);
    void addedDevice(const fnd::Notification& notification);
    // The minus button of the slot named by the sender's tag.
    void removeDevice(ui::View& sender);
    // Refreshes the slots: removed ones pop out, then all are drawn again.
    void updateCompareList();
    void finishUpdate();
    void updateCompareBtn();
    void makeServerCallToCompareDevices(const std::vector<DeviceWallCompareDeviceObjectRef>& devices);
    void compareDeviceResutls(const fnd::Notification& notification);
    void compareDeviceFailed();
    void setDeviceWallSplitViewController(const std::shared_ptr<DeviceWallSplitViewController>& root) {
        deviceWallSplitViewController = root;
    }

    // Entry k shows in slot k.
    std::vector<DeviceWallCompareDeviceObjectRef> compareDevicesArray;
    // Slots whose entries were removed since the last refresh.
    std::vector<std::size_t> removeIds;
    bool addingDeviceObject = false;
    ServerCalls serverCalls;
    CustomActivityIndicatorViewRef customActivityIndicatorView;
    std::weak_ptr<DeviceWallSplitViewController> deviceWallSplitViewController;
    std::shared_ptr<DeviceWallCompareMaximizedViewController> deviceWallCompareMaximizedViewController;

    std::weak_ptr<ui::View> headerView, halfView, compareView, shader;
    std::weak_ptr<ui::LayoutConstraint> shaderHeight, slotWidth, slotHeight;
    std::weak_ptr<ui::Button> maximizeBtn, navArrowUpDown;
    std::vector<std::weak_ptr<DeviceWallAnimatedImageView>> compareImageViews;
    std::vector<std::weak_ptr<ui::Button>> compareSubtractButtons;
    std::vector<std::weak_ptr<ui::LayoutConstraint>> compareSlotGaps;

private:
    void showHeaderStrip();
    void showHalfTray();
    void hideTray();
    // Fades the half tray out and puts the header strip in its place (still transparent), then
    // runs `then`; the strip and the hidden tray both start this way.
    void swapHalfTrayForHeader(std::function<void()> then);
    // Lowers the tray until `shown` points of it stand above the bottom edge, the shader off
    // (inside an animation, they animate).
    void lowerTrayTo(double shown);
    // The root's view laid out again (inside an animation, its frames animate).
    void layoutRoot() const;
    void setMinusButtonsEnabled(bool enabled);
    void setCloseCompareHidden(bool hidden) const;

    fnd::ObserverTokenRef addedObserver_, successObserver_, failureObserver_;
};
using DeviceWallCompareViewControllerRef = std::shared_ptr<DeviceWallCompareViewController>;
