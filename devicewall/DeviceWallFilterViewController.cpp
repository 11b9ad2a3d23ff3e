/*
 * Keeps each tab's devices as received and works out the filtered view anew on every call, so
 * changing filters loses no device and needs no new request. applyFiltersOnArray merges new
 * records into the tab's stored list and returns those that hasFilter accepts. The active filter
 * set and the cache are globals shared by the filter screen and the device list.
 */
#include "devicewall/DeviceWallFilterViewController.h"

#include "services/DeviceWallDeviceObject.h"

#include "platform/foundation/Log.h"

#include <unordered_set>

// Null and an empty dictionary both mean that no filter is active.
fnd::Value gDeviceWallFilters;
fnd::Value gDeviceWallArraysByTab = fnd::Value::dictionary();

namespace {

// The tab's cached list followed by the page, each record object once (identity, not content).
fnd::Value appendedList(const fnd::Value& entry, const fnd::Value& page) {
    fnd::Value list = fnd::Value::array();
    std::unordered_set<const fnd::Object*> seen;
    auto take = [&](const fnd::Value& records) {
        for (const fnd::Value& record : records.elements()) {
            // A record without an object has no identity to compare and is always kept. A stored
            // list A, B followed by a page B, C gives A, B, C if B is the same object in both.
            const fnd::Object* identity = record.object().get();
            if (identity && !seen.insert(identity).second) continue;
            list.append(record);
        }
    };
    take(entry[DeviceWallFilterViewController::kOriginal]);
    take(page);
    return list;
}

void store(const std::string& tab, const fnd::Value& list) {
    if (!gDeviceWallArraysByTab.isDictionary()) gDeviceWallArraysByTab = fnd::Value::dictionary();
    gDeviceWallArraysByTab.set(tab, fnd::Value::dictionary({{DeviceWallFilterViewController::kOriginal, list}}));
}

fnd::Value passing(const fnd::Value& list) {
    fnd::Value out = fnd::Value::array();
    for (const fnd::Value& record : list.elements()) {
        auto device = record.objectAs<DeviceWallDeviceObject>();
        // A record that is not a device is tested with null filters, which hold no entries.
        if (DeviceWallFilterViewController::hasFilter(device ? device->filters : fnd::Value())) out.append(record);
    }
    return out;
}

}  // namespace

bool ChildItem::isEqual(const ChildItem& other) const {
    return isChecked == other.isChecked && displayTitle == other.displayTitle && value == other.value &&
           parentNameorCategoryName == other.parentNameorCategoryName;
}

bool DeviceWallFilterViewController::hasActiveFilters() {
    return gDeviceWallFilters.isDictionary() && gDeviceWallFilters.count() > 0;
}

fnd::Value DeviceWallFilterViewController::applyFiltersOnArray(const fnd::Value& array, const std::string& forTabName) {
    const bool active = hasActiveFilters();
    const bool cached = gDeviceWallArraysByTab.contains(forTabName);
    // A cached tab is merged even while filters are active, and the full list is stored. With 20
    // devices cached and 10 new ones, 30 are stored though perhaps only 4 are returned.
    if (!active || cached) {
        fnd::Value list = appendedList(gDeviceWallArraysByTab[forTabName], array);
        store(forTabName, list);
        return active ? passing(list) : list;
    }
    // Filters active and nothing cached yet: the first page is stored as it came.
    if (array.count() == 0) return fnd::Value::array();
    // Stored unfiltered, so clearing the filters later brings back the devices that passing leaves
    // out now.
    store(forTabName, array);
    return passing(array);
}

bool DeviceWallFilterViewController::hasFilter(const fnd::Value& filters) {
    if (!hasActiveFilters()) return true;
    // Not reset between groups: once an option has matched, later groups stop at their first entry.
    bool found = false;
    const std::vector<fnd::Value> entries = filters.elements();
    for (const auto& [group, options] : gDeviceWallFilters.entries()) {
        // A device without any filter entries is not held against the group and passes.
        if (entries.empty()) continue;
        bool seen = false;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const fnd::Value& entry = entries[i];
            const bool last = i + 1 == entries.size();
            if (entry["filterby"].isString() && entry["filterby"].str() == group) {
                const fnd::Value subitems = entry["subitems"];
                if (subitems.count() > 0 && options.count() > 0) {
                    for (const fnd::Value& option : options.elements()) {
                        auto item = option.objectAs<ChildItem>();
                        if (!item || item->value.count() == 0) continue;
                        bool matched = false;
                        // One shared value is enough for an option, but each ticked option with
                        // values must match. A device with "A" passes an option of "A" or "B", yet
                        // fails if an option of only "C" is ticked too.
                        for (const fnd::Value& v : item->value.elements())
                            if (subitems.containsObject(v)) {
                                matched = true;
                                break;
                            }
                        if (!matched) return false;
                        found = true;
                    }
                }
                if (found || last) break;
                seen = true;
            } else if (last) {
                // The last entry was reached without meeting this group, so the device says
                // nothing about it and is left out.
                if (!seen) {
                    fnd::log("KEY NOT FOUND  MEANS OBJECT CANNOT BE ADDED");
                    return false;
                }
                break;
            }
        }
    }
    return true;
}

void DeviceWallFilterViewController::clearFiltersAndDeviceArrays() { gDeviceWallFilters = fnd::Value::dictionary(); }

void DeviceWallFilterViewController::allocdictionaryByTabNameOfDeviceArray() {
    // With no tab cached, pages shown next take the loading branch again.
    gDeviceWallArraysByTab = fnd::Value::dictionary();
}
