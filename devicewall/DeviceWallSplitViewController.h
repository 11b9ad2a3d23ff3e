// DeviceWallSplitViewController: the device wall's root (storyboard "InStoreDeviceWall",
// identifier "root"), presented over the in-store root. It stacks the device pane (a navigation
// stack: the account chooser, then the tabbed device list) above the compare tray, and records the
// compare window state set through it. Its storyboard performs two embed segues while its view
// loads, "compare" (the tray) and "device" (the pane's navigation controller).
//
// The presenter sets accountsJsonDictionary (account mode) or exploreInfoPass (explore mode)
// before presenting. Children hold the root weakly. Main thread only.
#pragma once

#include "services/DeviceWallDeviceObject.h"

#include "platform/ui/Button.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

#include "platform/foundation/Value.h"

#include <memory>
#include <vector>

class DeviceWallChooseAccountViewController;
class DeviceWallCompareViewController;

// The compare window states the tray carries out.
enum DeviceWallCompareWindowState : long {
    kCompareHeaderBar = 0,    // only the tray's header strip shows under the device pane
    kCompareHalfTray = 1,     // the half tray with the compare slots, over the device pane
    kCompareComparison = 2,   // the compare request, then the full comparison
    kCompareHidden = 3,       // the tray below the screen
};

// The device pane's navigation controller.
class DeviceWallSplitNavViewController : public ui::NavigationController {
public:
    using ui::NavigationController::NavigationController;
};

// A button of the device-wall layouts: grey while highlighted, white otherwise.
class DeviceWallHeaderButton : public ui::Button {
public:
    using ui::Button::Button;
    void setHighlighted(bool highlighted) override;
};

class DeviceWallSplitViewController : public ui::ViewController {
public:
    void viewDidLoad() override;
    void prepareForSegue(ui::StoryboardSegue& segue, const ui::ObjectRef& sender) override;
    bool shouldAutorotate() const override { return false; }
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override { return ui::OrientationMask::Portrait; }

    // Keeps the getMtnList reply's "response" (its "accounts": one entry per line with
    // "firstname", "mdn", "isupgradeeligible" and "imageurl") for the account chooser.
    void setAccountsJsonDictionary(const fnd::Value& accounts);
    void setExploreInfoPass(const fnd::Value& info) { exploreInfoPass = info; }
    void setCloseCompareBtn(const ui::ButtonRef& button) { closeCompareBtn = button; }

    // Asks the tray to take the window state (a fresh button tagged with it; other values leave
    // the tag 0) and records it. State 3 first cancels the tray's running requests.
    void AnimateCompareWindowState(long state);
    // The tray's compare list, in slot order.
    std::vector<DeviceWallCompareDeviceObjectRef> returnArrayOfCompareDevices() const;
    // Empties the compare list and refreshes the slots.
    void clearDeviceCompareArray();

    std::shared_ptr<DeviceWallChooseAccountViewController> deviceWallChooseAccountViewController;
    std::shared_ptr<DeviceWallCompareViewController> deviceWallCompareViewController;
    // Space under the device pane, the tray's height and the tray's top below the root's top.
    std::weak_ptr<ui::LayoutConstraint> topViewBottomSpacing, bottomViewHeight, bottomViewTopSpacing;
    std::weak_ptr<ui::View> topView, bottomView;
    // The device list's close-compare button, shown while the half tray is up.
    std::weak_ptr<ui::Button> closeCompareBtn;
    // The getMtnList success object; its "accounts" feed the chooser.
    fnd::Value accountsJsonDictionary;
    // Explore mode only: the face card's device-list success object plus "exploreMode" "true".
    fnd::Value exploreInfoPass;
    long currentCompareWindowState = 0;
};
using DeviceWallSplitViewControllerRef = std::shared_ptr<DeviceWallSplitViewController>;
