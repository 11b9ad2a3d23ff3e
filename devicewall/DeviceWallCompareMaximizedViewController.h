// DeviceWallCompareMaximizedViewController: the full comparison, a paged screen inside the compare
// tray (embed segue "compareMaximized"): one page per compared attribute of a compareDevices reply.
// The tray sets the root and the ids it sent, then on each success a mutable copy of the reply,
// and asks reloadPage. Main thread only.
#pragma once

#include "devicewall/InStorePageBarViewController.h"

#include "platform/ui/BadgeView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"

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

    void viewDidLoad() override;
    // The title strip's cells come from the base; the page area's are configured pages.
    ui::CollectionViewCellRef collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    // The screen's own cart button and its count badge, rebuilt at every appearance.
    void cartNavigationForwardButton() override;
    void handleTap(ui::GestureRecognizer& recognizer);
    // Both go back to the half tray.
    void close(ui::Button& sender);
    void addButtonTapped(ui::Button& sender);

    std::weak_ptr<DeviceWallSplitViewController> deviceWallSplitViewController;
    fnd::Value m_json;
    fnd::Value compareDeviceArray = fnd::Value::array();
    fnd::Value pageTitleObjectArray;
    std::weak_ptr<ui::Button> addButton;
    std::weak_ptr<ui::Button> cartButton;
    ui::BadgeViewRef cartBadge;
};
