// URLs: parsing, resolving against a base, percent escaping and decoding, form decoding, and the
// loading layer's own parser and redirect resolution. Whatever parses is a URL again when written
// out, and escaping then decoding gives the text back.
#include "fuzz/FuzzSupport.h"

#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"
#include "platform/net/UrlParts.h"

#include <string>
#include <string_view>

namespace {

using fnd::Url;
namespace url = fnd::url;

// The resolved text names the same address as the Url it came from.
void requireReparses(const Url& u) {
    auto again = Url::parse(u.absoluteString());
    fuzz::require(again.has_value(), "a URL's own text is a URL");
    // The path is compared in its percent-encoded form, so a change in escaping that decodes to
    // the same path still counts as a difference. The accessors called after it have their results
    // dropped: they only have to survive every URL that parses.
    fuzz::require(again->scheme() == u.scheme() && again->host() == u.host() && again->port() == u.port() &&
                      again->percentEncodedPath() == u.percentEncodedPath() && again->query() == u.query() &&
                      again->fragment() == u.fragment() && again->user() == u.user(),
                  "a URL's own text gives the same components");
    (void)u.path();
    (void)u.pathComponents();
    (void)u.lastPathComponent();
    (void)u.origin();
    (void)u.isLoopbackHost();
}

// The first two calls get raw bytes of any kind and drop their results, so they test only that
// such input is survived.
void checkEscaping(std::string_view text) {
    (void)url::removingPercentEncoding(text);
    (void)url::addingPercentEscapes(text, url::Encoding::ASCII);
    // Round trips are demanded of valid UTF-8 only; other bytes stop here.
    if (!fnd::text::isValidUtf8(text)) return;
    // Whatever a set leaves unescaped, a literal "%" must not pass through as it is: "%41" written
    // unchanged would decode to "A" instead of "%41".
    for (const auto& set : {url::CharacterSet::queryAllowed(), url::CharacterSet::pathAllowed(),
                            url::CharacterSet::hostAllowed(), url::CharacterSet::userAllowed(),
                            url::CharacterSet::alphanumeric()}) {
        fuzz::require(url::removingPercentEncoding(url::addingPercentEncoding(text, set)) == std::string(text),
                      "decoding undoes escaping");
    }
    fuzz::require(url::removingPercentEncoding(url::escapeQueryValue(text)) == std::string(text),
                  "decoding undoes query escaping");
    auto escaped = url::addingPercentEscapes(text);
    // No result at all for valid UTF-8 also fails; testing for it first keeps the dereference from
    // touching an empty one.
    fuzz::require(escaped && url::removingPercentEncoding(*escaped) == std::string(text),
                  "decoding undoes the whole-URL escaping");
}

// The comparison starts from the decoded fields, not from the text, because different texts can
// mean the same form: a space may be written as "+" or as "%20".
void checkForm(std::string_view text) {
    auto fields = url::formDecode(text);
    for (const auto& [key, value] : fields)
        if (!fnd::text::isValidUtf8(key) || !fnd::text::isValidUtf8(value)) return;
    fuzz::require(url::formDecode(url::formEncode(fields)) == fields, "a decoded form encodes to itself");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    return 0;
}

// The first line serves as the base URL, as the text to escape and as the address a redirect
// starts from; the rest is the reference, the form body and the redirect target.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    std::string_view first = in.line();
    std::string_view second = in.rest();

    auto base = Url::parse(first);
    if (base) requireReparses(*base);
    // A base without a scheme has passed the reparse check but is not used for resolving.
    if (base && !base->scheme().empty()) {
        if (auto resolved = Url::resolve(second, *base)) {
            requireReparses(*resolved);
            fuzz::require(resolved->baseURL() != nullptr, "a resolved URL keeps its base");
        }
    }
    checkEscaping(first);
    checkForm(second);

    // The loading layer's parser gets the same line, but its verdict is not compared with that of
    // Url. An empty redirect result is accepted, and a non-empty one only has to be parsed without
    // trouble.
    net::UrlParts parts = net::UrlParts::parse(std::string(first));
    if (parts.valid) {
        (void)parts.origin();
        (void)parts.isLoopbackHost();
        std::string location = net::resolveUrl(std::string(first), std::string(second));
        if (!location.empty()) (void)net::UrlParts::parse(location);
    }
    return 0;
}
