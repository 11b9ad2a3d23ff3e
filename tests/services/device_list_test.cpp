// The device-list parser's two reply shapes.
#include "services/DeviceWallDeviceObject.h"
#include "services/Utils.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"

#include "tests/support/TestEnvironment.h"
#include "tests/support/ValuePrinter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using DeviceListTest = testsupport::AppTest;

// An absent value is how this helper recognises text that did not parse. The check prints the
// text, so a slip in a test's JSON shows up as itself and not as a puzzling empty device list. It
// does not stop the test: the absent value is still returned.
fnd::Value json(const std::string& text) {
    fnd::Value v = fnd::json::parse(text);
    EXPECT_FALSE(v.isAbsent()) << text;
    return v;
}

// The expected reply shape is not an argument, because the parser picks it from the stored
// "inStoreConfigResponse". A test that wants the "contents"/"records" shape must therefore call
// useSearchEngineShape() before this.
std::vector<DeviceWallDeviceObjectRef> parse(const std::string& responseJson) {
    fnd::Value list = Utils::parseDeviceArrayAttributes(json(responseJson));
    EXPECT_TRUE(list.isArray());
    std::vector<DeviceWallDeviceObjectRef> devices;
    for (const fnd::Value& v : list.elements()) devices.push_back(v.objectAs<DeviceWallDeviceObject>());
    return devices;
}

// The setting stays in the user defaults until it is overwritten or removed, so a test that goes
// back to the backend shape has to remove the key itself.
void useSearchEngineShape() {
    fnd::UserDefaults::standard().setObject(
        "inStoreConfigResponse", json(R"({"devicewalltabs": {"url": "https://search.example/devices", "nrpp": 12}})"));
}

TEST_F(DeviceListTest, TheBackendShapeKeepsEveryValueAsSent) {
    // Prices come both as numbers and as text so that the checks can tell a value passed through
    // from a converted one: 649.99 must arrive as a number, "199.99" as text.
    auto devices = parse(R"({"devices": [
        {"model": "Nova <b>X</b>", "rating": 4.5, "imageurl": "https://img.example/x.png",
         "contracts": [{"price": 199.99, "label": "2 yr"}, {"price": "0", "label": "full"}],
         "productid": "prod1234", "fullRetailPrice": {"price": 649.99}, "twoYearPrice": {"price": "199.99"},
         "taboRemainingMonth": {"price": "27.08"}, "filters": [{"filterby": "brand", "subitems": ["Nova"]}]},
        {"model": "Bare"}
    ]})");
    ASSERT_EQ(devices.size(), 2u);
    const auto& d = *devices[0];
    // Markup in the name is neither stripped nor escaped by the parser.
    EXPECT_EQ(d.deviceName, fnd::Value("Nova <b>X</b>"));
    EXPECT_TRUE(d.deviceRating.isDouble());   // a number stays a number
    EXPECT_EQ(d.deviceRating, fnd::Value(4.5));
    EXPECT_EQ(d.imageUrl, fnd::Value("https://img.example/x.png"));
    // The "contracts" rows are kept whole, as an array of dictionaries, while the three single
    // prices below are lifted out of their {"price": ...} wrapper.
    EXPECT_EQ(d.devicePrices.count(), 2u);
    EXPECT_EQ(d.devicePrices[1]["label"], fnd::Value("full"));
    EXPECT_EQ(d.deviceProductId, fnd::Value("prod1234"));
    EXPECT_EQ(d.devicePricesFull, fnd::Value(649.99));
    EXPECT_EQ(d.devicePricesContract, fnd::Value("199.99"));
    EXPECT_EQ(d.devicePricesTabo, fnd::Value("27.08"));
    EXPECT_EQ(d.filters[0]["subitems"][0], fnd::Value("Nova"));

    const auto& bare = *devices[1];
    EXPECT_EQ(bare.deviceName, fnd::Value("Bare"));
    // A missing key must give an absent field, not empty text or zero. Pointers let one loop check
    // the eight fields without copying them.
    for (const fnd::Value* field : {&bare.deviceRating, &bare.imageUrl, &bare.devicePrices, &bare.deviceProductId,
                                    &bare.devicePricesFull, &bare.devicePricesContract, &bare.devicePricesTabo,
                                    &bare.filters})
        EXPECT_TRUE(field->isAbsent()) << field->description();
}

TEST_F(DeviceListTest, TheSearchEngineShapeTakesFirstElementsAndFormatsTheRating) {
    useSearchEngineShape();
    // Here each attribute is an array and its first element counts, so "ignored" must not show up
    // anywhere. The records sit one level down, inside an element of "contents".
    auto devices = parse(R"({"contents": [{"records": [
        {"attributes": {"product.displayName": ["Nova X", "ignored"], "rating": ["4.5"],
                        "thumbnailImageUrl": ["https://img.example/n.png"], "sku.PrdFullRtlStartsAtPrice": ["649.99"],
                        "sku.PrdTwoYearFinalDiscountPrice": [199.99], "product.repositoryId": ["prod1"]}},
        {"attributes": {"product.displayName": [], "product.repositoryId": ["prod2"]}},
        {"attributes": {"rating": [3]}}
    ]}]})");
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0]->deviceName, fnd::Value("Nova X"));
    // The rating is read as a number and written back as text with six decimals: "4.5" becomes
    // "4.500000", and the number 3 in the last record becomes "3.000000".
    EXPECT_EQ(devices[0]->deviceRating, fnd::Value("4.500000"));
    EXPECT_EQ(devices[0]->imageUrl, fnd::Value("https://img.example/n.png"));
    EXPECT_EQ(devices[0]->devicePricesFull, fnd::Value("649.99"));
    // Only the rating is reformatted. This price was sent as a number and stays one, next to a
    // full price that stays text.
    EXPECT_EQ(devices[0]->devicePricesContract, fnd::Value(199.99));
    EXPECT_EQ(devices[0]->deviceProductId, fnd::Value("prod1"));
    // This shape has no price rows, payment-plan price or filters.
    EXPECT_TRUE(devices[0]->devicePrices.isAbsent());
    EXPECT_TRUE(devices[0]->devicePricesTabo.isAbsent());
    EXPECT_TRUE(devices[0]->filters.isAbsent());

    EXPECT_TRUE(devices[1]->deviceName.isAbsent());   // an empty attribute array
    // A record without a rating reads as zero and is formatted like the others, so unlike the name
    // this field is not absent.
    EXPECT_EQ(devices[1]->deviceRating, fnd::Value("0.000000"));
    EXPECT_EQ(devices[2]->deviceRating, fnd::Value("3.000000"));
}

TEST_F(DeviceListTest, RepliesOfTheWrongShapeGiveNoDevicesAndNeverCrash) {
    // The expected count follows from which list elements are dictionaries. Of "text", 7, null, []
    // and {"model": "kept"} one survives. A record whose "attributes" is text still counts as one
    // device, since the record itself is a dictionary.
    struct Case {
        bool searchEngine;
        const char* response;
        std::size_t devices;
    } cases[] = {
        {false, R"({})", 0},
        {false, R"({"devices": []})", 0},
        {false, R"({"devices": {"model": "not a list"}})", 0},
        {false, R"({"devices": "text"})", 0},
        {false, R"({"devices": ["text", 7, null, [], {"model": "kept"}]})", 1},
        {false, R"({"contents": [{"records": [{"attributes": {}}]}]})", 0},   // the other shape
        {true, R"({"contents": []})", 0},
        {true, R"({"contents": {"records": []}})", 0},
        {true, R"({"contents": ["text"]})", 0},
        {true, R"({"contents": [{"records": "text"}]})", 0},
        {true, R"({"contents": [{"records": [7, "x", {"attributes": "text"}]}]})", 1},
        {true, R"({"devices": [{"model": "backend"}]})", 0},   // the configuration decides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.response);
        // Both branches set the state explicitly, because the defaults carry over from the row
        // before.
        if (c.searchEngine) useSearchEngineShape();
        else fnd::UserDefaults::standard().removeObjectForKey("inStoreConfigResponse");
        // parse() also expects an array, so a rejected reply has to give an empty list and not an
        // absent value.
        EXPECT_EQ(parse(c.response).size(), c.devices);
    }
    // Wrong kinds inside a device leave its fields unset.
    fnd::UserDefaults::standard().removeObjectForKey("inStoreConfigResponse");
    // "649" is plain text where a dictionary with a "price" is expected, so there is nothing to
    // lift out and the price stays unset. The device itself is still listed.
    auto odd = parse(R"({"devices": [{"contracts": "none", "filters": {"a": 1}, "fullRetailPrice": "649"}]})");
    ASSERT_EQ(odd.size(), 1u);
    EXPECT_TRUE(odd[0]->devicePrices.isAbsent());
    EXPECT_TRUE(odd[0]->filters.isAbsent());
    EXPECT_TRUE(odd[0]->devicePricesFull.isAbsent());
}

}  // namespace
