// Product texts as HTML read as plain text: any markup, entities and bytes. The text is valid
// UTF-8, ends in no line break, and the same text written as preformatted markup (its "<", "&"
// and control characters as references, its line breaks as <br>) reads back as itself.
#include "fuzz/FuzzSupport.h"

#include "platform/ui/HTMLText.h"
#include "platform/foundation/Text.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

std::string asPreformattedMarkup(std::string_view text) {
    std::string html = "<pre>";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') html += "<br>";
        else if (c == '<') html += "&lt;";
        else if (c == '&') html += "&amp;";
        else if (byte < 0x20 || byte == 0x7F) html += "&#" + std::to_string(byte) + ";";
        else html += c;
    }
    return html + "</pre>";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view html(reinterpret_cast<const char*>(data), size);
    const std::string text = ui::plainTextFromHTML(html);
    fuzz::require(fnd::text::isValidUtf8(text), "the text is valid UTF-8");
    fuzz::require(text.empty() || text.back() != '\n', "the text ends in no line break");
    if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 2 > ui::kMaxTags) return 0;
    fuzz::require(ui::plainTextFromHTML(asPreformattedMarkup(text)) == text, "the text written as markup reads back");
    return 0;
}
