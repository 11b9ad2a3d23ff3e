// Device lists: any JSON as a getDWItems reply, read in the shape the stored store configuration
// picks. One record per dictionary entry of that shape's list, each field the reply's own value
// or absent, and the rating of the search-engine shape always a number's text.
#include "fuzz/FuzzSupport.h"

#include "services/DeviceWallDeviceObject.h"
#include "services/Utils.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"

#include <string>

namespace {

// The shape the last input stored, so the defaults file is written only when it changes.
int gStoredShape = -1;

void storeShape(bool searchEngine) {
    if (gStoredShape == static_cast<int>(searchEngine)) return;
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    if (searchEngine)
        defaults.setObject("inStoreConfigResponse",
                           fnd::Value::dictionary({{"devicewalltabs", fnd::Value::dictionary({{"url", "https://search.example.com/d"}})}}));
    else
        defaults.removeObjectForKey("inStoreConfigResponse");
    gStoredShape = searchEngine;
}

std::size_t dictionaries(const fnd::Value& list) {
    std::size_t n = 0;
    if (list.isArray())
        for (const fnd::Value& v : list.elements()) n += v.isDictionary();
    return n;
}

// A field is absent or exactly what the reply held there.
bool keptOrAbsent(const fnd::Value& field, const fnd::Value& sent) { return field.isAbsent() || field == sent; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const bool searchEngine = in.byte() & 1;
    storeShape(searchEngine);
    const fnd::Value reply = fnd::json::parse(in.rest());

    const fnd::Value devices = Utils::parseDeviceArrayAttributes(reply);
    fuzz::require(devices.isArray(), "the parser always gives a list");
    const fnd::Value source = searchEngine ? (reply["contents"].isArray() ? reply["contents"][0]["records"] : fnd::Value())
                                           : reply["devices"];
    fuzz::require(devices.count() == dictionaries(source), "one record per dictionary of the reply's list");

    std::size_t index = 0;
    for (const fnd::Value& element : devices.elements()) {
        auto device = element.objectAs<DeviceWallDeviceObject>();
        fuzz::require(device != nullptr, "every element is a device record");
        while (!source[index].isDictionary()) ++index;
        const fnd::Value entry = source[index++];
        if (searchEngine) {
            const fnd::Value attributes = entry["attributes"];
            fuzz::require(device->deviceRating.isString() && !device->deviceRating.str().empty(),
                          "the rating is always a number's text");
            fuzz::require(keptOrAbsent(device->deviceName, attributes["product.displayName"][0]) &&
                              keptOrAbsent(device->deviceProductId, attributes["product.repositoryId"][0]),
                          "the record holds the first values of its attributes");
            fuzz::require(device->devicePrices.isAbsent() && device->filters.isAbsent(),
                          "this shape has no price rows or filters");
        } else {
            fuzz::require(keptOrAbsent(device->deviceName, entry["model"]) &&
                              keptOrAbsent(device->deviceRating, entry["rating"]) &&
                              keptOrAbsent(device->devicePricesFull, entry["fullRetailPrice"]["price"]),
                          "the record holds the device's own values");
            fuzz::require(device->devicePrices.isAbsent() || device->devicePrices.isArray(), "price rows are a list");
            fuzz::require(device->filters.isAbsent() || device->filters.isArray(), "filters are a list");
        }
        (void)device->deviceName.description();
    }
    return 0;
}
