// Labels: text (plain or attributed) in a font, measured by the font engine that draws it. A label
// takes no touches unless told to.
#pragma once

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class Label : public View {
public:
    Label();
    explicit Label(const Rect& frame);

    const std::string& text() const { return text_; }
    // Plain text replaces any attributed text.
    virtual void setText(const std::string& text);
    AttributedStringRef attributedText() const { return attributedText_; }
    // Attributed text also sets the plain text to its characters.
    virtual void setAttributedText(AttributedStringRef text);
    FontRef font() const { return font_; }
    // None restores the default font.
    virtual void setFont(FontRef font);
    ColorRef textColor() const { return textColor_; }
    virtual void setTextColor(ColorRef color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; setNeedsDisplay(); }
    // 0 means as many lines as the text needs.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int n) { numberOfLines_ = n; setNeedsDisplay(); }
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode m) { lineBreakMode_ = m; setNeedsDisplay(); }
    bool adjustsFontSizeToFitWidth = false;
    double minimumScaleFactor = 0;
    double minimumFontSize = 0;
    bool isEnabled = true;
    bool isHighlighted = false;
    ColorRef highlightedTextColor;
    ColorRef shadowColor;
    Size shadowOffset{0, -1};
    double preferredMaxLayoutWidth = 0;

    // The font the text is drawn in: the label's, or for attributed text the font at index 0.
    FontRef effectiveFont() const;
    // The point size drawn: smaller than the font's when the label shrinks single-line text to
    // fit its width (down to the minimum scale factor or font size).
    double displayedPointSize() const;
    // The lines as drawn in the current width.
    std::vector<std::string> displayedLines() const;
    // The text laid out as it is drawn within `width` (0: unbounded), in the displayed size, with
    // the attributed text's fonts, colours and lines: the one layout it is drawn and sized by.
    text::TextLayout textLayout(double width) const;

    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    std::string outlineText() const override { return "\"" + text_ + "\""; }

protected:
    void boundsSizeDidChange(Size) override { setNeedsDisplay(); }

private:
    text::TextLayout layoutIn(double width, double pointSize) const;

    std::string text_;
    AttributedStringRef attributedText_;
    FontRef font_;
    ColorRef textColor_;
    TextAlignment alignment_ = TextAlignment::Natural;
    int numberOfLines_ = 1;
    LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
};
using LabelRef = std::shared_ptr<Label>;

}  // namespace ui
