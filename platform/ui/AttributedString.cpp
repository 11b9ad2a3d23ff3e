#include "platform/ui/AttributedString.h"

#include "platform/ui/Color.h"

#include "platform/foundation/Text.h"

#include <algorithm>

namespace ui {

const char* const kFontAttributeName = "NSFont";
const char* const kForegroundColorAttributeName = "NSColor";
const char* const kBackgroundColorAttributeName = "NSBackgroundColor";
const char* const kStrikethroughStyleAttributeName = "NSStrikethrough";
const char* const kUnderlineStyleAttributeName = "NSUnderline";
const char* const kParagraphStyleAttributeName = "NSParagraphStyle";
const char* const kKernAttributeName = "NSKern";
const char* const kTextAttributeFont = "UITextAttributeFont";
const char* const kTextAttributeTextColor = "UITextAttributeTextColor";
const char* const kTextAttributeTextShadowColor = "UITextAttributeTextShadowColor";
const char* const kTextAttributeTextShadowOffset = "UITextAttributeTextShadowOffset";

FontRef fontOfAttributes(const fnd::Value& attributes) {
    if (auto f = attributes[kFontAttributeName].objectAs<Font>()) return f;
    return attributes[kTextAttributeFont].objectAs<Font>();
}

ColorRef colorOfAttributes(const fnd::Value& attributes) {
    if (auto c = attributes[kForegroundColorAttributeName].objectAs<Color>()) return c;
    return attributes[kTextAttributeTextColor].objectAs<Color>();
}

namespace {
fnd::Value copyOf(const fnd::Value& attributes) {
    return attributes.isDictionary() ? attributes.mutableCopy() : fnd::Value::dictionary();
}
}  // namespace

AttributedString::AttributedString(std::string text, const fnd::Value& attributes) : text_(std::move(text)) {
    units_ = fnd::text::toUtf16(text_);
    fnd::Value shared = copyOf(attributes);
    attributes_.assign(units_.size(), shared);
}

void AttributedString::rebuild(const std::u16string& units) {
    units_ = units;
    text_ = fnd::text::fromUtf16(units_);
}

fnd::Value AttributedString::attributesAtIndex(std::size_t index) const {
    if (index >= attributes_.size()) return fnd::Value::dictionary();
    return attributes_[index];
}

fnd::Value AttributedString::attributeAtIndex(const std::string& name, std::size_t index) const {
    return attributesAtIndex(index)[name];
}

void AttributedString::addAttribute(const std::string& name, const fnd::Value& value, TextRange range) {
    addAttributes(fnd::Value::dictionary({{name, value}}), range);
}

void AttributedString::addAttributes(const fnd::Value& attributes, TextRange range) {
    std::size_t end = std::min(attributes_.size(), range.location + range.length);
    // Units that shared one dictionary keep sharing one updated copy.
    std::vector<std::pair<fnd::Value, fnd::Value>> updated;
    for (std::size_t i = range.location; i < end; ++i) {
        auto it = std::find_if(updated.begin(), updated.end(), [&](const auto& p) { return p.first.sameAs(attributes_[i]); });
        if (it == updated.end()) {
            fnd::Value copy = copyOf(attributes_[i]);
            copy.addEntries(attributes);
            updated.emplace_back(attributes_[i], copy);
            attributes_[i] = copy;
        } else {
            attributes_[i] = it->second;
        }
    }
}

void AttributedString::setAttributes(const fnd::Value& attributes, TextRange range) {
    std::size_t end = std::min(attributes_.size(), range.location + range.length);
    fnd::Value shared = copyOf(attributes);
    for (std::size_t i = range.location; i < end; ++i) attributes_[i] = shared;
}

void AttributedString::removeAttribute(const std::string& name, TextRange range) {
    std::size_t end = std::min(attributes_.size(), range.location + range.length);
    for (std::size_t i = range.location; i < end; ++i) {
        fnd::Value copy = copyOf(attributes_[i]);
        copy.remove(name);
        attributes_[i] = copy;
    }
}

void AttributedString::appendAttributedString(const AttributedString& other) {
    std::u16string units = units_ + other.units_;
    attributes_.insert(attributes_.end(), other.attributes_.begin(), other.attributes_.end());
    rebuild(units);
}

void AttributedString::replaceCharactersInRange(TextRange range, const std::string& text) {
    std::size_t start = std::min(range.location, units_.size());
    std::size_t end = std::min(units_.size(), start + range.length);
    std::u16string insert = fnd::text::toUtf16(text);
    fnd::Value attrs = start < attributes_.size() ? attributes_[start]
                       : attributes_.empty()      ? fnd::Value::dictionary()
                                                  : attributes_.back();
    std::u16string units = units_.substr(0, start) + insert + units_.substr(end);
    attributes_.erase(attributes_.begin() + static_cast<long>(start), attributes_.begin() + static_cast<long>(end));
    attributes_.insert(attributes_.begin() + static_cast<long>(start), insert.size(), attrs);
    rebuild(units);
}

Rect AttributedString::boundingRectWithSize(Size size) const {
    FontRef font = fontOfAttributes(attributesAtIndex(0));
    if (!font) font = Font::systemFontOfSize(12);
    return ui::boundingRectWithSize(text_, size, *font);
}

bool AttributedString::isEqual(const AttributedString& other) const {
    if (units_ != other.units_) return false;
    for (std::size_t i = 0; i < attributes_.size(); ++i)
        if (!(attributes_[i] == other.attributes_[i])) return false;
    return true;
}

}  // namespace ui
