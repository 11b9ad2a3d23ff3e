/*
 * Shows how many devices a product works with and lists them with picture and name. devices()
 * feeds the header, the item count and the cells, so cardJson has to be set before the view loads:
 * the header is written once, in viewDidLoad. Pictures are requested cell by cell from the shared
 * web service.
 */
#include "catalogue/InStoreProductCompatibleDeviceDetailController.h"

#include "catalogue/EscapedLink.h"
#include "services/WebServiceManager.h"

#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Text.h"

fnd::Value InStoreProductCompatibleDeviceDetailController::devices() const {
    return cardJson["content"][0]["compatibledevices"];
}

void InStoreProductCompatibleDeviceDetailController::viewDidLoad() {
    InStoreProductSubPage::viewDidLoad();
    if (!numberOfCompatibleProduct) return;
    const fnd::Value list = devices();
    // A list that is missing or not an array is reported as 0 devices.
    numberOfCompatibleProduct->setText(list.isArray()
                                           ? fnd::format("This product is compatible with %lu devices", list.count())
                                           : fnd::format("This product is compatible with %d devices", 0));
}

long InStoreProductCompatibleDeviceDetailController::numberOfSectionsInCollectionView(ui::CollectionView&) { return 1; }

long InStoreProductCompatibleDeviceDetailController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long) {
    return static_cast<long>(devices().count());
}

std::string InStoreProductCompatibleDeviceDetailController::pictureURL(const fnd::Value& device) {
    // The image service's lossless variant in place of the compressed one.
    return fnd::text::replaceAll(escapedLink(device["imageurl"].stringValue()), "ScaleJPG90", "ScaleJPG0");
}

ui::CollectionViewCellRef InStoreProductCompatibleDeviceDetailController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    auto dequeued = collectionView.dequeueReusableCellWithReuseIdentifier(
        InStoreProductCompatibleDeviceCell::kReuseIdentifier, indexPath);
    auto cell = std::dynamic_pointer_cast<InStoreProductCompatibleDeviceCell>(dequeued);
    // A cell of another class goes back unfilled, as it has none of the members used below.
    if (!cell) return dequeued;
    const fnd::Value device = devices()[indexPath.item()];
    // A reused cell still holds the previous device's picture, which would stand beside the new
    // name until the download ends.
    if (cell->backgroundImage) cell->backgroundImage->setImage(nullptr);

    const std::string url = pictureURL(device);
    const std::string caption = fnd::format("  %@", plainText(device["name"]));
    const fnd::Value sku = device["sku"], currentSku = InStoreProductSubPage::currentSku()["sku"];
    // Both values must be strings, so a device without a SKU never matches a product without one.
    const bool isCurrent = sku.isString() && currentSku.isString() && sku.str() == currentSku.str();
    if (cell->titleButton) {
        // The null image takes the mark off a cell that last showed the current SKU.
        cell->titleButton->setImage(isCurrent ? ui::Image::named("Product-Icon-32-Compatible.png") : nullptr);
        cell->titleButton->setTitle(caption);
        cell->titleButton->setAttributedTitle(ui::AttributedString::make(caption));
    }
    cell->setTintColor(isCurrent ? ui::Color::colorWithRed(0.29, 0.604, 0.302, 1)
                                 : ui::Color::colorWithRed(0.2, 0.2, 0.2, 1));

    if (cell->backgroundImage) {
        // The view gets its URL before the download is requested, so it already knows which
        // picture it is for when the answer comes.
        cell->backgroundImage->setCurrentImageUrl(url);
        WebServiceManager::sharedWebServiceManager().downloadImageWithURLString(url);
    }
    return cell;
}
