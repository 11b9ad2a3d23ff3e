#include "devicewall/DeviceWallCompareMaximizedViewController.h"

#include "devicewall/DeviceWallCompareViewController.h"

void DeviceWallCompareMaximizedViewController::reloadPage() {
    pageTitleObjectArray = m_json["keys"];
    fnd::Value titles = fnd::Value::array();
    for (const fnd::Value& key : pageTitleObjectArray.elements()) {
        const std::vector<std::pair<std::string, fnd::Value>> entries = key.entries();
        titles.append(entries.empty() ? fnd::Value("") : entries.front().second);
    }
    setPageTitlesArray(titles);
    if (auto add = addButton.lock()) add->setHidden(compareDeviceArray.count() == DeviceWallCompareViewController::kSlotCount);
    if (auto strip = pageTitleCollectionView.lock()) strip->reloadData();
    if (auto pages = pageCollectionView.lock()) pages->reloadData();
}
