/*
 * Feeds one comparison page: the current tab picks the kind of row, and each entry of the device
 * array fills one. A row's remove button comes back here through its completion handler. The
 * removal then shortens the array, announces the change, updates the screen's add button and
 * reloads the list, in that order.
 */
#include "devicewall/DeviceWallCompareDevicesCell.h"

#include "devicewall/DeviceWallCollectionViewCell.h"
#include "devicewall/DeviceWallCompareMaximizedViewController.h"
#include "devicewall/DeviceWallCompareViewController.h"
#include "services/DeviceWallDeviceObject.h"
#include "services/Utils.h"

#include "platform/foundation/NotificationCenter.h"

long DeviceWallCompareDevicesCell::collectionViewNumberOfItemsInSection(ui::CollectionView&, long) {
    return static_cast<long>(compareDeviceDataArray.count());
}

ui::Size DeviceWallCompareDevicesCell::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&,
                                                                                 ui::CollectionViewLayout&,
                                                                                 const ui::IndexPath&) {
    // One factor scales both sides, so the row keeps its shape: at 1.25 it is 400 by 275.
    const double s = Utils::uiScreenPercentage(320);
    return {kRowWidth * s, kRowHeight * s};
}

ui::CollectionViewCellRef DeviceWallCompareDevicesCell::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& view, const ui::IndexPath& indexPath) {
    const fnd::Value entry = compareDeviceDataArray[static_cast<std::size_t>(indexPath.item())];
    static const char* const kinds[] = {"memory", "os", "price", "battery", "rating"};
    std::string kind;
    // The kind stays empty when the tab matches none of the five names.
    for (const char* k : kinds) {
        if (currentTabForCompareDevice == k) kind = k;
    }
    // A page of another kind still gets a row for every device: an empty one.
    ui::CollectionViewCellRef dequeued =
        view.dequeueReusableCellWithReuseIdentifier(kind.empty() ? kEmptyRowIdentifier : kind, indexPath);
    auto cell = std::dynamic_pointer_cast<DeviceWallCollectionViewCell>(dequeued);
    // A plain empty row is not a device-wall cell, so it is returned without being configured.
    if (!cell) return dequeued;
    const fnd::Value threshold = kind == "memory"    ? ratingThreshHoldMemory
                                 : kind == "battery" ? ratingThreshHoldBattery
                                                     : fnd::Value();
    cell->configure(entry, indexPath.item(), threshold);
    cell->setDeviceId(entry["id"].stringValue());
    cell->setIndexPath(indexPath);
    // The row stores this handler, so a strong capture would let a row keep its page alive.
    std::weak_ptr<DeviceWallCompareDevicesCell> weak = weakSelf<DeviceWallCompareDevicesCell>();
    cell->setCompletionHandler([weak](const ui::IndexPath& path, const std::string& deviceId) {
        if (auto self = weak.lock()) self->removeProductFromCompareDevice(path, deviceId);
    });
    return cell;
}

void DeviceWallCompareDevicesCell::removeProductFromCompareDevice(const ui::IndexPath& indexPath,
                                                                  const std::string& ForDeviceId) {
    const long row = indexPath.item();
    // A row index that no longer fits the array is ignored, and nothing is posted.
    if (row < 0 || row >= static_cast<long>(compareDeviceDataArray.count())) return;
    compareDeviceDataArray.removeAt(static_cast<std::size_t>(row));

    auto removal = std::make_shared<DeviceWallCompareDeviceObject>();
    // The id is a reference into the row's cell, so it is copied before the post and the reload.
    removal->productId = ForDeviceId;
    removal->addDeviceToCompare = false;
    fnd::NotificationCenter::defaultCenter().post(DeviceWallCompareViewController::kAddedDevice, fnd::Value(removal));

    if (auto screen = deviceWallCompareMaximizedViewController.lock()) {
        if (auto add = screen->addButton.lock()) {
            // The count is read after the removal, so a comparison that was full shows the add
            // button again.
            add->setHidden(compareDeviceDataArray.count() == DeviceWallCompareViewController::kSlotCount);
        }
        if (screen->isViewLoaded()) screen->view()->layoutIfNeeded();
    }
    // Reloading renumbers the rows: after row 1 of three goes, the old row 2 must report index 1,
    // or its button would miss its device.
    if (auto list = collectionView.lock()) list->reloadData();
}
