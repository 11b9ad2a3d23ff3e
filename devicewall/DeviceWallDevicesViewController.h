// DeviceWallDevicesViewController: the device pane's tabbed device list (storyboard
// "InStoreDeviceWall", identifier "deviceWall", titled "Devices"). Its tabs come from the stored
// configuration's "devicewalltabs" and "zones"; each tab is one page (DeviceWallPagesCell) that
// loads its devices page by page with getDWItems and keeps its own paging state, keyed by the
// tab's title. In explore mode the list follows the beacon zone the customer walks into.
//
// Every request carries a token, and a reply is filed under the tab that asked it; replies the
// list did not ask are not its own. The opener sets the root, the number and the mode before the
// push; the list holds the root weakly. Main thread only.
#pragma once

#include "devicewall/InStorePageBarViewController.h"

#include "platform/ui/Button.h"
#include "platform/ui/LayoutConstraint.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

class DeviceWallSplitViewController;

class DeviceWallDevicesViewController : public InStorePageBarViewController {
public:
    static constexpr const char* kSuccess = "NOTIFICATION_GETDWITEMS_SUCCESS";
    static constexpr const char* kFailure = "NOTIFICATION_GETDWITEMS_FAIL";
    // Room under the pages on the first appearance.
    static constexpr double kFirstPageBottom = 44;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    void setDeviceWallSplitViewController(const std::shared_ptr<DeviceWallSplitViewController>& root) {
        deviceWallSplitViewController = root;
    }
    void setSelectedMdn(const std::optional<std::string>& mdn) { selectedMdn = mdn; }
    void setExploreModeEnabled(bool enabled) { exploreModeEnabled = enabled; }
    // The filter screen hands the active set over; the list keeps it.
    void setDictionaryFilters(const fnd::Value& filters) { dictionaryFilters = filters; }

    // Asks the current page of the tab at the index (one request per tab at a time).
    void makeServerCall(long index);
    // Asks the tab's next page; the search term is not sent.
    void makePaginationServerCall(const std::string& searchTerm, const std::string& pageTitle);
    void getDwItemsSuccess(const fnd::Notification& notification);
    void failRetry(const fnd::Notification& notification);
    // Moves to the tab of the zone named by the object's "beaconType".
    void newBeaconFound(const fnd::Notification& notification);
    // Back: explore mode closes the device wall; account mode empties the tray, clears the filters
    // and returns to the chooser.
    void pop();
    void closeCompare();
    void customNavigationBackButton();

    // Pages of the paging view; the strip's cells come from the base.
    ui::CollectionViewCellRef collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;

    std::weak_ptr<DeviceWallSplitViewController> deviceWallSplitViewController;
    // The subscriber number sent with every request; the device's own when the opener gave none.
    std::optional<std::string> selectedMdn;
    bool exploreModeEnabled = false;
    // Aligned with pageTitlesArray: each tab's search term and "%@" of its type.
    fnd::Value dwSearchTearms = fnd::Value::array();
    fnd::Value deviceWallIds = fnd::Value::array();
    // Tab titles with a request in flight.
    fnd::Value pagesDownloading = fnd::Value::array();
    // Per tab title: the page last asked (from 1), "true"/"false" for a next page in flight, and
    // "true" once a reply held no devices.
    fnd::Value pageIndexOfPagesCollectionView = fnd::Value::dictionary();
    fnd::Value paginationIsHappeningForPage = fnd::Value::dictionary();
    fnd::Value pageHasAllResults = fnd::Value::dictionary();
    // Per tab index as decimal text: the vertical offset of the tab's grid (a point value).
    fnd::Value pageOffsets = fnd::Value::dictionary();
    std::weak_ptr<ui::CollectionView> currentPageCollectionView;
    std::weak_ptr<ui::LayoutConstraint> pageCollectionViewBottom;
    std::weak_ptr<ui::Button> closeCompareBtn;
    bool animateNewBeacon = false;
    bool doExploeLayout = false;
    int bottomCollectionViewBugFixCount = 0;
    fnd::Value dictionaryFilters;
    // Device lists an opener hands over before the list shows (a mutable dictionary).
    fnd::Value deviceWallJsons;

private:
    // The zone types the tab with the title asks for.
    fnd::Value typesForTab(const std::string& title) const;

    struct PendingRequest {
        std::string title;
        long page = 1;
    };
    // Requests in flight by their token.
    std::map<std::string, PendingRequest> pending_;
    fnd::ObserverTokenRef successObserver_, failureObserver_, beaconObserver_;
};
using DeviceWallDevicesViewControllerRef = std::shared_ptr<DeviceWallDevicesViewController>;
