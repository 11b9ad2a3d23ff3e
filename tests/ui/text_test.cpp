/*
 * Checks how text is measured, wrapped and cut, and how labels and buttons size themselves around
 * it. The first test pins widths and line heights as literal numbers. The size checks on labels
 * and buttons take their expected values from lineWidth and lineHeight instead, so they tie the
 * controls to the text functions and not to one font size. The attributed text test also covers
 * how ranges are cut and counted.
 */
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace ui;

class TextTest : public testsupport::AppTest {};

// The font engine loads only the install step's font files, with hinting off: these numbers are
// the same on every machine set up by it, and faces the family lacks fall on the nearest weight.
TEST_F(TextTest, SingleLineWidthsAreExact) {
    struct Case {
        const char* text;
        FontRef font;
        double width;
    };
    const Case cases[] = {
        {"Hello", Font::systemFontOfSize(17), 38.7421875},
        {"Hello", Font::boldSystemFontOfSize(17), 41.564453125},
        {"Hello", Font::fontWithName("OrvaneSorel-Bold", 12), 29.337890625},   // bold by its name
        {"Hello", Font::fontWithName("OrvaneSorel-Medium", 12), 27.345703125},  // no medium face: regular
        {"$19.99", Font::systemFontOfSize(12), 36.703125},
        {"Welcome to Orvane", Font::systemFontOfSize(16), 141.09375},
        {"", Font::systemFontOfSize(16), 0},
        {"\xE6\x97\xA5\xE6\x9C\xAC", Font::systemFontOfSize(10), 15.783203125},   // no face has them: boxes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The font is dereferenced unchecked, so every row must name a font that resolves; an
        // empty name gives null, as the end of this test shows.
        EXPECT_DOUBLE_EQ(lineWidth(c.text, *c.font), c.width);
    }
    // Widths scale with the size, to the engine's rounding of each glyph's advance.
    EXPECT_NEAR(lineWidth("Hello", *Font::systemFontOfSize(34)), 2 * 38.7421875, 0.01);
    // Regular and bold share one line height at size 16. It is fractional, which is why the sizing
    // tests below round it up, here to 18.
    EXPECT_DOUBLE_EQ(Font::systemFontOfSize(16)->lineHeight(), 17.875);
    EXPECT_DOUBLE_EQ(Font::fontWithName("OrvaneSorel-Bold", 16)->lineHeight(), 17.875);
    // A fractional size is kept as given and not rounded to a whole point.
    EXPECT_DOUBLE_EQ(Font::systemFontOfSize(14)->fontWithSize(16.40625)->pointSize, 16.40625);
    EXPECT_EQ(Font::fontWithName("", 12), nullptr);
}

TEST_F(TextTest, WrappingInAWidth) {
    auto font = Font::systemFontOfSize(16);
    // Measured, not written out, so that "just wide enough for two words" follows the font.
    const double oneTwo = lineWidth("one two", *font);
    struct Case {
        const char* name;
        std::string text;
        double width;
        LineBreakMode mode;
        // Zero sets no limit on the lines.
        int maxLines;
        std::vector<std::string> lines;
    };
    // The first case offers exactly the width of its text, so a line that fills its width must
    // still fit. The space at a wrap belongs to neither line, while the one before an ellipsis
    // stays, as after "three".
    const Case cases[] = {
        {"fits", "one two", oneTwo, LineBreakMode::WordWrap, 0, {"one two"}},
        {"breaks at spaces", "one two three", oneTwo + 1, LineBreakMode::WordWrap, 0, {"one two", "three"}},
        {"a long word breaks by character", "abcdefghij", 40, LineBreakMode::WordWrap, 0, {"abc", "defg", "hij"}},
        {"line breaks always break", "a\nb", 100, LineBreakMode::WordWrap, 0, {"a", "b"}},
        {"character wrap", "one two", 40, LineBreakMode::CharWrap, 0, {"one", "two"}},
        {"cut to the lines allowed", "one two three", 60, LineBreakMode::TruncateTail, 1, {"one t\xE2\x80\xA6"}},
        {"the last kept line shows the ellipsis", "one two three four", oneTwo + 1, LineBreakMode::TruncateTail, 2,
         {"one two", "three \xE2\x80\xA6"}},
        {"a single line is clipped, not wrapped", "one two three", 60, LineBreakMode::Clip, 1, {"one two three"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = wrapText(c.text, *font, c.width, c.mode, c.maxLines);
        EXPECT_EQ(lines, c.lines);
        // Clip hands back the whole text as one line, wider than the 60 offered, so the bound
        // holds for the other modes only.
        if (c.mode != LineBreakMode::Clip)
            for (const auto& l : lines) EXPECT_LE(lineWidth(l, *font), c.width + 1e-9) << l;
    }
    // The height of 0 is no limit, since two lines come back. The width returned is that of the
    // text, oneTwo, and not the oneTwo + 1 offered.
    Rect r = boundingRectWithSize("one two three", Size{oneTwo + 1, 0}, *font);
    EXPECT_EQ(r, (Rect{0, 0, oneTwo, 2 * font->lineHeight()}));   // "one two" is the wider line
    // Empty text measures as nothing at all, not as one line of zero width.
    EXPECT_EQ(boundingRectWithSize("", Size{60, 0}, *font), Rect{});
}

TEST_F(TextTest, LabelsSizeToTheirText) {
    auto font = Font::systemFontOfSize(16);
    const double width = lineWidth("one two three", *font), oneTwo = lineWidth("one two", *font);
    auto label = std::make_shared<Label>(Rect{10, 20, 0, 0});
    label->setFont(font);
    label->setText("one two three");
    // A new label holds a single line, so its zero width does not wrap the text. The origin stays
    // at (10, 20) and only the size changes.
    label->sizeToFit();                                   // measures rounded up
    EXPECT_EQ(label->frame(), (Rect{10, 20, std::ceil(width), std::ceil(font->lineHeight())}));

    // With no limit on the lines, the present frame width becomes the wrapping width, so the frame
    // has to be set before sizeToFit.
    label->setNumberOfLines(0);
    label->setFrame(Rect{0, 0, oneTwo + 1, 0});
    label->sizeToFit();                                   // wraps in its width
    EXPECT_EQ(label->frame(), (Rect{0, 0, std::ceil(oneTwo), std::ceil(2 * font->lineHeight())}));
    EXPECT_EQ(label->displayedLines(), (std::vector<std::string>{"one two", "three"}));

    // Shrinking to fit a single line draws a smaller size; the font stays.
    auto fitted = std::make_shared<Label>(Rect{0, 0, width / 2, 20});
    fitted->setFont(font);
    fitted->setText("one two three");
    fitted->adjustsFontSizeToFitWidth = true;
    fitted->minimumScaleFactor = 0.25;
    // Half the width needs half the size, 16 * 0.5 = 8. The floor is 16 * 0.25 = 4, so the fit
    // decides.
    EXPECT_DOUBLE_EQ(fitted->displayedPointSize(), 8);
    fitted->minimumScaleFactor = 0.75;
    // Now the floor is 16 * 0.75 = 12, above the 8 that would fit, so the floor decides.
    EXPECT_DOUBLE_EQ(fitted->displayedPointSize(), 12);
    EXPECT_DOUBLE_EQ(fitted->font()->pointSize, 16);
}

TEST_F(TextTest, AttributedTextKeepsStrikeThroughOverItsRange) {
    auto price = AttributedString::make("$19.99", fnd::Value::dictionary({{kFontAttributeName, fnd::Value(Font::systemFontOfSize(12))}}));
    price->addAttribute(kStrikethroughStyleAttributeName, kUnderlineStyleSingle, TextRange{0, price->length()});
    // A range is a start and a length. This one runs far past the 6 units of the text and is cut
    // at its end: index 5 gets the colour, index 0 does not.
    price->addAttribute(kForegroundColorAttributeName, fnd::Value(Color::colorWithWhite(0.651, 1)), TextRange{1, 100});
    EXPECT_EQ(price->length(), 6u);
    EXPECT_EQ(price->attributeAtIndex(kStrikethroughStyleAttributeName, 0).intValue(), 1);
    EXPECT_EQ(price->attributeAtIndex(kStrikethroughStyleAttributeName, 5).intValue(), 1);
    EXPECT_FALSE(price->attributeAtIndex(kForegroundColorAttributeName, 0));
    EXPECT_TRUE(price->attributeAtIndex(kForegroundColorAttributeName, 5));
    EXPECT_TRUE(fontOfAttributes(price->attributesAtIndex(3)));

    auto label = std::make_shared<Label>();
    label->setAttributedText(price);
    EXPECT_EQ(label->text(), "$19.99");
    label->sizeToFit();
    const auto price12 = Font::systemFontOfSize(12);     // the font at index 0, rounded up
    EXPECT_EQ(label->frame().size, (Size{std::ceil(lineWidth("$19.99", *price12)), std::ceil(price12->lineHeight())}));
    // Setting plain text drops the attributed text, so the label never holds two that disagree.
    label->setText("$5");
    EXPECT_EQ(label->attributedText(), nullptr);

    // Ranges count UTF-16 units, as the platform's do.
    AttributedString accented("caf\xC3\xA9 \xF0\x9F\x98\x80");
    // The five characters up to the space take one unit each and the emoji takes a surrogate pair:
    // 5 + 2 = 7, where the UTF-8 string has 10 bytes.
    EXPECT_EQ(accented.length(), 7u);
    // Units 5 and 6 are the two halves of the pair; a range over one of them would split the
    // character.
    accented.replaceCharactersInRange(TextRange{5, 2}, "!");
    EXPECT_EQ(accented.string(), "caf\xC3\xA9 !");
}

TEST_F(TextTest, ButtonsSizeToTitleAndInsets) {
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setTitle("OK");
    button->contentEdgeInsets = EdgeInsets{2, 5, 2, 5};
    button->sizeToFit();
    const auto title = Font::buttonFont();
    // Insets count on both sides: 5 + 5 in width and 2 + 2 in height, on top of the title's
    // rounded size.
    EXPECT_EQ(button->frame().size,
              (Size{std::ceil(lineWidth("OK", *title)) + 10, std::ceil(title->lineHeight()) + 4}));
    auto system = Button::buttonWithType(ButtonType::System);
    system->setTitle("OK");
    system->sizeToFit();
    // Only the height is raised to the minimum; the width stays that of the title.
    EXPECT_EQ(system->frame().size, (Size{std::ceil(lineWidth("OK", *title)), 30})) << "system buttons are at least 30 high";
}

}  // namespace
