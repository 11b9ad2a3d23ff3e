/*
 * Keeps a text in two forms, UTF-8 for callers and the font engine and UTF-16 for indexing, beside
 * one attribute dictionary for each UTF-16 unit. Units may share a dictionary, so the editing
 * methods replace a unit's dictionary with a changed copy and leave the old one as it was. Edits
 * work on the UTF-16 form and then rebuild the UTF-8 one. For measuring, textRuns walks both forms
 * in step and turns the dictionaries into runs over bytes, which boundingRectWithSize hands to the
 * text layout.
 */
#include "platform/ui/AttributedString.h"

#include "platform/ui/Color.h"

#include "platform/foundation/Text.h"

#include <algorithm>
#include <optional>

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
    // The newer key wins; the older bar key is asked only when the newer one yields no font.
    // colorOfAttributes follows the same order.
    if (auto f = attributes[kFontAttributeName].objectAs<Font>()) return f;
    return attributes[kTextAttributeFont].objectAs<Font>();
}

ColorRef colorOfAttributes(const fnd::Value& attributes) {
    if (auto c = attributes[kForegroundColorAttributeName].objectAs<Color>()) return c;
    return attributes[kTextAttributeTextColor].objectAs<Color>();
}

namespace {
fnd::Value copyOf(const fnd::Value& attributes) {
    // A value that is not a dictionary, such as the default argument, becomes an empty dictionary,
    // so callers can add to or remove from the result without a check.
    return attributes.isDictionary() ? attributes.mutableCopy() : fnd::Value::dictionary();
}
}  // namespace

AttributedString::AttributedString(std::string text, const fnd::Value& attributes) : text_(std::move(text)) {
    units_ = fnd::text::toUtf16(text_);
    fnd::Value shared = copyOf(attributes);
    // All units start out sharing one dictionary, itself a copy, so entries the caller later adds
    // to its own do not show up here.
    attributes_.assign(units_.size(), shared);
}

// Sets the two text forms together but leaves attributes_ alone: the caller must bring it to the
// same length as units, or indexes into the two no longer match.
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
    // Each distinct dictionary in the range is copied once, and updated pairs the old one with its
    // copy. If five units share A and the range is {1, 2}, unit 1 makes the copy, unit 2 finds A
    // in the list and takes the same copy, and units 0, 3 and 4 keep A unchanged. The match is by
    // identity, not by equal content.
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
    // Every unit in the range gets a copy of its own, so units that shared a dictionary stop
    // sharing it. textRuns compares the look and not the identity, so they can still form one run.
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

// Replacing {1, 2} of "abcd" with "xyz" gives start 1 and end 3, so "a" + "xyz" + "d". A location
// beyond the end appends, a length of 0 inserts, and an empty text deletes.
void AttributedString::replaceCharactersInRange(TextRange range, const std::string& text) {
    std::size_t start = std::min(range.location, units_.size());
    std::size_t end = std::min(units_.size(), start + range.length);
    std::u16string insert = fnd::text::toUtf16(text);
    // Picked before the erase below, while the replaced units still exist: new units take the
    // attributes of the first replaced one, those of the last unit when added at the end, and none
    // in an empty text.
    fnd::Value attrs = start < attributes_.size() ? attributes_[start]
                       : attributes_.empty()      ? fnd::Value::dictionary()
                                                  : attributes_.back();
    std::u16string units = units_.substr(0, start) + insert + units_.substr(end);
    attributes_.erase(attributes_.begin() + static_cast<long>(start), attributes_.begin() + static_cast<long>(end));
    attributes_.insert(attributes_.begin() + static_cast<long>(start), insert.size(), attrs);
    rebuild(units);
}

Rect AttributedString::boundingRectWithSize(Size size) const {
    if (text_.empty()) return {};
    FontRef font = fontOfAttributes(attributesAtIndex(0));
    if (!font) font = Font::systemFontOfSize(12);
    // Only the width of the given size takes part; the height is ignored, so the result may be
    // taller than asked.
    const text::Extent e = text::TextLayout(text_, textStyle(*font, LineBreakMode::WordWrap, 0, size.width), textRuns()).size();
    return {0, 0, e.width, e.height};
}

namespace {

// Decodes the code point at i of a UTF-8 text (advancing i) and returns how many UTF-16 units it
// takes; invalid bytes count as one unit each.
std::size_t unitsOfNext(const std::string& s, std::size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xC3 >> 5 is 6, so two bytes, while 0xF0 >> 3 is 0x1E, so
    // four. A stray continuation byte matches no pattern and counts as one.
    const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end of the text advances by one byte only, which keeps run ends
    // inside the text.
    if (i + len > s.size()) {
        ++i;
        return 1;
    }
    i += len;
    // Four-byte sequences encode code points above U+FFFF, which UTF-16 writes as a surrogate
    // pair.
    return len == 4 ? 2 : 1;
}

std::optional<text::Rgba> rgbaOf(const ColorRef& c) {
    if (!c) return std::nullopt;
    return text::Rgba{c->red, c->green, c->blue, c->alpha};
}

bool sameRgba(const std::optional<text::Rgba>& a, const std::optional<text::Rgba>& b) {
    // Two missing colours are equal, while a missing one differs from any that is set, even a
    // fully transparent one.
    return a.has_value() == b.has_value() && (!a || (a->r == b->r && a->g == b->g && a->b == b->b && a->a == b->a));
}

}  // namespace

std::vector<text::TextRun> AttributedString::textRuns() const {
    std::vector<text::TextRun> runs;
    std::size_t byte = 0, unit = 0;
    while (byte < text_.size()) {
        const std::size_t begin = byte;
        const fnd::Value attributes = attributesAtIndex(unit);
        // Moves both cursors past one code point. In "é!" the first character covers bytes 0 to 2
        // but only unit 0, so "!" is read with the attributes of unit 1 and becomes bytes 2 to 3.
        // A surrogate pair takes the attributes of its first unit.
        unit += unitsOfNext(text_, byte);
        text::TextRun run;
        run.begin = begin;
        run.end = byte;
        if (auto font = fontOfAttributes(attributes)) {
            run.fontName = font->fontName;
            run.pointSize = font->pointSize;
        }
        run.color = rgbaOf(colorOfAttributes(attributes));
        run.background = rgbaOf(std::dynamic_pointer_cast<Color>(attributes[kBackgroundColorAttributeName].object()));
        run.strikethrough = attributes[kStrikethroughStyleAttributeName].intValue() != 0;
        run.underline = attributes[kUnderlineStyleAttributeName].intValue() != 0;
        run.kern = attributes[kKernAttributeName].doubleValue();
        // Neighbours with the same look are one run.
        if (!runs.empty()) {
            text::TextRun& last = runs.back();
            if (last.fontName == run.fontName && last.pointSize == run.pointSize && sameRgba(last.color, run.color) &&
                sameRgba(last.background, run.background) && last.strikethrough == run.strikethrough &&
                last.underline == run.underline && last.kern == run.kern) {
                last.end = byte;
                continue;
            }
        }
        runs.push_back(std::move(run));
    }
    return runs;
}

bool AttributedString::isEqual(const AttributedString& other) const {
    // Equal units also mean equally long attributes_, so the loop can index both sides with one
    // counter.
    if (units_ != other.units_) return false;
    for (std::size_t i = 0; i < attributes_.size(); ++i)
        if (!(attributes_[i] == other.attributes_[i])) return false;
    return true;
}

}  // namespace ui
