// The search service's two request URLs, filled from the templates that come with the store
// configuration ("inStoreConfigResponse" "links" in the standard user defaults).
//
// A template is percent-decoded, then its placeholders are replaced, every occurrence of each; a
// placeholder it lacks is not filled. The typed term goes in last and escaped as a query value, so
// whatever a person types stays inside its parameter ("&", "=", "?" add nothing; "$MDN$" stays
// text); the request layer then escapes only what a URL cannot carry, so the term is escaped once
// in all. A template that is missing or does not decode gives the empty text, which no request
// can be sent to (the search then fails). Main thread only.
#pragma once

#include <string>

namespace search {

// "searchtypeaheadios": "$SEARCHTERM$", "$TIMESTAMP$", "$MDN$", "$STOREID$".
std::string typeAheadURL(const std::string& term, const std::string& timeStamp);

// "searchaccessoriesios": the placeholders above and "$RECORDPERPAGE$" (the page's offset); with
// a sort field, "&Ns=<field>|<direction>" is appended.
std::string resultPageURL(const std::string& term, const std::string& timeStamp, int recordPerPage,
                          const std::string& sortBy, int sortKey);

}  // namespace search
