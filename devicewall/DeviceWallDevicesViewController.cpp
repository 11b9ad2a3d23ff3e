/*
 * Builds the tabs from the stored configuration, then loads and shows one page of devices per tab.
 * Showing a page drives the loading: the cell method looks for the tab's list in
 * gDeviceWallArraysByTab and calls makeServerCall when there is none. The reply is matched to its
 * tab through pending_, merged into that cache by applyFiltersOnArray, and the paging view is
 * reloaded so that the same cell method now finds the list. Titles, search terms and types are
 * parallel arrays, while paging state is keyed by title, so viewDidLoad must fill them all before
 * a page is asked for.
 */
#include "devicewall/DeviceWallDevicesViewController.h"

#include "devicewall/DeviceWallConfig.h"
#include "devicewall/DeviceWallFilterViewController.h"
#include "devicewall/DeviceWallPagesCell.h"
#include "devicewall/DeviceWallSplitViewController.h"
#include "instore/BeaconManager.h"
#include "instore/InStoreStyle.h"
#include "services/BackendRequest.h"
#include "services/InStoreGlobals.h"
#include "services/Utils.h"
#include "services/WebServiceManager.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

#include "platform/foundation/Format.h"

#include <cstdint>

namespace {

constexpr const char* kTrue = "true";
constexpr const char* kFalse = "false";

// The flags are kept as the texts "true" and "false". A tab with no entry yet is not a string and
// so counts as false.
bool isTrue(const fnd::Value& flag) { return flag.isString() && flag.str() == kTrue; }

// The token travels in userInfo, beside the reply's object, and is the key into pending_.
std::string requestTokenOf(const fnd::Notification& n) { return n.userInfo[WebServiceManager::kRequestTokenKey].stringValue(); }

}  // namespace

void DeviceWallDevicesViewController::viewDidLoad() {
    InStorePageBarViewController::viewDidLoad();
    setTitle("Devices");
    // The callbacks hold the controller weakly; a strong capture would let its own subscriptions
    // keep it alive.
    std::weak_ptr<DeviceWallDevicesViewController> weak = weakSelf<DeviceWallDevicesViewController>();
    auto& center = fnd::NotificationCenter::defaultCenter();
    successObserver_ = center.addObserver(kSuccess, [weak](const fnd::Notification& n) {
        if (auto self = weak.lock()) self->getDwItemsSuccess(n);
    });
    failureObserver_ = center.addObserver(kFailure, [weak](const fnd::Notification& n) {
        if (auto self = weak.lock()) self->failRetry(n);
    });
    customNavigationBackButton();

    dwSearchTearms = fnd::Value::array();
    pagesDownloading = fnd::Value::array();
    deviceWallIds = fnd::Value::array();
    paginationIsHappeningForPage = fnd::Value::dictionary();
    pageHasAllResults = fnd::Value::dictionary();
    pageIndexOfPagesCollectionView = fnd::Value::dictionary();
    pageOffsets = fnd::Value::dictionary();

    fnd::Value titles = fnd::Value::array();
    // Appends to the three lists together, so index i means the same tab in each. Adding to one of
    // them alone would send a page the search term or beacon type of another tab.
    auto addPage = [&](const fnd::Value& tab) {
        titles.append(devicewall::textOf(tab["tabtitle"]));
        dwSearchTearms.append(devicewall::textOf(tab["searchTerm"]));
        deviceWallIds.append(devicewall::textOf(tab["type"]));
    };
    const fnd::Value config = devicewall::storedConfig();
    for (const fnd::Value& tab : config["devicewalltabs"]["required"].elements()) addPage(tab);
    // Optional tabs show in zone order, each for a zone of that name that has beacons.
    const std::vector<fnd::Value> optional = config["devicewalltabs"]["optional"].elements();
    for (const fnd::Value& zone : config["zones"].elements()) {
        // The first optional tab with the zone's name settles the matter, even if the zone has no
        // beacons and nothing is added. With optional tabs "Audio" and "Watches", and zones
        // "Watches" with 2 beacon ids and "Audio" with 0, only "Watches" is added.
        for (const fnd::Value& tab : optional) {
            if (!tab["tabtitle"].isString() || !zone["name"].isString() || tab["tabtitle"].str() != zone["name"].str())
                continue;
            if (zone["beaconids"].count() > 0) addPage(tab);
            break;
        }
    }
    setPageTitlesArray(titles);
    // Paging counts from 1 and is keyed by title, so two tabs with the same title would share one
    // page number. Offsets are keyed by index text instead: tab 2 is stored under "2", the same
    // text the cell method builds for pageIndex.
    for (const fnd::Value& title : titles.elements()) pageIndexOfPagesCollectionView.set(title.str(), 1);
    for (std::size_t i = 0; i < titles.count(); ++i) pageOffsets.set(fnd::format("%i", static_cast<int>(i)), ui::valueWithPoint({0, 0}));

    auto root = deviceWallSplitViewController.lock();
    if (root) root->AnimateCompareWindowState(kCompareHeaderBar);
    if (auto bottom = pageCollectionViewBottom.lock()) bottom->setConstant(kFirstPageBottom);
    if (auto close = closeCompareBtn.lock()) {
        close->setHidden(true);
        if (root) root->setCloseCompareBtn(close);
    }
    // Fills in the number only if the opener gave none, so an account's number is not overwritten.
    if (!selectedMdn) selectedMdn = Utils::sharedUtilsManager().mdn();
    animateNewBeacon = false;
}

void DeviceWallDevicesViewController::viewWillAppear(bool animated) {
    InStorePageBarViewController::viewWillAppear(animated);
    if (exploreModeEnabled) {
        std::weak_ptr<DeviceWallDevicesViewController> weak = weakSelf<DeviceWallDevicesViewController>();
        // Assigned again on each appearance, so the new token replaces the former one and the
        // member holds one subscription at a time.
        beaconObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
            kInStoreFoundNewBeacon, [weak](const fnd::Notification& n) {
                if (auto self = weak.lock()) self->newBeaconFound(n);
            });
    }
    // Coming back from a presented screen the pages reach down to the tray's header.
    if (bottomCollectionViewBugFixCount > 0)
        if (auto bottom = pageCollectionViewBottom.lock()) bottom->setConstant(0);
    // Raised after the test above: the first appearance sees 0 and keeps the 44 set in
    // viewDidLoad, the second sees 1 and sets 0.
    ++bottomCollectionViewBugFixCount;
    if (auto nav = navigationController()) {
        nav->navigationBar()->setTintColor(InStoreStyle::red());
        nav->navigationBar()->setBarTintColor(InStoreStyle::red());
        nav->navigationBar()->setTranslucent(false);
    }
}

void DeviceWallDevicesViewController::viewDidLayoutSubviews() {
    InStorePageBarViewController::viewDidLayoutSubviews();
    // Layout can run many times, but the jump to the current beacon's tab is wanted once;
    // repeating it would pull the customer back from a tab chosen by hand. It waits for layout
    // because scrolling to an item needs the pages to have their sizes.
    if (doExploeLayout) return;
    if (exploreModeEnabled)
        newBeaconFound(fnd::Notification{kInStoreFoundNewBeacon,
                                         fnd::Value::dictionary({{"beaconType", gInStoreBeaconType}}), {}});
    doExploeLayout = true;
}

void DeviceWallDevicesViewController::newBeaconFound(const fnd::Notification& notification) {
    const int zone = notification.object["beaconType"].intValue();
    // Reads the flag before raising it, so the first call jumps without animation and later ones
    // glide. The flag is raised even when no tab matches the zone.
    const bool animated = animateNewBeacon;
    animateNewBeacon = true;
    const std::vector<fnd::Value> ids = deviceWallIds.elements();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // With ids "0", "12" and "14", zone 14 moves both the pages and the title strip to item 2
        // and sets currentPage to 2. A zone without a tab leaves the list where it is.
        if (ids[i].intValue() != zone) continue;
        const ui::IndexPath path{0, static_cast<long>(i)};
        if (auto pages = pageCollectionView.lock()) pages->scrollToItemAtIndexPath(path, ui::CollectionViewScrollPositionLeft, animated);
        if (auto strip = pageTitleCollectionView.lock())
            strip->scrollToItemAtIndexPath(path, ui::CollectionViewScrollPositionCenteredHorizontally, animated);
        currentPage = static_cast<long>(i);
        return;
    }
}

fnd::Value DeviceWallDevicesViewController::typesForTab(const std::string& title) const {
    const fnd::Value config = devicewall::storedConfig();
    // The "all" tab takes its types from the zones and not from its own entry. Any other title
    // collects the type of each tab bearing it, leaving out "0", so the result can be an empty
    // array.
    if (title == devicewall::kAllTab) return devicewall::zoneTypesBelowTwenty(config);
    fnd::Value types = fnd::Value::array();
    for (const fnd::Value& tab : devicewall::allTabs(config))
        if (devicewall::textOf(tab["tabtitle"]) == title && devicewall::textOf(tab["type"]) != "0") types.append(tab["type"]);
    return types;
}

void DeviceWallDevicesViewController::makeServerCall(long index) {
    const fnd::Value titleValue = pageTitlesArray[index];
    if (!titleValue.isString()) return;
    const std::string title = titleValue.str();
    // Cells are asked for again on every reload, so this check keeps a tab from sending the same
    // request twice. The title stays in the array until getDwItemsSuccess or failRetry removes it.
    if (pagesDownloading.containsObject(title)) return;
    pagesDownloading.append(title);
    const long page = pageIndexOfPagesCollectionView[title].integerValue();
    // Only a first page hides the grid, as there is nothing to show yet. Later pages load while
    // the devices already listed stay visible.
    if (page == 1)
        if (auto grid = currentPageCollectionView.lock()) grid->setAlpha(0);
    const std::string token = backend::newRequestToken("DeviceWallDevices");
    // Recorded before the request goes out, so the reply finds its entry however soon it comes.
    // The page number is kept for failRetry to step back from.
    pending_[token] = PendingRequest{title, page};
    (void)WebServiceManager::sharedWebServiceManager().getDWItemsForBeaconTypes(
        typesForTab(title), static_cast<int>(page), selectedMdn.value_or(Utils::sharedUtilsManager().mdn()), token);
}

void DeviceWallDevicesViewController::makePaginationServerCall(const std::string&, const std::string& pageTitle) {
    // A page of the tab already on its way would leave the raised page number without a request.
    if (pagesDownloading.containsObject(pageTitle)) return;
    // Raised before the call because makeServerCall reads the page number from here: a tab that
    // last asked page 2 now asks page 3. If that fails, failRetry puts 2 back.
    pageIndexOfPagesCollectionView.set(pageTitle, pageIndexOfPagesCollectionView[pageTitle].integerValue() + 1);
    paginationIsHappeningForPage.set(pageTitle, kTrue);
    const long index = pageTitlesArray.indexOfObject(pageTitle);
    makeServerCall(index < 0 ? 0 : index);
}

void DeviceWallDevicesViewController::getDwItemsSuccess(const fnd::Notification& notification) {
    auto request = pending_.find(requestTokenOf(notification));
    if (request == pending_.end()) return;
    // Copied before the erase, which destroys the entry that holds the title.
    const std::string title = request->second.title;
    pending_.erase(request);
    if (auto grid = currentPageCollectionView.lock()) grid->setAlpha(1);

    // The in-flight marks are cleared before the reply's source is checked, so a reply that is
    // then ignored still leaves the tab free to ask again.
    pagesDownloading.removeObject(title);
    paginationIsHappeningForPage.set(title, kFalse);
    const fnd::Value o = notification.object;
    if (!o["apiCall"].isString() || o["apiCall"].str() != "appServer") return;
    const fnd::Value devices = Utils::parseDeviceArrayAttributes(o["responseDictionary"]);
    // An empty page is the sign that the tab has no more devices; a page with even one device
    // leaves the question open.
    pageHasAllResults.set(title, devices.count() == 0 ? kTrue : kFalse);
    (void)DeviceWallFilterViewController::applyFiltersOnArray(devices, title);
    // The filtered list returned above is dropped on purpose: the call is made to merge the page
    // into the tab's cache. The reload then makes the cell method read the cache and filter it for
    // display.
    if (auto pages = pageCollectionView.lock()) pages->reloadData();
}

void DeviceWallDevicesViewController::failRetry(const fnd::Notification& notification) {
    auto request = pending_.find(requestTokenOf(notification));
    if (request == pending_.end()) return;
    const PendingRequest failed = request->second;
    pending_.erase(request);
    // The tab is asked again the next time it shows: nothing in flight, the page number as before.
    pagesDownloading.removeObject(failed.title);
    // Undoes the step made by makePaginationServerCall: a failed page 3 goes back to 2, so the
    // next attempt asks 3 again and no page is skipped. A failed first page stays at 1.
    if (failed.page > 1) pageIndexOfPagesCollectionView.set(failed.title, failed.page - 1);
    paginationIsHappeningForPage.set(failed.title, kFalse);
    if (auto grid = currentPageCollectionView.lock()) grid->setAlpha(1);
}

ui::CollectionViewCellRef DeviceWallDevicesViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    if (!isPagingView(collectionView))
        return InStorePageBarViewController::collectionViewCellForItemAtIndexPath(collectionView, indexPath);
    auto cell = collectionView.dequeueReusableCellWithReuseIdentifier("cell", indexPath);
    auto page = std::dynamic_pointer_cast<DeviceWallPagesCell>(cell);
    if (!page) return cell;
    const long i = indexPath.item();
    const std::string title = pageTitlesArray[i].stringValue();
    page->showFilterState(DeviceWallFilterViewController::hasActiveFilters());
    auto grid = page->collectionView.lock();
    // Remembers the grid of the page handed out last. It must be set before makeServerCall below,
    // which hides the grid through this member.
    currentPageCollectionView = grid;
    // Cells are reused, so the hidden grid or the "no devices" view of the tab shown before must
    // be undone first.
    if (grid) grid->setAlpha(1);
    page->pageTitle = title;
    if (auto none = page->noDevicesFoundView.lock()) none->setHidden(true);

    if (gDeviceWallArraysByTab.contains(title)) {
        // The empty array adds nothing to the cache; the call just returns the cached list with
        // the active filters applied. An empty result therefore means either no devices at all or
        // none that pass the filters.
        page->deviceObjectArray = DeviceWallFilterViewController::applyFiltersOnArray({}, title);
        if (page->deviceObjectArray.count() == 0) {
            if (grid) grid->setAlpha(0);
            if (auto none = page->noDevicesFoundView.lock()) none->setHidden(false);
            if (auto loading = page->loadingView.lock()) loading->setHidden(true);
        }
    } else {
        page->deviceObjectArray = fnd::Value::array();
        // An empty first reply under active filters is not cached, so the tab arrives here again
        // after the reload. Without this check it would send a new request on every reload, each
        // empty reply causing the next.
        const bool complete = isTrue(pageHasAllResults[title]);
        if (!complete) makeServerCall(i);
        if (auto loading = page->loadingView.lock()) loading->setHidden(complete);
    }
    page->searchTerm = dwSearchTearms[i].stringValue();
    page->pageIndex = fnd::format("%ld", i);
    if (grid) {
        grid->setContentOffset(ui::pointValue(pageOffsets[page->pageIndex]));
        grid->reloadData();
    }
    page->setDeviceWallSplitViewController(deviceWallSplitViewController.lock());
    page->setDeviceWallDevicesViewController(selfAs<DeviceWallDevicesViewController>());
    return cell;
}

void DeviceWallDevicesViewController::pop() {
    // Explore mode was presented, so it is closed through its presenter and returns before the
    // tray and filter cleanup below, which belongs to the pushed account mode.
    if (exploreModeEnabled) {
        if (auto presenter = presentingViewController()) presenter->dismissViewControllerAnimated(true);
        return;
    }
    if (auto root = deviceWallSplitViewController.lock()) {
        if (auto spacing = root->topViewBottomSpacing.lock()) spacing->setConstant(0);
        root->AnimateCompareWindowState(kCompareHidden);
        root->clearDeviceCompareArray();
    }
    // A null value counts as no filter in hasActiveFilters, so the next visit starts unfiltered.
    gDeviceWallFilters = fnd::Value();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void DeviceWallDevicesViewController::closeCompare() {
    if (auto root = deviceWallSplitViewController.lock()) root->AnimateCompareWindowState(kCompareHeaderBar);
}

void DeviceWallDevicesViewController::customNavigationBackButton() {
    auto item = std::make_shared<ui::BarButtonItem>(ui::Image::named("Header-Icon-Arrow-Back-White-16-Normal"),
                                                    ui::BarButtonItemStyle::Plain);
    item->setTarget(selfAs<DeviceWallDevicesViewController>(), &DeviceWallDevicesViewController::pop);
    navigationItem()->setLeftBarButtonItem(item);
    // The appearance object is shared, so the white tint is not limited to this screen's back
    // button.
    ui::BarButtonItem::appearance().setTintColor(ui::Color::whiteColor());
}
