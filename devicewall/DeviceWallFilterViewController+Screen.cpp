// The filter screen: the store's filter groups as an accordion, ticks, and apply or clear with a
// short confirmation after which the screen goes and the device list reads its devices again.
#include "devicewall/DeviceWallConfig.h"
#include "devicewall/DeviceWallDevicesViewController.h"
#include "devicewall/DeviceWallFilterViewController.h"

#include "platform/ui/AttributedString.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

#include "platform/foundation/RunLoop.h"

namespace {

// Compares by content because viewDidLoad builds new ChildItem objects each time the screen loads,
// so pointers to the options ticked earlier would not match. Only the ticks stored under the
// option's own group are searched.
bool isActive(const ChildItem& option) {
    for (const fnd::Value& ticked : gDeviceWallFilters[option.parentNameorCategoryName].elements()) {
        auto item = ticked.objectAs<ChildItem>();
        if (item && item->isEqual(option)) return true;
    }
    return false;
}

}  // namespace

void DeviceWallFilterViewController::viewDidLoad() {
    AccordionTableViewController::viewDidLoad();
    // The two lists are parallel: subItems[i] holds the options of the group named topItems[i].
    // Both are emptied and refilled together to keep that pairing.
    topItems.clear();
    subItems.clear();
    for (const fnd::Value& group : devicewall::storedConfig()["devicewallfilters"]["required"].elements()) {
        const std::string filterby = group["filterby"].stringValue();
        topItems.push_back(filterby);
        std::vector<ChildItemRef> options;
        for (const fnd::Value& entry : group["subitems"].elements()) {
            auto option = std::make_shared<ChildItem>();
            option->displayTitle = entry["label"].stringValue();
            option->value = entry["values"];
            option->parentNameorCategoryName = filterby;
            // Compared as ticked: the active set holds ticked options only.
            option->isChecked = true;
            // Replaces the assumed tick with the real one. ChildItem::isEqual includes isChecked,
            // so an option left at false would not equal its stored, ticked twin and the screen
            // would open with its ticks gone.
            option->isChecked = isActive(*option);
            options.push_back(option);
        }
        subItems.push_back(std::move(options));
    }
    // No group is open at first; -1 is not a valid index into topItems.
    currentExpandedIndex = -1;

    std::weak_ptr<DeviceWallFilterViewController> weak = weakSelf<DeviceWallFilterViewController>();
    // The screen owns its navigation item, which owns this action, so a strong capture would form
    // a cycle and the screen would not be freed.
    navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(
        ui::Image::named("Header-Icon-Close-Grey-24-Normal"), ui::BarButtonItemStyle::Bordered,
        [weak](ui::BarButtonItem&) {
            if (auto self = weak.lock()) self->pop();
        }));
    if (auto nav = navigationController()) {
        const ui::NavigationBarRef& bar = nav->navigationBar();
        bar->setBarTintColor(ui::Color::colorWithRed(0.929, 0.110, 0.141, 1));
        bar->setTintColor(ui::Color::whiteColor());
        bar->setTranslucent(false);
    }
    setTitle("Filters");
    // Set on the shared appearance object, so the title style reaches beyond this screen's bar.
    ui::NavigationBar::appearance().setTitleTextAttributes(fnd::Value::dictionary({
        {ui::kForegroundColorAttributeName, fnd::Value(ui::Color::whiteColor())},
        {ui::kFontAttributeName, fnd::Value(ui::Font::fontWithName("OrvaneSorelMediumItalic-Regular", 16))},
    }));
    if (expanableTableView) expanableTableView->reloadData();
}

void DeviceWallFilterViewController::applyFilter(ui::Button&) {
    // Rebuilt from the ticks on screen instead of merged, so an option unticked since the last
    // time drops out of the set.
    gDeviceWallFilters = fnd::Value::dictionary();
    for (std::size_t i = 0; i < subItems.size() && i < topItems.size(); ++i) {
        fnd::Value ticked = fnd::Value::array();
        for (const ChildItemRef& option : subItems[i]) {
            if (option->isChecked) ticked.append(fnd::Value(option));
        }
        // A group without ticks gets no entry. Applying with nothing ticked thus leaves an empty
        // dictionary, which hasActiveFilters reads as no filter.
        if (ticked.count() > 0) gDeviceWallFilters.set(topItems[i], ticked);
    }
    // The list gets a dictionary of its own, so adding or removing groups in one does not change
    // the other.
    if (auto list = deviceWallDevicesViewController.lock()) list->setDictionaryFilters(gDeviceWallFilters.mutableCopy());
    confirm(kAppliedMessage);
}

void DeviceWallFilterViewController::clearFilter(ui::Button&) {
    gDeviceWallFilters = fnd::Value();
    for (const auto& group : subItems) {
        // The ticks live in the options and not in the global set, so they must be cleared here as
        // well, before the table is redrawn.
        for (const ChildItemRef& option : group) option->isChecked = false;
    }
    if (expanableTableView) expanableTableView->reloadData();
    if (auto list = deviceWallDevicesViewController.lock()) list->setDictionaryFilters(fnd::Value());
    confirm(kClearedMessage);
}

void DeviceWallFilterViewController::confirm(const std::string& message) {
    // Kept in the member so that dismissView can find the confirmation and take it down when the
    // timer fires.
    alertController = ui::AlertController::alertControllerWithTitle("", message, ui::AlertControllerStyle::Alert);
    presentViewController(alertController, true);
    // The timer holds the screen until the confirmation has gone.
    auto self = selfAs<DeviceWallFilterViewController>();
    (void)fnd::Timer::scheduled(kConfirmationSeconds, false, [self](fnd::Timer&) { self->dismissView(); });
}

void DeviceWallFilterViewController::dismissView() {
    std::weak_ptr<DeviceWallFilterViewController> weak = weakSelf<DeviceWallFilterViewController>();
    auto finish = [weak] {
        auto self = weak.lock();
        if (!self) return;
        // Locked before the screen is dismissed, so the list is still at hand for the reload
        // afterwards. That reload filters the cached lists by the new set; tabs already loaded
        // need no new request.
        auto list = self->deviceWallDevicesViewController.lock();
        self->dismissViewControllerAnimated(true);
        if (list) {
            if (auto pages = list->pageCollectionView.lock()) pages->reloadData();
        }
    };
    if (alertController) {
        // The confirmation lies on top of the screen, so it goes first and the screen follows in
        // its completion. Moving it out empties the member, so a further call would take the other
        // branch.
        auto alert = std::move(alertController);
        alert->dismissViewControllerAnimated(true, finish);
    } else {
        finish();
    }
}

void DeviceWallFilterViewController::close(ui::Button&) { dismissViewControllerAnimated(true); }

// Leaves without writing gDeviceWallFilters, so ticks changed but not applied have no effect on
// the list.
void DeviceWallFilterViewController::pop() { dismissViewControllerAnimated(true); }
