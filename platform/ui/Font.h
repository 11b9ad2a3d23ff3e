// Fonts and text measurement.
//
// Text is measured by the font engine that draws it (platform/render/text), from the font files the
// install step puts on every machine, so layouts are the same everywhere and what is laid out is
// what is drawn. Every font name maps by its weight and style words onto one family. Values are
// not rounded; callers that size views round up, as the platform does.
#pragma once

#include "platform/ui/Geometry.h"

#include "platform/render/text/TextLayout.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };
enum class TextAlignment { Left, Center, Right, Justified, Natural };

class Font;
using FontRef = std::shared_ptr<Font>;

class Font : public fnd::Object {
public:
    Font(std::string name, double pointSize) : fontName(std::move(name)), pointSize(pointSize) {}

    // Any non-empty name gives a font (the application's own faces are not checked); an empty
    // name or a size of 0 or less gives none.
    static FontRef fontWithName(const std::string& name, double size);
    static FontRef systemFontOfSize(double size);
    static FontRef boldSystemFontOfSize(double size);
    static FontRef italicSystemFontOfSize(double size);
    // The font of labels, fields and buttons that set none.
    static FontRef defaultFont() { return systemFontOfSize(17); }
    static FontRef buttonFont() { return systemFontOfSize(15); }

    // The same face at another size.
    FontRef fontWithSize(double size) const;
    bool isBold() const;
    // The height of one line of the face.
    double lineHeight() const;
    bool isEqual(const Font& other) const { return fontName == other.fontName && pointSize == other.pointSize; }
    std::string description() const override;   // "<name> 14pt"

    const std::string fontName;
    const double pointSize;
};

// Width of one line of text (line breaks are not interpreted).
double lineWidth(std::string_view text, const Font& font);
// Size of the text unwrapped: the widest of its lines by the number of lines ("\n" breaks).
Size sizeWithFont(std::string_view text, const Font& font);
// The lines the text breaks into within `width` (word wrap breaks long words by character;
// "\n" always breaks). `maxLines` 0 means no limit; the last kept line is then cut with an ellipsis
// when the mode truncates.
std::vector<std::string> wrapText(std::string_view text, const Font& font, double width,
                                  LineBreakMode mode = LineBreakMode::WordWrap, int maxLines = 0);
// Bounding rectangle of the text wrapped within the size's width (origin zero): the widest line by
// the number of lines times the line height. An empty text is zero by zero.
Rect boundingRectWithSize(std::string_view text, Size size, const Font& font,
                          LineBreakMode mode = LineBreakMode::WordWrap, int maxLines = 0);
// The font engine's style for the font, mode, number of lines, width and alignment.
text::TextStyle textStyle(const Font& font, LineBreakMode mode, int maxLines, double width,
                          TextAlignment alignment = TextAlignment::Left);

}  // namespace ui
