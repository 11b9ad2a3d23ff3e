/*
 * Adds a device to the compare tray or removes it by notification, so the tile does not edit the
 * tray's list itself. A tap posts the picture, the product id and the wanted direction. The answer
 * makes compareCallback search the root's list for this product and set both flag and icon from
 * what it finds, so the list decides and not the tap.
 */
#include "devicewall/DeviceWallDeviceCell.h"

#include "devicewall/DeviceWallCompareViewController.h"
#include "devicewall/DeviceWallPagesCell.h"
#include "devicewall/DeviceWallSplitViewController.h"
#include "services/DeviceWallDeviceObject.h"

#include "platform/ui/Image.h"

#include "platform/foundation/RunLoop.h"

void DeviceWallDeviceCell::awakeFromNib() {
    ui::CollectionViewCell::awakeFromNib();
    std::weak_ptr<DeviceWallDeviceCell> weak = weakSelf<DeviceWallDeviceCell>();
    callbackObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
        DeviceWallCompareViewController::kCompareCallback, [weak](const fnd::Notification& n) {
            if (auto self = weak.lock()) self->compareCallback(n);
        });
}

void DeviceWallDeviceCell::addDeviceToCompare(ui::Control&) {
    // Off before the post: a second tap would be built from a flag that the answer may be about to
    // change.
    if (auto large = plusButtonLarge.lock()) large->setUserInteractionEnabled(false);
    auto entry = std::make_shared<DeviceWallCompareDeviceObject>();
    if (auto picture = image.lock()) entry->image = picture->image();
    entry->productId = productId;
    // A device not in the tray (false) asks to be added (true); one already there asks to be
    // removed.
    entry->addDeviceToCompare = !deviceHasBeenAddedToCompare;
    // The tray answers before the post returns; the icon changes only through its callback.
    fnd::NotificationCenter::defaultCenter().post(DeviceWallCompareViewController::kAddedDevice, fnd::Value(entry));
}

void DeviceWallDeviceCell::compareCallback(const fnd::Notification&) {
    auto root = deviceWallSplitViewController.lock();
    // Starts from "not added", so without a root, or with no matching entry, the tile falls back
    // to the plus icon.
    deviceHasBeenAddedToCompare = false;
    const char* icon = DeviceWallPagesCell::kPlusImage;
    if (root)
        for (const auto& entry : root->returnArrayOfCompareDevices())
            if (entry && entry->productId.stringValue() == productId) {
                icon = DeviceWallPagesCell::kRemoveImage;
                deviceHasBeenAddedToCompare = true;
                break;
            }
    if (auto plus = plusButton.lock()) plus->setImage(ui::Image::named(icon));
    std::weak_ptr<DeviceWallDeviceCell> weak = weakSelf<DeviceWallDeviceCell>();
    fnd::RunLoop::main().postAfter(kReenableDelay, [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (auto large = self->plusButtonLarge.lock()) large->setUserInteractionEnabled(true);
    });
}
