// A backend reply that lists products: its status fields and one Product per listed product.
// Main thread only.
#pragma once

#include "services/Product.h"

#include "platform/foundation/Value.h"

#include <memory>

class Response : public fnd::Object {
public:
    // A new record from a reply's "response" dictionary. Entries of "products" that are not
    // dictionaries are skipped; anything but an array there gives no products.
    static std::shared_ptr<Response> parseSearchResponseWithDict(const fnd::Value& dict);

    fnd::Value cmd;
    fnd::Value mdn;
    fnd::Value sessionid;
    fnd::Value statuscode;
    // A mutable array of Product objects, in reply order; empty when there are none.
    fnd::Value products = fnd::Value::array();
};
using ResponseRef = std::shared_ptr<Response>;
