#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using namespace ui;

class TextTest : public testsupport::AppTest {};

// The metric model is fixed: these numbers are the same on every machine and every run.
TEST_F(TextTest, SingleLineWidthsAreExact) {
    struct Case {
        const char* text;
        FontRef font;
        double width;
    };
    const Case cases[] = {
        {"Hello", Font::systemFontOfSize(17), 36.125},                     // H e l l o = 34/16 em
        {"Hello", Font::boldSystemFontOfSize(17), 38.3828125},             // bold is 17/16 as wide
        {"Hello", Font::fontWithName("OrvaneSorel-Bold", 12), 27.09375},   // bold by its name
        {"Hello", Font::fontWithName("OrvaneSorel-Medium", 12), 25.5},
        {"$19.99", Font::systemFontOfSize(12), 36},                        // $ 1 9 . 9 9 = 48/16 em
        {"Welcome to Orvane", Font::systemFontOfSize(16), 130},
        {"", Font::systemFontOfSize(16), 0},
        {"\xE6\x97\xA5\xE6\x9C\xAC", Font::systemFontOfSize(10), 20},      // two East Asian characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(lineWidth(c.text, *c.font), c.width);
    }
    EXPECT_DOUBLE_EQ(Font::systemFontOfSize(16)->lineHeight(), 19);
    EXPECT_DOUBLE_EQ(Font::systemFontOfSize(14)->fontWithSize(16.40625)->pointSize, 16.40625);
    EXPECT_EQ(Font::fontWithName("", 12), nullptr);
}

TEST_F(TextTest, WrappingInAWidth) {
    auto font = Font::systemFontOfSize(16);   // 8 points for a lower-case letter, 4 for a space
    struct Case {
        const char* name;
        std::string text;
        double width;
        LineBreakMode mode;
        int maxLines;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"fits", "one two", 100, LineBreakMode::WordWrap, 0, {"one two"}},
        {"breaks at spaces", "one two three", 60, LineBreakMode::WordWrap, 0, {"one two", "three"}},
        {"a long word breaks by character", "abcdefghij", 40, LineBreakMode::WordWrap, 0, {"abcde", "fghij"}},
        {"line breaks always break", "a\nb", 100, LineBreakMode::WordWrap, 0, {"a", "b"}},
        {"character wrap", "one two", 40, LineBreakMode::CharWrap, 0, {"one t", "wo"}},
        {"cut to the lines allowed", "one two three", 60, LineBreakMode::TruncateTail, 1, {"one tw..."}},
        {"the last kept line shows ...", "one two three four", 60, LineBreakMode::TruncateTail, 2, {"one two", "three..."}},
        {"a single line is clipped, not wrapped", "one two three", 60, LineBreakMode::Clip, 1, {"one two three"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wrapText(c.text, *font, c.width, c.mode, c.maxLines), c.lines);
    }
    Rect r = boundingRectWithSize("one two three", Size{60, 0}, *font);
    EXPECT_EQ(r, (Rect{0, 0, 54, 38}));   // "one two" is 54 wide; two lines of 19
    EXPECT_EQ(boundingRectWithSize("", Size{60, 0}, *font), Rect{});
}

TEST_F(TextTest, LabelsSizeToTheirText) {
    auto label = std::make_shared<Label>(Rect{10, 20, 0, 0});
    label->setFont(Font::systemFontOfSize(16));
    label->setText("one two three");
    label->sizeToFit();
    EXPECT_EQ(label->frame(), (Rect{10, 20, 92, 19}));

    label->setNumberOfLines(0);
    label->setFrame(Rect{0, 0, 60, 0});
    label->sizeToFit();                                   // wraps in its width
    EXPECT_EQ(label->frame(), (Rect{0, 0, 54, 38}));
    EXPECT_EQ(label->displayedLines(), (std::vector<std::string>{"one two", "three"}));

    // Shrinking to fit a single line draws a smaller size; the font stays.
    auto fitted = std::make_shared<Label>(Rect{0, 0, 46, 20});
    fitted->setFont(Font::systemFontOfSize(16));
    fitted->setText("one two three");                     // 92 wide at 16 points
    fitted->adjustsFontSizeToFitWidth = true;
    fitted->minimumScaleFactor = 0.25;
    EXPECT_DOUBLE_EQ(fitted->displayedPointSize(), 8);
    fitted->minimumScaleFactor = 0.75;
    EXPECT_DOUBLE_EQ(fitted->displayedPointSize(), 12);
    EXPECT_DOUBLE_EQ(fitted->font()->pointSize, 16);
}

TEST_F(TextTest, AttributedTextKeepsStrikeThroughOverItsRange) {
    auto price = AttributedString::make("$19.99", fnd::Value::dictionary({{kFontAttributeName, fnd::Value(Font::systemFontOfSize(12))}}));
    price->addAttribute(kStrikethroughStyleAttributeName, kUnderlineStyleSingle, TextRange{0, price->length()});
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
    EXPECT_EQ(label->frame().size, (Size{36, 15}));      // 36 by 14.25, rounded up
    label->setText("$5");
    EXPECT_EQ(label->attributedText(), nullptr);

    // Ranges count UTF-16 units, as the platform's do.
    AttributedString accented("caf\xC3\xA9 \xF0\x9F\x98\x80");
    EXPECT_EQ(accented.length(), 7u);
    accented.replaceCharactersInRange(TextRange{5, 2}, "!");
    EXPECT_EQ(accented.string(), "caf\xC3\xA9 !");
}

TEST_F(TextTest, ButtonsSizeToTitleAndInsets) {
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setTitle("OK");                               // 18.75 wide at 15 points, 17.8125 high
    button->contentEdgeInsets = EdgeInsets{2, 5, 2, 5};
    button->sizeToFit();
    EXPECT_EQ(button->frame().size, (Size{29, 22}));
    auto system = Button::buttonWithType(ButtonType::System);
    system->setTitle("OK");
    system->sizeToFit();
    EXPECT_EQ(system->frame().size, (Size{19, 30})) << "system buttons are at least 30 high";
}

}  // namespace
