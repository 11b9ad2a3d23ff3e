/*
 * Shows the card's title and icon when it is drawn and pushes the device list when it is tapped.
 * Both read the same cardJson, so it has to be set before the first drawing.
 */
#include "catalogue/InStoreProductCompatibleDevicesCardView.h"

#include "catalogue/InStoreProductCompatibleDeviceDetailController.h"
#include "catalogue/InStoreProductSubPage.h"
#include "services/WebServiceManager.h"

// Calls ui::View directly, so the awakeFromNib of InStoreCardBase does not run.
void InStoreProductCompatibleDevicesCardView::awakeFromNib() { ui::View::awakeFromNib(); }

// Runs again with each redraw, so the work here must bear repeating.
void InStoreProductCompatibleDevicesCardView::drawRect(const ui::Rect& rect) {
    InStoreCardBase::drawRect(rect);
    if (auto title = titleLabel.lock()) title->setText(cardJson["displaytitle"].stringValue());
    if (!imageIcon) return;
    imageIcon->setCurrentImageUrl(cardJson["imageurl"].stringValue());
    // Without an address there is nothing to download, so no request goes out.
    if (imageIcon->currentImageUrl().empty()) return;
    WebServiceManager::sharedWebServiceManager().downloadImageWithURLString(imageIcon->currentImageUrl());
}

void InStoreProductCompatibleDevicesCardView::cardTouched() {
    // The callback captures this copy by reference and therefore has to run before this method
    // returns.
    const fnd::Value json = cardJson;
    InStoreProductSubPage::push<InStoreProductCompatibleDeviceDetailController>(
        currentController.lock(), "inStoreProductCompatibleDeviceDetailController",
        [&json](InStoreProductCompatibleDeviceDetailController& list) { list.cardJson = json; });
}

long InStoreProductCompatibleDevicesCardView::collectionViewNumberOfItemsInSection(ui::CollectionView&, long) {
    return 0;
}

ui::CollectionViewCellRef InStoreProductCompatibleDevicesCardView::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    return collectionView.dequeueReusableCellWithReuseIdentifier("cell", indexPath);
}
