/*
 * Gives out fonts and measures or breaks text through the text engine. The system-font makers and
 * fontWithSize go through fontWithName, so one check decides which names and sizes are refused.
 * Measuring and wrapping build a TextLayout from the style textStyle makes, so a size and a list
 * of lines for the same inputs come from the same breaks. Single-line width and line height are
 * asked of the engine directly.
 */
#include "platform/ui/Font.h"

#include "platform/render/text/FontLibrary.h"
#include "platform/render/text/TextLayout.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace ui {

namespace {

const char* const kSystemFont = ".SystemFont-Regular";
const char* const kBoldSystemFont = ".SystemFont-Bold";
const char* const kItalicSystemFont = ".SystemFont-Italic";

text::Wrap wrapOf(LineBreakMode mode) {
    switch (mode) {
    case LineBreakMode::WordWrap: return text::Wrap::Word;
    case LineBreakMode::CharWrap: return text::Wrap::Char;
    case LineBreakMode::Clip: return text::Wrap::Clip;
    case LineBreakMode::TruncateHead: return text::Wrap::TruncateHead;
    case LineBreakMode::TruncateTail: return text::Wrap::TruncateTail;
    case LineBreakMode::TruncateMiddle: return text::Wrap::TruncateMiddle;
    }
    // Reached only by a value outside the enumerators; with no default case, a compiler can warn
    // when a mode is added.
    return text::Wrap::Word;
}

}  // namespace

text::TextStyle textStyle(const Font& font, LineBreakMode mode, int maxLines, double width, TextAlignment alignment) {
    text::TextStyle style;
    style.fontName = font.fontName;
    style.pointSize = font.pointSize;
    style.wrap = wrapOf(mode);
    // Negative limits become 0, which means no limit: -1 gives 0, 3 stays 3.
    style.maxLines = std::max(0, maxLines);
    style.width = width;
    // Natural has no case of its own and ends as Left.
    style.align = alignment == TextAlignment::Center      ? text::Align::Center
                  : alignment == TextAlignment::Right     ? text::Align::Right
                  : alignment == TextAlignment::Justified ? text::Align::Justified
                                                          : text::Align::Left;
    return style;
}

FontRef Font::fontWithName(const std::string& name, double size) {
    // Written as !(size > 0) so that NaN is refused too; size <= 0 would let it through. Callers
    // must be ready for null.
    if (name.empty() || !(size > 0)) return nullptr;
    return std::make_shared<Font>(name, size);
}
FontRef Font::systemFontOfSize(double size) { return fontWithName(kSystemFont, size); }
FontRef Font::boldSystemFontOfSize(double size) { return fontWithName(kBoldSystemFont, size); }
FontRef Font::italicSystemFontOfSize(double size) { return fontWithName(kItalicSystemFont, size); }

FontRef Font::fontWithSize(double size) const { return fontWithName(fontName, size); }

bool Font::isBold() const { return text::faceStyleForName(fontName).weight >= 700; }

double Font::lineHeight() const { return text::lineHeight(fontName, pointSize); }

std::string Font::description() const {
    char buf[64];
    // %g drops trailing zeros: 14.0 gives " 14pt", 12.5 gives " 12.5pt".
    std::snprintf(buf, sizeof buf, " %gpt", pointSize);
    return fontName + buf;
}

double lineWidth(std::string_view s, const Font& font) { return text::lineWidth(s, font.fontName, font.pointSize); }

Size sizeWithFont(std::string_view s, const Font& font) {
    if (s.empty()) return {};
    const text::Extent e = text::TextLayout(s, textStyle(font, LineBreakMode::WordWrap, 0, 0)).size();
    return {e.width, e.height};
}

std::vector<std::string> wrapText(std::string_view s, const Font& font, double width, LineBreakMode mode,
                                  int maxLines) {
    // Empty text is still one line here, though boundingRectWithSize gives it no height.
    if (s.empty()) return {""};
    return text::TextLayout(s, textStyle(font, mode, maxLines, width)).lines();
}

// Only the width of `size` is used; the height does not cut the text, so a caller limits it with
// maxLines.
Rect boundingRectWithSize(std::string_view s, Size size, const Font& font, LineBreakMode mode, int maxLines) {
    if (s.empty()) return {};
    const text::Extent e = text::TextLayout(s, textStyle(font, mode, maxLines, size.width)).size();
    return {0, 0, e.width, e.height};
}

}  // namespace ui
