/*
 * Connects the device pane and the compare tray to their common root and relays compare changes to
 * the tray. The embed segues store the two children first; the load then gives both the root and
 * parks the tray under the screen. The compare list lives in the tray, and the root only hands out
 * copies of it or empties it.
 */
#include "devicewall/DeviceWallSplitViewController.h"

#include "devicewall/DeviceWallChooseAccountViewController.h"
#include "devicewall/DeviceWallCompareViewController.h"

#include "platform/ui/Color.h"
#include "platform/ui/Storyboard.h"

void DeviceWallHeaderButton::setHighlighted(bool highlighted) {
    ui::Button::setHighlighted(highlighted);
    setBackgroundColor(highlighted ? ui::Color::colorWithRed(0.8, 0.8, 0.8, 1) : ui::Color::whiteColor());
}

void DeviceWallSplitViewController::setAccountsJsonDictionary(const fnd::Value& accounts) {
    accountsJsonDictionary = accounts;
}

void DeviceWallSplitViewController::prepareForSegue(ui::StoryboardSegue& segue, const ui::ObjectRef&) {
    if (segue.identifier() == "compare") {
        deviceWallCompareViewController =
            std::dynamic_pointer_cast<DeviceWallCompareViewController>(segue.destinationViewController());
    } else if (segue.identifier() == "device") {
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(segue.destinationViewController());
        deviceWallChooseAccountViewController = std::dynamic_pointer_cast<DeviceWallChooseAccountViewController>(
            nav ? nav->topViewController() : nullptr);
        if (!deviceWallChooseAccountViewController) return;
        // The pane's view, and with it the chooser's, loads as it is embedded: the chooser reads
        // the root from its own load, so it gets the reference here already.
        deviceWallChooseAccountViewController->setDeviceWallSplitViewController(selfAs<DeviceWallSplitViewController>());
        // Passed on only when set, so in account mode the chooser's own value stays untouched.
        if (exploreInfoPass) deviceWallChooseAccountViewController->setExploreInfoPass(exploreInfoPass);
    }
}

void DeviceWallSplitViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto self = selfAs<DeviceWallSplitViewController>();
    // The chooser has had the root since its segue; for the tray this is the first time it is set.
    if (deviceWallChooseAccountViewController) deviceWallChooseAccountViewController->setDeviceWallSplitViewController(self);
    if (deviceWallCompareViewController) deviceWallCompareViewController->setDeviceWallSplitViewController(self);
    // The tray has the full height and waits just below the screen; the device pane fills the view.
    const double height = view()->bounds().height();
    // With a view 568 high the tray is 568 high and its top sits at 568, so it begins exactly at
    // the lower edge.
    if (auto c = bottomViewHeight.lock()) c->setConstant(height);
    if (auto c = topViewBottomSpacing.lock()) c->setConstant(0);
    if (auto c = bottomViewTopSpacing.lock()) c->setConstant(height);
}

void DeviceWallSplitViewController::AnimateCompareWindowState(long state) {
    auto button = std::make_shared<ui::Button>();
    if (state >= kCompareHeaderBar && state <= kCompareHidden) button->setTag(state);
    if (deviceWallCompareViewController) {
        // The requests are cancelled before the tray is told to hide.
        if (state == kCompareHidden) Utils::clearServerCalls(deviceWallCompareViewController->serverCalls);
        deviceWallCompareViewController->navCompareWindow(*button);
    }
    // Set last, so while navCompareWindow runs this field still holds the previous state. It is
    // recorded even when there is no tray.
    currentCompareWindowState = state;
}

std::vector<DeviceWallCompareDeviceObjectRef> DeviceWallSplitViewController::returnArrayOfCompareDevices() const {
    // Without a tray the result is an empty list, so callers can loop over it unchecked.
    if (!deviceWallCompareViewController) return {};
    return deviceWallCompareViewController->compareDevicesArray;
}

void DeviceWallSplitViewController::clearDeviceCompareArray() {
    if (!deviceWallCompareViewController) return;
    deviceWallCompareViewController->compareDevicesArray.clear();
    deviceWallCompareViewController->updateCompareList();
}
