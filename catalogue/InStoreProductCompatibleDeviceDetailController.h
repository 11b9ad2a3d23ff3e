// The list of the devices a product works with: a count header, one cell per device with its
// picture and name (the product's own current SKU marked), under the product page's bar with the
// cart button and the add-to-cart buttons. Pushed by the compatible-devices card with its card
// dictionary; scene "inStoreProductCompatibleDeviceDetailController" of the product pages'
// storyboards. Main thread only.
#pragma once

#include "catalogue/InStoreProductSubPage.h"
#include "services/InStoreWebImageView.h"

#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Label.h"

#include "platform/foundation/Value.h"

#include <memory>
#include <string>

class InStoreProductCompatibleDeviceCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "cell";
    using ui::CollectionViewCell::CollectionViewCell;

    InStoreWebImageViewRef backgroundImage;
    ui::LabelRef title;
    ui::ButtonRef titleButton;
};
using InStoreProductCompatibleDeviceCellRef = std::shared_ptr<InStoreProductCompatibleDeviceCell>;

class InStoreProductCompatibleDeviceDetailController : public InStoreProductSubPage,
                                                       public ui::CollectionViewDataSource,
                                                       public ui::CollectionViewDelegate {
public:
    // Shows the device count.
    void viewDidLoad() override;

    long numberOfSectionsInCollectionView(ui::CollectionView& collectionView) override;
    long collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    ui::CollectionViewCellRef collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;

    // A device picture's URL as it is requested.
    static std::string pictureURL(const fnd::Value& device);

    std::weak_ptr<ui::CollectionView> compatibleDevicesCollectionView;
    // The compatible-devices card's dictionary.
    fnd::Value cardJson;
    ui::LabelRef numberOfCompatibleProduct;

private:
    // "content"[0]."compatibledevices": the devices in display order.
    fnd::Value devices() const;
};
using InStoreProductCompatibleDeviceDetailControllerRef =
    std::shared_ptr<InStoreProductCompatibleDeviceDetailController>;
