// The device-list parser: a getDWItems reply into device records, in either of its two shapes.
#include "services/Utils.h"

#include "services/DeviceWallDeviceObject.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/UserDefaults.h"

namespace {

using Setter = void (DeviceWallDeviceObject::*)(fnd::Value);

// A container where one is expected, else absent: a reply of the wrong shape reads as empty.
fnd::Value arrayOrAbsent(const fnd::Value& v) { return v.isArray() ? v : fnd::Value(); }

// The search-engine shape: "contents"[0]["records"], each record's "attributes" mapping names to
// arrays whose first element is the value.
void parseRecords(const fnd::Value& response, const fnd::Value& devices) {
    struct Attribute {
        const char* name;
        Setter setter;
    };
    static constexpr Attribute kAttributes[] = {
        {"product.displayName", &DeviceWallDeviceObject::setDeviceName},
        {"thumbnailImageUrl", &DeviceWallDeviceObject::setImageUrl},
        {"sku.PrdFullRtlStartsAtPrice", &DeviceWallDeviceObject::setDevicePricesFull},
        {"sku.PrdTwoYearFinalDiscountPrice", &DeviceWallDeviceObject::setDevicePricesContract},
        {"product.repositoryId", &DeviceWallDeviceObject::setDeviceProductId},
    };
    fnd::Value records = arrayOrAbsent(arrayOrAbsent(response["contents"])[0]["records"]);
    for (const fnd::Value& record : records.elements()) {
        if (!record.isDictionary()) continue;
        fnd::Value attributes = record["attributes"];
        auto device = std::make_shared<DeviceWallDeviceObject>();
        for (const Attribute& a : kAttributes) {
            fnd::Value first = arrayOrAbsent(attributes[a.name])[0];
            if (first) ((*device).*a.setter)(first);
        }
        // Always set: a record without a rating reads as 0.
        device->setDeviceRating(fnd::format("%f", arrayOrAbsent(attributes["rating"])[0].floatValue()));
        devices.append(device);
    }
}

// The backend's own shape: "devices", an array of device dictionaries.
void parseDevices(const fnd::Value& response, const fnd::Value& devices) {
    struct Key {
        const char* key;
        const char* price;   // the value is the "price" of the key's dictionary
        Setter setter;
        bool isList;         // only an array is taken
    };
    static constexpr Key kKeys[] = {
        {"model", nullptr, &DeviceWallDeviceObject::setDeviceName, false},
        {"rating", nullptr, &DeviceWallDeviceObject::setDeviceRating, false},
        {"imageurl", nullptr, &DeviceWallDeviceObject::setImageUrl, false},
        {"contracts", nullptr, &DeviceWallDeviceObject::setDevicePrices, true},
        {"productid", nullptr, &DeviceWallDeviceObject::setDeviceProductId, false},
        {"fullRetailPrice", "price", &DeviceWallDeviceObject::setDevicePricesFull, false},
        {"twoYearPrice", "price", &DeviceWallDeviceObject::setDevicePricesContract, false},
        {"taboRemainingMonth", "price", &DeviceWallDeviceObject::setDevicePricesTabo, false},
        {"filters", nullptr, &DeviceWallDeviceObject::setFilters, true},
    };
    for (const fnd::Value& entry : arrayOrAbsent(response["devices"]).elements()) {
        if (!entry.isDictionary()) continue;
        auto device = std::make_shared<DeviceWallDeviceObject>();
        for (const Key& k : kKeys) {
            fnd::Value v = entry[k.key];
            if (k.price) v = v[k.price];
            if (k.isList) v = arrayOrAbsent(v);
            if (v) ((*device).*k.setter)(v);
        }
        devices.append(device);
    }
}

}  // namespace

fnd::Value Utils::parseDeviceArrayAttributes(const fnd::Value& response) {
    fnd::Value devices = fnd::Value::array();
    // The stored configuration alone decides the shape, whatever the reply looks like.
    fnd::Value alternativeUrl =
        fnd::UserDefaults::standard().objectForKey("inStoreConfigResponse")["devicewalltabs"]["url"];
    if (alternativeUrl)
        parseRecords(response, devices);
    else
        parseDevices(response, devices);
    return devices;
}
