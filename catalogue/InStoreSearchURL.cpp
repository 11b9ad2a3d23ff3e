/*
 * Fills the stored URL templates for type-ahead and result-page searches. Both functions fetch and
 * decode a template, replace the caller's own values first, and leave the visit's values and the
 * typed term to fillVisitAndTerm.
 */
#include "catalogue/InStoreSearchURL.h"

#include "services/InStoreGlobals.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"

#include <optional>

namespace search {
namespace {

std::optional<std::string> decodedTemplate(const char* key) {
    fnd::Value link = fnd::UserDefaults::standard().objectForKey("inStoreConfigResponse")["links"][key];
    if (!link.isString()) return std::nullopt;
    // Decoding has to come before filling: done afterwards, it would undo the escaping of the
    // term, and an escaped "&" would again split the query.
    return fnd::url::removingPercentEncoding(link.str());
}

// The visit's own values and the term are outside text: each stays one query value.
std::string fillVisitAndTerm(std::string url, const std::string& term) {
    url = fnd::text::replaceAll(url, "$MDN$", fnd::url::escapeQueryValue(gInStoreMdn));
    url = fnd::text::replaceAll(url, "$STOREID$", fnd::url::escapeQueryValue(gInStoreStoreId));
    return fnd::text::replaceAll(url, "$SEARCHTERM$", fnd::url::escapeQueryValue(term));
}

}  // namespace

std::string typeAheadURL(const std::string& term, const std::string& timeStamp) {
    std::optional<std::string> url = decodedTemplate("searchtypeaheadios");
    if (!url) return {};
    // The time stamp goes in before the term, so a typed "$TIMESTAMP$" is not replaced.
    return fillVisitAndTerm(fnd::text::replaceAll(*url, "$TIMESTAMP$", timeStamp), term);
}

std::string resultPageURL(const std::string& term, const std::string& timeStamp, int recordPerPage,
                          const std::string& sortBy, int sortKey) {
    std::optional<std::string> url = decodedTemplate("searchaccessoriesios");
    if (!url) return {};
    std::string filled = fnd::text::replaceAll(*url, "$TIMESTAMP$", timeStamp);
    filled = fnd::text::replaceAll(filled, "$RECORDPERPAGE$", fnd::format("%i", recordPerPage));
    filled = fillVisitAndTerm(std::move(filled), term);
    // Sorting by a field "Price" with key 1 appends "&Ns=Price|1"; the leading "&" relies on the
    // template already having a query.
    if (!sortBy.empty()) filled += fnd::format("&Ns=%@|%i", sortBy, sortKey);
    return filled;
}

}  // namespace search
