#include "catalogue/EscapedLink.h"

#include "platform/foundation/Url.h"

#include <cctype>

namespace {

bool isEscape(std::string_view text, std::size_t at) {
    return at + 2 < text.size() && text[at] == '%' && std::isxdigit(static_cast<unsigned char>(text[at + 1])) &&
           std::isxdigit(static_cast<unsigned char>(text[at + 2]));
}

}  // namespace

std::string escapedLink(std::string_view link) {
    // The pieces between valid escapes get the whole-URL escaping; a "%" they hold is a lone one.
    std::string out;
    std::size_t start = 0;
    auto flush = [&](std::size_t end) {
        if (end > start) out += fnd::url::addingPercentEscapes(link.substr(start, end - start)).value_or("");
    };
    for (std::size_t i = 0; i < link.size(); ++i) {
        if (!isEscape(link, i)) continue;
        flush(i);
        out.append(link.substr(i, 3));
        start = i + 3;
        i += 2;
    }
    flush(link.size());
    return out;
}
