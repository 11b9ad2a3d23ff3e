/*
 * Turns a comparison reply into pages, each showing one attribute of the same device data.
 * reloadPage takes the reply's keys into pageTitleObjectArray, derives the strip's titles from
 * them and reloads both collection views; the cell method then reads the same array by item index,
 * so titles and pages stay aligned. The reply and the ids must therefore be set before reloadPage
 * is called. Leaving for the half tray goes through the split view controller, which is held
 * weakly, while the cart button and its badge are rebuilt from the cart's current quantity.
 */
#include "devicewall/DeviceWallCompareMaximizedViewController.h"

#include "devicewall/DeviceWallCompareDevicesCell.h"
#include "devicewall/DeviceWallCompareViewController.h"
#include "devicewall/DeviceWallSplitViewController.h"
#include "checkout/CartList.h"

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"

#include "platform/foundation/Format.h"

void DeviceWallCompareMaximizedViewController::reloadPage() {
    pageTitleObjectArray = m_json["keys"];
    fnd::Value titles = fnd::Value::array();
    for (const fnd::Value& key : pageTitleObjectArray.elements()) {
        // The first pair of each key names the page: {"memory": "Memory"} gives the title "Memory"
        // here and the tab "memory" in the cell method. A key without pairs still adds an empty
        // title, so later titles keep their index.
        const std::vector<std::pair<std::string, fnd::Value>> entries = key.entries();
        titles.append(entries.empty() ? fnd::Value("") : entries.front().second);
    }
    setPageTitlesArray(titles);
    if (auto add = addButton.lock()) add->setHidden(compareDeviceArray.count() == DeviceWallCompareViewController::kSlotCount);
    if (auto strip = pageTitleCollectionView.lock()) strip->reloadData();
    if (auto pages = pageCollectionView.lock()) pages->reloadData();
}

void DeviceWallCompareMaximizedViewController::viewDidLoad() {
    InStorePageBarViewController::viewDidLoad();
    setTitle("Compare");
}

ui::CollectionViewCellRef DeviceWallCompareMaximizedViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    if (!isPagingView(collectionView)) {
        return InStorePageBarViewController::collectionViewCellForItemAtIndexPath(collectionView, indexPath);
    }
    ui::CollectionViewCellRef dequeued = collectionView.dequeueReusableCellWithReuseIdentifier("cell", indexPath);
    auto page = std::dynamic_pointer_cast<DeviceWallCompareDevicesCell>(dequeued);
    if (!page) return dequeued;
    const std::vector<std::pair<std::string, fnd::Value>> kind =
        pageTitleObjectArray[static_cast<std::size_t>(indexPath.item())].entries();
    page->currentTabForCompareDevice = kind.empty() ? "" : kind.front().first;
    page->compareDeviceDataArray = m_json["compareDeviceData"];
    page->deviceWallCompareMaximizedViewController = weakSelf<DeviceWallCompareMaximizedViewController>();
    const fnd::Value thresholds = m_json["ratingThreshHolds"];
    // The two thresholds may come in either order, and the first one's category decides. With
    // "memory" first, memory takes entry 0 and battery entry 1; with another category or none,
    // memory takes entry 1 and battery entry 0.
    const bool memoryFirst = thresholds[0]["category"].isString() && thresholds[0]["category"].stringValue() == "memory";
    page->ratingThreshHoldMemory = thresholds[memoryFirst ? 0 : 1];
    page->ratingThreshHoldBattery = thresholds[memoryFirst ? 1 : 0];
    if (auto rows = page->collectionView.lock()) rows->reloadData();
    return page;
}

void DeviceWallCompareMaximizedViewController::cartNavigationForwardButton() {
    auto button = cartButton.lock();
    if (!button) return;
    button->setImage(ui::Image::named("Navigation-Icon-Cart-Full-Grey-46-Normal"));
    button->setTitleColor(ui::Color::whiteColor());
    button->setTintColor(ui::Color::whiteColor());
    const int units = CartList::getCartQty();
    if (units <= 0) button->setImage(ui::Image::named("Navigation-Icon-Cart-Empty-29-Normal"));
    // Rebuilt at every appearance: one action, however often.
    button->removeTarget(this, ui::ControlEvent::TouchUpInside);
    button->addTarget(selfAs<InStoreMasterController>(), &InStoreMasterController::onCart,
                      ui::ControlEvent::TouchUpInside);
    // The old badge goes before the count is checked, so badges don't pile up and a cart emptied
    // since the last appearance shows none.
    if (cartBadge) cartBadge->removeFromSuperview();
    cartBadge = nullptr;
    if (units <= 0) return;
    cartBadge = ui::BadgeView::customBadgeWithString(fnd::format("%d", units),
                                                     ui::Color::colorWithRed(0.929, 0.110, 0.141, 1),
                                                     ui::Color::whiteColor(), false, ui::Color::whiteColor(), 0.7, false);
    const ui::Rect badge = cartBadge->frame();
    // Puts the badge's right edge 2 points past the button's: a button 46 wide and a badge 20 wide
    // give x = 46 + 2 - 20 = 28.
    cartBadge->setFrame({button->frame().width() + 2 - badge.width(), badge.y(), badge.width(), badge.height()});
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(selfAs<DeviceWallCompareMaximizedViewController>(), &DeviceWallCompareMaximizedViewController::handleTap);
    cartBadge->addGestureRecognizer(tap);
    button->addSubview(cartBadge);
}

void DeviceWallCompareMaximizedViewController::handleTap(ui::GestureRecognizer&) { onCart(); }

void DeviceWallCompareMaximizedViewController::close(ui::Button&) {
    if (auto root = deviceWallSplitViewController.lock()) root->AnimateCompareWindowState(kCompareHalfTray);
}

void DeviceWallCompareMaximizedViewController::addButtonTapped(ui::Button&) {
    if (auto root = deviceWallSplitViewController.lock()) root->AnimateCompareWindowState(kCompareHalfTray);
}
