/*
 * Builds a Response from a reply dictionary: the status values are taken first, then each usable
 * product entry becomes a Product, mostly through a table pairing reply keys with members.
 */
#include "services/Response.h"

namespace {

// The member pointer lets one loop fill every listed field, so a plainly copied key needs only a
// table row.
struct Field {
    const char* key;
    fnd::Value Product::*member;
};

// Copied as the reply gives them.
constexpr Field kFields[] = {
    {"instock_quantity", &Product::instock_quantity}, {"hbqtdiscount", &Product::hbqtdiscount},
    {"totalcost", &Product::totalcost},               {"itemid", &Product::itemid},
    {"discountedcost", &Product::discountedcost},     {"sku", &Product::sku},
    {"discount", &Product::discount},                 {"itemname", &Product::itemname},
    {"rating", &Product::rating},                     {"originalcost", &Product::originalcost},
};

ProductRef productFrom(const fnd::Value& entry) {
    auto product = std::make_shared<Product>();
    for (const Field& f : kFields) (*product).*f.member = entry[f.key];
    fnd::Value urls = entry["itemurl"];
    // An "itemurl" of ["a", "b"] gives "a"; a bare text or an empty array leaves the field absent.
    if (urls.isArray() && urls.count() > 0) product->itemurl = urls[0];
    product->setDescription(entry["description"]);
    return product;
}

}  // namespace

std::shared_ptr<Response> Response::parseSearchResponseWithDict(const fnd::Value& dict) {
    auto response = std::make_shared<Response>();
    response->cmd = dict["cmd"];
    response->mdn = dict["mdn"];
    response->sessionid = dict["sessionid"];
    response->statuscode = dict["statuscode"];
    fnd::Value entries = dict["products"];
    // The status fields are already set, so a reply without a product list still reports its
    // outcome.
    if (!entries.isArray()) return response;
    response->products.reserve(entries.count());
    for (const fnd::Value& entry : entries.elements())
        if (entry.isDictionary()) response->products.append(productFrom(entry));
    return response;
}
