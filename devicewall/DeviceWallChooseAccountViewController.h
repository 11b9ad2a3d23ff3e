// DeviceWallChooseAccountViewController: the device pane's first screen, a grid of the
// subscriber's lines. A tap asks the first page of the first required device-wall tab for that
// line and, on the reply, pushes the tabbed device list. In explore mode (the root hands on the
// face card's reply) the grid stays empty and the list is pushed 1.0 s after load.
//
// The chooser hears device-list replies only while it is on screen, and only those of its own
// request. Main thread only.
#pragma once

#include "instore/InStoreBackAndCloseControllers.h"
#include "services/CustomActivityIndicatorView.h"
#include "services/InStoreWebImageView.h"
#include "services/Utils.h"

#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class DeviceWallSplitViewController;

// One line of the account (reuse identifier "cell").
class DeviceWallAccountCell : public ui::CollectionViewCell {
public:
    using ui::CollectionViewCell::CollectionViewCell;

    std::weak_ptr<ui::Label> nameLabel, mdnLabel, contractLabel;
    std::weak_ptr<ui::Button> upgradeButton;
    std::weak_ptr<InStoreWebImageView> image;
    std::weak_ptr<ui::LayoutConstraint> imageWidth, upgradeWidth, upgradeHeight, nameTopSpacing;
};

class DeviceWallChooseAccountViewController : public InStoreCloseController,
                                              public ui::CollectionViewDataSource,
                                              public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kSuccess = "NOTIFICATION_GETDWITEMS_SUCCESS";
    static constexpr const char* kFailure = "NOTIFICATION_GETDWITEMS_FAIL";
    static constexpr const char* kFailureMessage = "Unable to process your request";
    static constexpr double kExploreStartDelay = 1.0;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void setDeviceWallSplitViewController(const std::shared_ptr<DeviceWallSplitViewController>& root) {
        deviceWallSplitViewController = root;
    }
    void setExploreInfoPass(const fnd::Value& info) { exploreInfoPass = info; }

    long collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    ui::CollectionViewCellRef collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    ui::Size collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                        ui::CollectionViewLayout& layout,
                                                        const ui::IndexPath& indexPath) override;
    // Asks the first page of the first required tab for the tapped line.
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                const ui::IndexPath& indexPath) override;

    // A device-list success object: the device list is made, given the first page and pushed.
    void getDwItemsSuccess(const fnd::Notification& notification);
    void failRetry(const fnd::Notification& notification);
    // Dismisses the whole device wall.
    void close();
    void startIndicator();
    void stopIndicator();

    std::weak_ptr<DeviceWallSplitViewController> deviceWallSplitViewController;
    fnd::Value accounts;
    ServerCalls serverCalls;
    // The "mdn" of the line last tapped; none in explore mode.
    std::optional<std::string> searchMdn;
    CustomActivityIndicatorViewRef activityIndicator;
    // Set by the root in explore mode.
    fnd::Value exploreInfoPass;
    std::weak_ptr<ui::CollectionView> collectionView;
    std::vector<std::weak_ptr<ui::View>> hideForExplore;
    std::weak_ptr<ui::Button> backBtn;

private:
    void showFailure(const std::string& message);

    // The request whose reply the chooser waits for, and the tab that asked it.
    fnd::Value requestToken_;
    std::string requestTab_;
    fnd::ObserverTokenRef successObserver_, failureObserver_;
};
