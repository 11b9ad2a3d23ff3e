// Attributed text: a text with attribute dictionaries over ranges counted in UTF-16 units, as the
// platform counts them. Attribute names are the platform's; values are Values (fonts and colours
// travel as objects, styles as numbers).
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Object.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

extern const char* const kFontAttributeName;               // "NSFont"
extern const char* const kForegroundColorAttributeName;    // "NSColor"
extern const char* const kBackgroundColorAttributeName;    // "NSBackgroundColor"
extern const char* const kStrikethroughStyleAttributeName; // "NSStrikethrough"
extern const char* const kUnderlineStyleAttributeName;     // "NSUnderline"
extern const char* const kParagraphStyleAttributeName;     // "NSParagraphStyle"
extern const char* const kKernAttributeName;               // "NSKern"
// The older text-attribute keys of bars and bar items.
extern const char* const kTextAttributeFont;               // "UITextAttributeFont"
extern const char* const kTextAttributeTextColor;          // "UITextAttributeTextColor"
extern const char* const kTextAttributeTextShadowColor;    // "UITextAttributeTextShadowColor"
extern const char* const kTextAttributeTextShadowOffset;   // "UITextAttributeTextShadowOffset"
constexpr int kUnderlineStyleSingle = 1;

// The font and colour of a text-attribute dictionary, by either set of keys; none when absent.
FontRef fontOfAttributes(const fnd::Value& attributes);
ColorRef colorOfAttributes(const fnd::Value& attributes);

struct TextRange {
    std::size_t location = 0, length = 0;
};

class AttributedString : public Object {
public:
    AttributedString() = default;
    explicit AttributedString(std::string text, const fnd::Value& attributes = {});
    static std::shared_ptr<AttributedString> make(std::string text, const fnd::Value& attributes = {}) {
        return std::make_shared<AttributedString>(std::move(text), attributes);
    }

    const std::string& string() const { return text_; }
    std::size_t length() const { return units_.size(); }
    // The attributes in effect at a UTF-16 index (an empty dictionary beyond the end).
    fnd::Value attributesAtIndex(std::size_t index) const;
    fnd::Value attributeAtIndex(const std::string& name, std::size_t index) const;

    // Ranges reaching beyond the end are clipped.
    void addAttribute(const std::string& name, const fnd::Value& value, TextRange range);
    void addAttributes(const fnd::Value& attributes, TextRange range);
    void setAttributes(const fnd::Value& attributes, TextRange range);
    void removeAttribute(const std::string& name, TextRange range);
    void appendAttributedString(const AttributedString& other);
    void replaceCharactersInRange(TextRange range, const std::string& text);

    // Measured with its fonts, in the font at index 0 where none is set (the system font at 12
    // points when index 0 has none, as the platform).
    Rect boundingRectWithSize(Size size) const;
    // Its fonts, colours, backgrounds, lines and kerning as runs over the text's bytes, for the font
    // engine.
    std::vector<text::TextRun> textRuns() const;
    bool isEqual(const AttributedString& other) const;
    std::string description() const override { return text_; }

private:
    void rebuild(const std::u16string& units);
    std::string text_;
    std::u16string units_;
    std::vector<fnd::Value> attributes_;   // one dictionary per UTF-16 unit
};
using AttributedStringRef = std::shared_ptr<AttributedString>;

}  // namespace ui
