// DeviceWallPagesCell: one tab page of the device list, a cell of its paging view holding a
// vertical grid of device tiles. It fills the tiles, asks the list for the tab's next page when the
// last tile shows, slides a loading bar in while a page loads, opens the filter screen and, on a
// tile tap, looks the device up by product id (333) and presents the device-wall product page.
//
// The list configures the page each time it shows it (title, term, index, devices, the filter
// button's look, the grid's offset and both references, held weakly). Main thread only.
#pragma once

#include "catalogue/ProductLookup.h"

#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/LayoutConstraint.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>

class DeviceWallSplitViewController;
class DeviceWallDevicesViewController;

class DeviceWallPagesCell : public ui::CollectionViewCell,
                            public ui::CollectionViewDataSource,
                            public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kPlusImage = "Icon-Compare-Plus-Small";
    static constexpr const char* kRemoveImage = "Icon-Compare-Remove";
    static constexpr double kLoadingDuration = 0.2;

    using ui::CollectionViewCell::CollectionViewCell;

    void drawRect(const ui::Rect& rect) override;

    long collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    ui::Size collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                        ui::CollectionViewLayout& layout,
                                                        const ui::IndexPath& indexPath) override;
    // Fills a tile; the last one asks the tab's next page.
    ui::CollectionViewCellRef collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    // Looks the tapped device up by its product id.
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                const ui::IndexPath& indexPath) override;

    // The filter button's look: "Clear Filters" on red while a filter group is active.
    void showFilterState(bool filtersActive);
    void presentFilterView();
    // Slides the loading bar in or out.
    void animateLoadingView(bool show);
    // Stops the grid's scrolling where it is.
    void killScroll(ui::ScrollView& scrollView);
    void makeServerCallToGetPoductDetailsWall(const std::string& code, int producutType);
    void getDwFail(const fnd::Notification& notification);

    void setDeviceWallSplitViewController(const std::shared_ptr<DeviceWallSplitViewController>& root) {
        deviceWallSplitViewController = root;
    }
    void setDeviceWallDevicesViewController(const std::shared_ptr<DeviceWallDevicesViewController>& list) {
        deviceWallDevicesViewController = list;
    }

    std::weak_ptr<ui::CollectionView> collectionView;
    // The tab's devices that pass the active filters, in cache order.
    fnd::Value deviceObjectArray = fnd::Value::array();
    std::string pageTitle, searchTerm, pageIndex;
    std::weak_ptr<DeviceWallSplitViewController> deviceWallSplitViewController;
    std::weak_ptr<DeviceWallDevicesViewController> deviceWallDevicesViewController;
    std::weak_ptr<ui::View> loadingView;
    // 0: the bar in view; minus its height: below the page.
    std::weak_ptr<ui::LayoutConstraint> loadingViewBottomConstraint;
    std::weak_ptr<ui::Button> filterBtn;
    std::weak_ptr<ui::LayoutConstraint> filterBtnWidth;
    std::weak_ptr<ui::View> noDevicesFoundView;

private:
    ProductLookupRef lookup();

    ProductLookupRef lookup_;
    fnd::ObserverTokenRef failureObserver_;
};
using DeviceWallPagesCellRef = std::shared_ptr<DeviceWallPagesCell>;
