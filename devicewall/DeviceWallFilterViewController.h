// The device filter engine: the active filter set, the per-tab device cache, and the class
// operations that grow a tab's cached list page by page and read back the tab's devices that pass
// the active filters. The filter screen, which edits the active set, is this class too.
//
// Main thread only: the two tables are process-wide and unlocked.
#pragma once

#include "devicewall/AccordionTableViewController.h"

#include "platform/ui/AlertController.h"

#include "platform/foundation/Value.h"

#include <memory>
#include <string>

class DeviceWallDevicesViewController;

// One filter option of a group of the store's filter configuration.
class ChildItem : public fnd::Object {
public:
    std::string displayTitle;               // the option's "label"
    fnd::Value value;                       // the option's "values": the device values it stands for
    std::string parentNameorCategoryName;   // the "filterby" of the option's group
    bool isChecked = false;

    // Same tick, title, values (same texts in the same order) and group, whatever the objects.
    bool isEqual(const ChildItem& other) const;
    bool operator==(const ChildItem& other) const { return isEqual(other); }
};
using ChildItemRef = std::shared_ptr<ChildItem>;

// The active filter set: group name -> array of the group's ticked ChildItems, in option order.
// Absent and an empty dictionary both mean that no filter is active.
extern fnd::Value gDeviceWallFilters;
// The per-tab device cache: tab title -> {"ORIGINAL": array of DeviceWallDeviceObject}, each record
// at most once, in arrival order. A stored list is replaced, never changed in place.
extern fnd::Value gDeviceWallArraysByTab;

class DeviceWallFilterViewController : public AccordionTableViewController {
public:
    static constexpr const char* kOriginal = "ORIGINAL";

    // Appends the page (an array of device records, or absent) to the tab's cached list and answers
    // the tab's devices that pass the active filters; with no page it reads the tab back.
    static fnd::Value applyFiltersOnArray(const fnd::Value& array, const std::string& forTabName);
    // Whether a device with these filter entries ({"filterby", "subitems"}) passes the active set.
    static bool hasFilter(const fnd::Value& filters);
    // The active set becomes a new empty table; the device cache is not touched.
    static void clearFiltersAndDeviceArrays();
    // The device cache becomes a new empty table.
    static void allocdictionaryByTabNameOfDeviceArray();
    // Whether the active set holds at least one group.
    static bool hasActiveFilters();

    // The device list the screen was opened from; told of filter changes.
    std::weak_ptr<DeviceWallDevicesViewController> deviceWallDevicesViewController;
    void setDeviceWallDevicesViewController(const std::shared_ptr<DeviceWallDevicesViewController>& list) {
        deviceWallDevicesViewController = list;
    }

    // How long a confirmation shows before it and the screen go.
    static constexpr double kConfirmationSeconds = 1.0;
    static constexpr const char* kAppliedMessage = "Filters have been applied";
    static constexpr const char* kClearedMessage = "Filters have been cleared";

    // The groups and options of the stored "devicewallfilters", ticked from the active set.
    void viewDidLoad() override;
    void applyFilter(ui::Button& sender);
    void clearFilter(ui::Button& sender);
    void close(ui::Button& sender);
    void pop();
    // The timed end of an apply or a clear: the confirmation and the screen go, the list reloads.
    void dismissView();

    std::shared_ptr<ui::AlertController> alertController;

private:
    void confirm(const std::string& message);
};
