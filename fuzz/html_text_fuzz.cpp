// Product texts as HTML read as plain text: any markup, entities and bytes. The text is valid
// UTF-8, ends in no line break, and the same text written as preformatted markup (its "<", "&"
// and every character but printable ASCII as references, its line breaks as <br>) reads back as
// itself.
#include "fuzz/FuzzSupport.h"

#include "platform/ui/HTMLText.h"
#include "platform/foundation/Text.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

// Every character but printable ASCII as a numeric reference: the parser reads some characters
// (C1 controls among them) differently when they stand in the markup as they are.
std::string asPreformattedMarkup(std::string_view text) {
    std::string html = "<pre>";
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        char32_t code = length == 1 ? byte : byte & (0x3F >> (length - 1));
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
            code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += length;
        if (code == '\n') html += "<br>";
        else if (code >= 0x20 && code < 0x7F && code != '<' && code != '&') html += static_cast<char>(code);
        else html += "&#" + std::to_string(static_cast<unsigned long>(code)) + ";";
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
