/*
 * Holds a label's text and style and turns them into a text layout for drawing and measuring. The
 * setters here keep the plain and attributed text in step and ask for a redraw. Drawing uses a
 * point size that may be shrunk to the current width, while size requests use the full font size;
 * both go through the same layout builder.
 */
#include "platform/ui/Label.h"

#include <cmath>
#include <limits>

namespace ui {

Label::Label() : Label(Rect{}) {}

Label::Label(const Rect& frame) : View(frame), font_(Font::defaultFont()), textColor_(Color::blackColor()) {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

void Label::setText(const std::string& text) {
    text_ = text;
    attributedText_ = nullptr;
    setNeedsDisplay();
}

void Label::setAttributedText(AttributedStringRef text) {
    attributedText_ = std::move(text);
    // The plain text always mirrors the attributed characters, as measuring and layout read text_.
    // Null attributed text leaves the label empty.
    text_ = attributedText_ ? attributedText_->string() : std::string();
    setNeedsDisplay();
}

void Label::setFont(FontRef font) {
    font_ = font ? std::move(font) : Font::defaultFont();
    setNeedsDisplay();
}

void Label::setTextColor(ColorRef color) {
    textColor_ = color ? std::move(color) : Color::blackColor();
    setNeedsDisplay();
}

FontRef Label::effectiveFont() const {
    if (attributedText_)
        if (auto f = fontOfAttributes(attributedText_->attributesAtIndex(0))) return f;
    return font_;
}

double Label::displayedPointSize() const {
    FontRef font = effectiveFont();
    double size = font->pointSize;
    if (!adjustsFontSizeToFitWidth || numberOfLines_ != 1 || bounds().width() <= 0) return size;
    double width = lineWidth(text_, *font);
    if (width <= bounds().width()) return size;
    // A scale factor above zero takes precedence over minimumFontSize. A 17 point text 200 wide in
    // a label 100 wide would shrink to 8.5, but a factor of 0.6 stops it at 10.2.
    double minimum = minimumScaleFactor > 0 ? size * minimumScaleFactor : minimumFontSize;
    return std::max(minimum, size * bounds().width() / width);
}

text::TextLayout Label::layoutIn(double width, double pointSize) const {
    text::TextStyle style = textStyle(*effectiveFont(), lineBreakMode_, numberOfLines_, width, alignment_);
    // Replaces the font's own size in the style, which is how shrinking reaches the layout.
    style.pointSize = pointSize;
    return text::TextLayout(text_, style, attributedText_ ? attributedText_->textRuns() : std::vector<text::TextRun>{});
}

text::TextLayout Label::textLayout(double width) const { return layoutIn(width, displayedPointSize()); }

std::vector<std::string> Label::displayedLines() const {
    if (text_.empty()) return {""};
    return textLayout(bounds().width()).lines();
}

Size Label::sizeThatFits(Size size) const {
    if (text_.empty()) return {0, 0};
    // Width 0 lets the layout run unbounded. A one-line label ignores the offered width, and so
    // does one offered zero or less. The offered height plays no part.
    const double width = numberOfLines_ == 1 || !(size.width > 0) ? 0 : size.width;
    const text::Extent e = layoutIn(width, effectiveFont()->pointSize).size();
    // Rounded up so that a fraction of a point is not cut off: 40.2 becomes 41.
    return {std::ceil(e.width), std::ceil(e.height)};
}

Size Label::intrinsicContentSize() const {
    double width = preferredMaxLayoutWidth > 0 ? preferredMaxLayoutWidth : 0;
    return sizeThatFits(Size{width, 0});
}

}  // namespace ui
