// The records of the search service's two replies: one type-ahead suggestion and one result of a
// result page.
//
// Plain records, made empty and filled by their parsers; every value is kept as the reply gave it,
// and a key the reply lacks leaves its field absent. Hostile replies (wrong types, missing levels)
// give fewer records, never an error. Main thread only.
#pragma once

#include "platform/ui/Image.h"

#include "platform/foundation/Value.h"

#include <memory>
#include <vector>

class InStoreSearchProduct;
class InStoreSearchDetailProduct;
using InStoreSearchProductRef = std::shared_ptr<InStoreSearchProduct>;
using InStoreSearchDetailProductRef = std::shared_ptr<InStoreSearchDetailProduct>;

class InStoreSearchProduct : public fnd::Object {
public:
    // The suggestions of a type-ahead reply, in reply order: the "dimensionSearchValues" of the
    // first group of the first "autoSuggest" of the first "contents" entry. Empty when any level
    // is missing or empty.
    static std::vector<InStoreSearchProductRef> parseSearchResponseWithDict(const fnd::Value& dict);

    // From the suggestion's "properties", under the keys with a "." where the name has "_".
    fnd::Value DateAvailable;
    fnd::Value sku_seoDisplayName;
    fnd::Value content_type;
    fnd::Value product_repositoryId;   // the product id a chosen suggestion is looked up by
    fnd::Value Price;
    fnd::Value sku_imageName;
    fnd::Value sku_displayName;        // HTML
    ui::ImageRef icon;                 // never filled for suggestions
};

class InStoreSearchDetailProduct : public fnd::Object {
public:
    // The results of a result-page reply, in reply order: the "records" of the first "contents"
    // entry. Empty when either is missing or empty.
    static std::vector<InStoreSearchDetailProductRef> parseSearchResponseWithDict(const fnd::Value& dict);

    // The first text of the record's "attributes" under the key with a "." where the name has "_".
    fnd::Value sku_PrdFullRtlStartsAtPrice;
    fnd::Value sku_displayName;        // HTML
    fnd::Value sku_imageName;
    fnd::Value thumbnailImageUrl;
    fnd::Value product_repositoryId;   // the product id a chosen result is looked up by
    // The downloaded thumbnail, once it has arrived.
    ui::ImageRef icon;
    // No reply key fills it.
    fnd::Value sku_PrdFullRtlFinalDiscountPrice;
};
