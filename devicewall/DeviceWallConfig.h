// What the device wall reads of the stored in-store configuration ("inStoreConfigResponse"): its
// tabs ("devicewalltabs" "required" then "optional"), the store's zones, and the rules between tabs
// and the zone types a device-list request names. Missing sections read as empty lists.
//
// Main thread only (the configuration is read from the user defaults at every call).
#pragma once

#include "platform/foundation/Value.h"

#include <string>
#include <vector>

namespace devicewall {

// The title of the tab that shows every zone's devices.
inline constexpr const char* kAllTab = "All";

fnd::Value storedConfig();
// Required tabs, then optional ones.
std::vector<fnd::Value> allTabs(const fnd::Value& config);
// "%@" of a tab's or zone's text field, as pages are titled.
std::string textOf(const fnd::Value& value);
// "%i" of the type of every zone whose type is below 20, in zone order: what the "All" tab asks.
fnd::Value zoneTypesBelowTwenty(const fnd::Value& config);
// The tab a device-list reply of these zone types belongs to: "All" for two or more types, else
// the title of the first tab whose type is the one type; "" when no tab has it or there is none.
std::string tabTitleForTypes(const fnd::Value& config, const fnd::Value& types);

}  // namespace devicewall
