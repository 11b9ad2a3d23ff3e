// DeviceWallCompareMaximizedViewController: the full comparison, a paged screen inside the compare
// tray (embed segue "compareMaximized"): one page per compared attribute of a compareDevices reply.
// The tray sets the root and the ids it sent, then on each success a mutable copy of the reply,
// and asks reloadPage. Main thread only.
#pragma once

#include "devicewall/InStorePageBarViewController.h"

#include "platform/ui/Button.h"

#include "platform/foundation/Value.h"

#include <memory>

class DeviceWallSplitViewController;

class DeviceWallCompareMaximizedViewController : public InStorePageBarViewController {
public:
    void setDeviceWallSplitViewController(const std::shared_ptr<DeviceWallSplitViewController>& root) {
        deviceWallSplitViewController = root;
    }
    // The product ids the tray sent in the request (a mutable array of texts).
    void setCompareDeviceArray(const fnd::Value& ids) { compareDeviceArray = ids; }
    void setM_json(const fnd::Value& reply) { m_json = reply; }
    // One page per entry of the reply's "keys", titled by the entry's value; the add button hides
    // while the comparison holds the tray's limit.
    void reloadPage();

    std::weak_ptr<DeviceWallSplitViewController> deviceWallSplitViewController;
    fnd::Value m_json;
    fnd::Value compareDeviceArray = fnd::Value::array();
    fnd::Value pageTitleObjectArray;
    std::weak_ptr<ui::Button> addButton;
};
