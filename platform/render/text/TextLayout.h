// Text laid out by the font engine: the one measure of text that labels, fields, buttons and cells
// are sized by and that the painter draws, so what is laid out is what is drawn. Sizes are in
// points; a layout drawn at 2x or 3x breaks its lines at the same places.
//
// Any thread; calls are serialised on the font library's lock.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _PangoLayout PangoLayout;

namespace text {

enum class Wrap { Word, Char, Clip, TruncateHead, TruncateTail, TruncateMiddle };
enum class Align { Left, Center, Right, Justified };

struct Extent {
    double width = 0, height = 0;
    bool operator==(const Extent&) const = default;
};

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};

// Attributes over a range of the text's bytes (clipped to the text; ranges may overlap, later ones
// win).
struct TextRun {
    std::size_t begin = 0, end = 0;
    std::string fontName;    // empty: the style's font
    double pointSize = 0;    // 0: the style's size
    std::optional<Rgba> color, background;
    bool strikethrough = false, underline = false;
    double kern = 0;         // extra points after each character
};

struct TextStyle {
    std::string fontName;
    double pointSize = 17;
    Wrap wrap = Wrap::Word;
    Align align = Align::Left;
    // 0: as many lines as the text needs. One line is never wrapped: it is clipped, or cut with an
    // ellipsis when the mode truncates.
    int maxLines = 0;
    // The width lines break within; 0, negative or not a number: unbounded.
    double width = 0;
};

class TextLayout {
public:
    TextLayout(std::string_view text, const TextStyle& style, const std::vector<TextRun>& runs = {});
    ~TextLayout();
    TextLayout(TextLayout&& other) noexcept;
    TextLayout& operator=(TextLayout&& other) noexcept;
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // The widest kept line by the height of the kept lines (zero by zero for an empty text).
    Extent size() const { return size_; }
    int lineCount() const { return lines_; }
    // The kept lines' text as drawn, with the ellipsis where a truncating mode cut it.
    std::vector<std::string> lines() const;
    // Whether the layout's own width positions its lines (a bounded width); otherwise the drawer
    // places the one unbounded line by the alignment.
    bool hasWidth() const { return bounded_; }
    // The layout to draw; drawing it needs the font library's lock.
    PangoLayout* pango() const { return layout_; }

private:
    PangoLayout* layout_ = nullptr;
    Extent size_;
    int lines_ = 0;
    bool bounded_ = false;
};

// Width of one line of text in the font (line breaks are not interpreted).
double lineWidth(std::string_view text, const std::string& fontName, double pointSize);
// The height of one line of the font.
double lineHeight(const std::string& fontName, double pointSize);

}  // namespace text
