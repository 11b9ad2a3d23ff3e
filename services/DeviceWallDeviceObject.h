// The device wall's two records: one device of a device-list page, and one request to add a device
// to the compare tray or take it out (the object of "DW_ADDED_DEVICE").
//
// Plain records, created empty and filled field by field; every field is absent until set. Values
// are kept as the reply gave them (a price may be a number or a text). Records travel in Value
// arrays and notifications, and lists compare them by identity. Main thread only.
#pragma once

#include "platform/foundation/Value.h"

#include <memory>

namespace ui {
class Image;
}

class DeviceWallDeviceObject : public fnd::Object {
public:
    fnd::Value deviceName;             // display name; may hold markup and entities
    fnd::Value deviceRating;           // 0 to 5; readers take its numeric value
    fnd::Value imageUrl;
    fnd::Value devicePrices;           // the tile's price rows ({"price", "label"}), in reply order
    fnd::Value deviceProductId;        // compare-tray key and product-lookup code (type 333)
    fnd::Value devicePricesFull;
    fnd::Value devicePricesContract;
    fnd::Value devicePricesTabo;       // the monthly payment-plan price
    fnd::Value filters;                // filter entries ({"filterby", "subitems"})

    // Each stores its argument unchanged in the field of the same name.
    void setDeviceName(fnd::Value v) { deviceName = std::move(v); }
    void setDeviceRating(fnd::Value v) { deviceRating = std::move(v); }
    void setImageUrl(fnd::Value v) { imageUrl = std::move(v); }
    void setDevicePrices(fnd::Value v) { devicePrices = std::move(v); }
    void setDeviceProductId(fnd::Value v) { deviceProductId = std::move(v); }
    void setDevicePricesFull(fnd::Value v) { devicePricesFull = std::move(v); }
    void setDevicePricesContract(fnd::Value v) { devicePricesContract = std::move(v); }
    void setDevicePricesTabo(fnd::Value v) { devicePricesTabo = std::move(v); }
    void setFilters(fnd::Value v) { filters = std::move(v); }
};
using DeviceWallDeviceObjectRef = std::shared_ptr<DeviceWallDeviceObject>;

class DeviceWallCompareDeviceObject : public fnd::Object {
public:
    // The picture for the compare slot; none while the tile is still loading it.
    std::shared_ptr<ui::Image> image;
    // The tray matches its entries by it.
    fnd::Value productId;
    // True: add the device to the compare list; false: remove the entry with this product id.
    bool addDeviceToCompare = false;
};
using DeviceWallCompareDeviceObjectRef = std::shared_ptr<DeviceWallCompareDeviceObject>;
