// DeviceWallCompareDevicesCell: one page of the full comparison (reuse identifier "cell"), a
// vertical list with one row of the page's kind per compared device. Its device array is the
// reply's own "compareDeviceData": every page shares it, so a removal on one page leaves every
// page. Main thread only.
#pragma once

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"

#include "platform/foundation/Value.h"

#include <memory>
#include <string>

class DeviceWallCompareMaximizedViewController;

class DeviceWallCompareDevicesCell : public ui::CollectionViewCell,
                                     public ui::CollectionViewDataSource,
                                     public ui::CollectionViewDelegateFlowLayout {
public:
    // Design size of a row, for a screen 320 points wide.
    static constexpr double kRowWidth = 320, kRowHeight = 220;
    // The rows of a page whose kind has no row cell of its own: plain, empty cells.
    static constexpr const char* kEmptyRowIdentifier = "empty";

    using ui::CollectionViewCell::CollectionViewCell;

    long numberOfSectionsInCollectionView(ui::CollectionView&) override { return 1; }
    long collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    ui::Size collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                        ui::CollectionViewLayout& layout,
                                                        const ui::IndexPath& indexPath) override;
    ui::CollectionViewCellRef collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;

    // Takes the device out of the comparison when the row is still within the device array.
    void removeProductFromCompareDevice(const ui::IndexPath& indexPath, const std::string& ForDeviceId);

    std::weak_ptr<DeviceWallCompareMaximizedViewController> deviceWallCompareMaximizedViewController;
    std::weak_ptr<ui::CollectionView> collectionView;
    fnd::Value compareDeviceDataArray;
    fnd::Value ratingThreshHoldMemory;
    fnd::Value ratingThreshHoldBattery;
    std::string currentTabForCompareDevice;
};
using DeviceWallCompareDevicesCellRef = std::shared_ptr<DeviceWallCompareDevicesCell>;
