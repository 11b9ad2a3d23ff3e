// The answer to an HTTP request, as the loading classes hand it over: immutable once made.
#pragma once

#include "platform/net/HeaderFields.h"

#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

class HTTPURLResponse : public fnd::Object {
public:
    // `headerLines` are the raw field lines of the answer, in the order received ("Name: value",
    // without the line end); the status line is not among them.
    HTTPURLResponse(std::string url, long statusCode, std::vector<std::string> headerLines);

    const std::string& URL() const { return url_; }
    long statusCode() const { return status_; }
    // Every field as received, repeated names kept apart.
    const HeaderFields& headerFields() const { return fields_; }
    const std::vector<std::string>& headerLines() const { return lines_; }
    // One value per name, as the platform reports a field: repeated fields (several "Set-Cookie")
    // joined with ", ". Names compare without case.
    std::string valueForHTTPHeaderField(std::string_view name) const { return fields_.joinedValue(name); }
    // Names in the order first received, each with its joined value.
    std::vector<std::pair<std::string, std::string>> allHeaderFields() const;

    // The media type in lower case without parameters ("text/html"), or "".
    const std::string& MIMEType() const { return mime_; }
    // The "charset" parameter of the content type as sent, or "" when there is none.
    const std::string& textEncodingName() const { return charset_; }
    // "Content-Length", or -1 when it is absent or not a number.
    std::int64_t expectedContentLength() const { return expectedLength_; }

    std::string description() const override;

    // The platform's short text for a status code ("not found" for 404).
    static std::string localizedStringForStatusCode(long statusCode);

private:
    std::string url_;
    long status_;
    std::vector<std::string> lines_;
    HeaderFields fields_;
    std::string mime_, charset_;
    std::int64_t expectedLength_ = -1;
};
using HTTPURLResponseRef = std::shared_ptr<const HTTPURLResponse>;

// The body of an answer as text, the way the platform reads it: by the charset its content type
// names; without one, ISO Latin-1 for a text/ type and UTF-8 for any other; an unknown name counts
// as UTF-8. Bytes that do not decode become U+FFFD. The result is UTF-8.
std::string decodeResponseText(const fnd::Bytes& body, const std::string& mimeType,
                               const std::string& charset);
// The same text when every byte decodes; none when one does not, as the platform's own decoder
// then gives no text at all. An empty body is the empty text.
std::optional<std::string> decodeResponseTextExactly(const fnd::Bytes& body, const std::string& mimeType,
                                                     const std::string& charset);

}  // namespace net
