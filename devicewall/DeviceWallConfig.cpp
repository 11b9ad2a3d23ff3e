/*
 * Reads tabs and zones from the stored configuration and converts between zone types and tab
 * titles, comparing types as decimal text.
 */
#include "devicewall/DeviceWallConfig.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/UserDefaults.h"

namespace devicewall {

fnd::Value storedConfig() { return fnd::UserDefaults::standard().dictionaryForKey("inStoreConfigResponse"); }

std::vector<fnd::Value> allTabs(const fnd::Value& config) {
    // Required tabs come first, so when two tabs share a type, tabTitleForTypes finds the required
    // one.
    std::vector<fnd::Value> tabs = config["devicewalltabs"]["required"].elements();
    for (const fnd::Value& tab : config["devicewalltabs"]["optional"].elements()) tabs.push_back(tab);
    return tabs;
}

std::string textOf(const fnd::Value& value) { return fnd::format("%@", value); }

fnd::Value zoneTypesBelowTwenty(const fnd::Value& config) {
    fnd::Value types = fnd::Value::array();
    for (const fnd::Value& zone : config["zones"].elements()) {
        const int type = zone["type"].intValue();
        // Types become texts: zones of type 3, 20 and 7 give "3" and "7".
        if (type < 20) types.append(fnd::format("%i", type));
    }
    return types;
}

std::string tabTitleForTypes(const fnd::Value& config, const fnd::Value& types) {
    if (types.count() >= 2) return kAllTab;
    if (types.count() == 0) return "";
    // Both sides are compared as text, so a type sent as the number 3 or the text "3" finds the
    // same tab.
    const std::string wanted = textOf(types[0]);
    for (const fnd::Value& tab : allTabs(config))
        if (fnd::format("%i", tab["type"].intValue()) == wanted) return textOf(tab["tabtitle"]);
    return "";
}

}  // namespace devicewall
