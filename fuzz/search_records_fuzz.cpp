// Search records and request URLs: any JSON read as a type-ahead reply or a result page, and any
// stored template filled with any typed term, subscriber number and store id. Records follow
// their list one for one; outside texts never add a separator to the URL they are put in.
#include "fuzz/FuzzSupport.h"

#include "catalogue/InStoreSearchProduct.h"
#include "catalogue/InStoreSearchURL.h"
#include "services/InStoreGlobals.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

// Reads the expected list straight from the JSON and holds the parser to it, index by index. The
// lookups may run through missing keys or values of another kind; such a reply counts as having no
// list.
void checkSuggestions(const fnd::Value& reply) {
    auto suggestions = InStoreSearchProduct::parseSearchResponseWithDict(reply);
    const fnd::Value values = reply["contents"][0]["autoSuggest"][0]["dimensionSearchGroups"][0]["dimensionSearchValues"];
    // A value without properties still counts: three values must give three suggestions, or the
    // index comparison below would pair the wrong ones. Anything but an array must give none.
    fuzz::require(suggestions.size() == (values.isArray() ? values.count() : 0), "one suggestion per value");
    for (std::size_t i = 0; i < suggestions.size(); ++i) {
        const fnd::Value properties = values[i]["properties"];
        fuzz::require(suggestions[i]->product_repositoryId == properties["product.repositoryId"] &&
                          suggestions[i]->sku_displayName == properties["sku.displayName"],
                      "a suggestion holds its own properties");
        fuzz::require(!suggestions[i]->icon, "suggestions come without a picture");
    }
}

void checkResults(const fnd::Value& reply) {
    auto results = InStoreSearchDetailProduct::parseSearchResponseWithDict(reply);
    const fnd::Value records = reply["contents"][0]["records"];
    fuzz::require(results.size() == (records.isArray() ? records.count() : 0), "one result per record");
    for (std::size_t i = 0; i < results.size(); ++i) {
        const fnd::Value attributes = records[i]["attributes"];
        // Each attribute is looked up as a list, unlike the plain properties of a suggestion,
        // hence the [0].
        fuzz::require(results[i]->product_repositoryId == attributes["product.repositoryId"][0] &&
                          results[i]->thumbnailImageUrl == attributes["thumbnailImageUrl"][0],
                      "a result holds the first value of each attribute");
    }
}

// Counts only raw separators, so an escaped one such as %26 adds nothing: "?q=a&n=1" counts 4 and
// "?q=a%26b" counts 2.
std::size_t separators(const std::string& url) {
    return std::count_if(url.begin(), url.end(), [](char c) { return c == '&' || c == '=' || c == '?' || c == '#'; });
}

// Both URLs with the given outside texts.
std::pair<std::string, std::string> fill(const std::string& term, const std::string& mdn, const std::string& storeId,
                                         int offset) {
    // The number and store id go in through these globals, not as arguments; every call sets both,
    // so neither is left over from an earlier fill.
    gInStoreMdn = mdn;
    gInStoreStoreId = storeId;
    return {search::typeAheadURL(term, "1797000000000"), search::resultPageURL(term, "1797000000000", offset, "rating", 1)};
}

void checkTemplates(fuzz::Input& in) {
    const std::string typeAhead(in.line());
    const std::string results(in.line());
    const std::string term(in.line());
    const std::string mdn(in.line());
    const std::string storeId(in.rest());
    // Varies with the input without using up any of it: a type-ahead template of 12 bytes gives
    // 120. Both fills get the same offset, so it cannot make their separator counts differ.
    const int offset = static_cast<int>(typeAhead.size() * 10);
    // User defaults hold only UTF-8 texts; a refused configuration would leave the last one.
    if (!fnd::text::isValidUtf8(typeAhead) || !fnd::text::isValidUtf8(results)) return;
    fnd::UserDefaults::standard().setObject(
        "inStoreConfigResponse",
        fnd::Value::dictionary({{"links", fnd::Value::dictionary({{"searchtypeaheadios", typeAhead},
                                                                  {"searchaccessoriesios", results}})}}));

    const auto [typeAheadURL, resultURL] = fill(term, mdn, storeId, offset);
    // The templates may hold separators of their own, so a fill with empty texts gives the count
    // to expect. A term "a&b=c" put in unescaped would show up as two more than this.
    const auto [plainTypeAhead, plainResult] = fill("", "", "", offset);
    // Only this direction is checked; a template that decodes may still give an empty URL. When
    // both fills are empty, the separator comparison below holds as 0 == 0.
    if (!fnd::url::removingPercentEncoding(typeAhead)) fuzz::require(typeAheadURL.empty(), "a template that does not decode gives no URL");
    if (!fnd::url::removingPercentEncoding(results)) fuzz::require(resultURL.empty(), "a template that does not decode gives no URL");
    fuzz::require(separators(typeAheadURL) == separators(plainTypeAhead) &&
                      separators(resultURL) == separators(plainResult),
                  "typed and visit texts stay inside their query values");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    switch (in.choice(3)) {
        case 0: checkSuggestions(fnd::json::parse(in.rest())); break;
        case 1: checkResults(fnd::json::parse(in.rest())); break;
        default: checkTemplates(in); break;
    }
    return 0;
}
