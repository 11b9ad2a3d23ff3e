// DeviceWallDeviceCell: one device on a tab page: name, picture, star rating, price rows and the
// compare button that puts the device into the compare tray or takes it out. The tile asks the
// tray with "DW_ADDED_DEVICE" and keeps its button in step with the tray's list on every
// "NOTIFICATION_DEVICEWALL_COMPARE_CALLBACK"; its touch area is off from a tap until 1.0 s after
// the tray's answer.
//
// The tab page fills the tile each time it shows it. The tile holds the root weakly and observes
// from awakeFromNib until it is freed. Main thread only.
#pragma once

#include "catalogue/InStoreStarRatingView.h"
#include "services/InStoreWebImageView.h"

#include "platform/ui/Button.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

class DeviceWallSplitViewController;

class DeviceWallDeviceCell : public ui::CollectionViewCell {
public:
    static constexpr double kReenableDelay = 1.0;

    using ui::CollectionViewCell::CollectionViewCell;

    void awakeFromNib() override;
    // The compare button's action.
    void addDeviceToCompare(ui::Control& sender);
    void compareCallback(const fnd::Notification& notification);
    void setDeviceWallSplitViewController(const std::shared_ptr<DeviceWallSplitViewController>& root) {
        deviceWallSplitViewController = root;
    }
    void setDeviceHasBeenAddedToCompare(bool added) { deviceHasBeenAddedToCompare = added; }

    std::weak_ptr<ui::Label> deviceName;
    std::weak_ptr<InStoreWebImageView> image;
    std::weak_ptr<InStoreStarRatingView> starRating;
    // Row k shows price entry k: its price and its label.
    std::vector<std::weak_ptr<ui::Label>> priceLabels, contractLabels;
    std::weak_ptr<ui::Button> plusButton;
    // The compare button's touch area.
    std::weak_ptr<ui::Button> plusButtonLarge;
    std::weak_ptr<ui::LayoutConstraint> plusButtonWidth, plusButtonHeight, imageWidth, imageHeight, ratingWidth,
        ratingHeight, deviceNameTopSpacing, ratingTopSpacing, pricingTopSpacing;
    std::string productId;
    bool deviceHasBeenAddedToCompare = false;
    std::weak_ptr<DeviceWallSplitViewController> deviceWallSplitViewController;

private:
    fnd::ObserverTokenRef callbackObserver_;
};
using DeviceWallDeviceCellRef = std::shared_ptr<DeviceWallDeviceCell>;
