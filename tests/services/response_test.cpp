// The product-list reply's records.
#include "services/Product.h"
#include "services/Response.h"

#include "platform/foundation/Json.h"

#include "tests/support/TestEnvironment.h"
#include "tests/support/ValuePrinter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ResponseTest = testsupport::AppTest;

// Reports text that does not parse, but still returns the absent value, as the check is not a
// fatal one.
fnd::Value json(const std::string& text) {
    fnd::Value v = fnd::json::parse(text);
    EXPECT_FALSE(v.isAbsent()) << text;
    return v;
}

TEST_F(ResponseTest, AProductListReplyBecomesResponseAndProductRecords) {
    // The second product leaves out nearly everything, and the third entry is no dictionary.
    auto response = Response::parseSearchResponseWithDict(json(R"({
        "cmd": "getProducts", "mdn": "5550142210", "sessionid": "s1", "statuscode": "200",
        "products": [
            {"instock_quantity": "3", "hbqtdiscount": "1.00", "totalcost": "10.00", "itemid": "i1",
             "discountedcost": "9.00", "sku": "SKU1", "discount": "1.00", "itemname": "Case",
             "itemurl": ["https://img.example/1.png", "https://img.example/2.png"],
             "description": "A sturdy case", "rating": 4, "originalcost": "11.00"},
            {"sku": "SKU2", "itemurl": []},
            "not a product"
        ]})"));
    EXPECT_EQ(response->cmd, fnd::Value("getProducts"));
    EXPECT_EQ(response->mdn, fnd::Value("5550142210"));
    EXPECT_EQ(response->sessionid, fnd::Value("s1"));
    EXPECT_EQ(response->statuscode, fnd::Value("200"));
    // Three entries were sent, and the text entry is dropped, leaving two. The check is fatal
    // because the lines below index into the array.
    ASSERT_EQ(response->products.count(), 2u);

    auto first = response->products[0].objectAs<Product>();
    // Each element wraps a Product object. A wrong kind would leave no record to read, so the test
    // stops here first.
    ASSERT_TRUE(first);
    EXPECT_EQ(first->instock_quantity, fnd::Value("3"));
    EXPECT_EQ(first->hbqtdiscount, fnd::Value("1.00"));
    EXPECT_EQ(first->totalcost, fnd::Value("10.00"));
    EXPECT_EQ(first->itemid, fnd::Value("i1"));
    EXPECT_EQ(first->discountedcost, fnd::Value("9.00"));
    EXPECT_EQ(first->sku, fnd::Value("SKU1"));
    EXPECT_EQ(first->discount, fnd::Value("1.00"));
    EXPECT_EQ(first->itemname, fnd::Value("Case"));
    // Of the two URLs sent, the first is kept, as a plain text value and not as an array.
    EXPECT_EQ(first->itemurl, fnd::Value("https://img.example/1.png"));
    // Values keep the kind they came in: the rating stays a number, while the costs stay text.
    EXPECT_EQ(first->rating, fnd::Value(4));
    EXPECT_EQ(first->originalcost, fnd::Value("11.00"));
    // The record describes itself with the product's text.
    EXPECT_EQ(fnd::Value(first).description(), "A sturdy case");

    auto second = response->products[1].objectAs<Product>();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->sku, fnd::Value("SKU2"));
    // An empty array has no first element, so the result is the same as for a missing key.
    EXPECT_TRUE(second->itemurl.isAbsent());
    EXPECT_TRUE(second->itemname.isAbsent());
    // Without a "description" the record still describes itself, with empty text.
    EXPECT_EQ(second->description(), "");

    // The last reply is valid JSON, a text at the top level, so it passes json() and reaches the
    // parser.
    for (const char* reply : {R"({"cmd": "x"})", R"({"products": "none"})", R"("not a dictionary")"}) {
        SCOPED_TRACE(reply);
        auto empty = Response::parseSearchResponseWithDict(json(reply));
        // Each of these replies gives a record whose product list is an empty array, so a caller
        // can loop over it without checking for absence.
        EXPECT_TRUE(empty->products.isArray());
        EXPECT_EQ(empty->products.count(), 0u);
    }
}

}  // namespace
