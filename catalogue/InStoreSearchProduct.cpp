/*
 * Reads the search service's two replies into lists of records, in reply order. Both parsers
 * follow a fixed path to an array, make one record for each element and copy the values over
 * without converting them, so readers of a record must expect absent values and other kinds.
 */
#include "catalogue/InStoreSearchProduct.h"

std::vector<InStoreSearchProductRef> InStoreSearchProduct::parseSearchResponseWithDict(const fnd::Value& dict) {
    std::vector<InStoreSearchProductRef> suggestions;
    // Reading a missing level or an element of something that is no array gives absent, and an
    // absent value has no elements, so a broken path simply ends with no suggestions.
    fnd::Value values = dict["contents"][0]["autoSuggest"][0]["dimensionSearchGroups"][0]["dimensionSearchValues"];
    for (const fnd::Value& value : values.elements()) {
        // An element without "properties" still becomes a record, with its fields absent, so list
        // positions keep matching the reply.
        fnd::Value properties = value["properties"];
        auto suggestion = std::make_shared<InStoreSearchProduct>();
        suggestion->DateAvailable = properties["DateAvailable"];
        suggestion->sku_seoDisplayName = properties["sku.seoDisplayName"];
        suggestion->content_type = properties["content.type"];
        suggestion->product_repositoryId = properties["product.repositoryId"];
        suggestion->Price = properties["Price"];
        suggestion->sku_imageName = properties["sku.imageName"];
        suggestion->sku_displayName = properties["sku.displayName"];
        // The pointer is moved, since the local one is not used again.
        suggestions.push_back(std::move(suggestion));
    }
    return suggestions;
}

std::vector<InStoreSearchDetailProductRef> InStoreSearchDetailProduct::parseSearchResponseWithDict(
    const fnd::Value& dict) {
    std::vector<InStoreSearchDetailProductRef> results;
    fnd::Value records = dict["contents"][0]["records"];
    for (const fnd::Value& record : records.elements()) {
        fnd::Value attributes = record["attributes"];
        auto result = std::make_shared<InStoreSearchDetailProduct>();
        // Each attribute comes as a list, of which the first entry is kept; a missing or empty
        // list leaves the field absent.
        result->sku_PrdFullRtlStartsAtPrice = attributes["sku.PrdFullRtlStartsAtPrice"][0];
        result->sku_displayName = attributes["sku.displayName"][0];
        result->sku_imageName = attributes["sku.imageName"][0];
        result->thumbnailImageUrl = attributes["thumbnailImageUrl"][0];
        result->product_repositoryId = attributes["product.repositoryId"][0];
        results.push_back(std::move(result));
    }
    return results;
}
