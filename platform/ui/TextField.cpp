/*
 * Keeps a text field's string and its editing state, which follows first-responder status.
 * Beginning and ending take the same path: ask the delegate, change the responder, flip editing_,
 * then tell the delegate, the control's targets and the notification center in that order. Typed
 * and deleted characters go through changeCharacters, which takes ranges in UTF-16 units while the
 * string itself is UTF-8. One flag for all fields keeps the keyboard up while focus passes between
 * them.
 */
#include "platform/ui/TextField.h"

#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"

#include <cmath>

namespace ui {

const char* const kTextFieldTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
const char* const kTextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
const char* const kTextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

namespace {

// True while one field hands the keyboard to another, so the keyboard stays up.
bool gHandingOver = false;

void postAbout(const char* name, TextField& field) {
    fnd::NotificationCenter::defaultCenter().post(name, fnd::Value(field.selfAs<fnd::Object>()));
}

// The length in UTF-8 bytes of the last code point of a text.
std::size_t lastCodePointBytes(const std::string& s) {
    // Steps back over continuation bytes (10xxxxxx) to the byte that starts the code point. For C3
    // A9 the first step skips A9, the second stops at C3, and the result is 2; an empty text gives
    // 0.
    std::size_t i = s.size();
    while (i > 0) {
        --i;
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) break;
    }
    return s.size() - i;
}

}  // namespace

TextField::TextField() : TextField(Rect{}) {}
TextField::TextField(const Rect& frame) : Control(frame), font_(Font::defaultFont()) {
    contentVerticalAlignment = ContentVerticalAlignment::Center;
}

void TextField::setText(const std::string& text) {
    text_ = text;
    setNeedsDisplay();
}

AttributedStringRef TextField::attributedText() const {
    return AttributedString::make(text_, fnd::Value::dictionary({{kFontAttributeName, fnd::Value(font_)},
                                                                  {kForegroundColorAttributeName, fnd::Value(textColor)}}));
}

void TextField::setFont(FontRef font) {
    font_ = font ? std::move(font) : Font::defaultFont();
    setNeedsDisplay();
}

void TextField::setLeftView(ViewRef view) {
    if (leftView_) leftView_->removeFromSuperview();
    leftView_ = std::move(view);
    if (leftView_) addSubview(leftView_);
    setNeedsLayout();
}

void TextField::setRightView(ViewRef view) {
    if (rightView_) rightView_->removeFromSuperview();
    rightView_ = std::move(view);
    if (rightView_) addSubview(rightView_);
    setNeedsLayout();
}

bool TextField::modeShows(TextFieldViewMode mode) const {
    switch (mode) {
        case TextFieldViewMode::Never: return false;
        case TextFieldViewMode::WhileEditing: return editing_;
        case TextFieldViewMode::UnlessEditing: return !editing_;
        case TextFieldViewMode::Always: return true;
    }
    return false;
}

bool TextField::isLeftViewShown() const { return leftView_ && modeShows(leftViewMode); }
bool TextField::isRightViewShown() const { return rightView_ && modeShows(rightViewMode); }
bool TextField::isClearButtonShown() const { return !text_.empty() && modeShows(clearButtonMode); }

bool TextField::canBecomeFirstResponder() const { return isEnabled() && windowPtr() != nullptr; }

bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    // Callbacks below may drop the last outside reference, so the field holds itself until it
    // returns.
    auto keep = selfAs<TextField>();
    if (auto d = delegate.lock())
        if (!d->textFieldShouldBeginEditing(*this)) return false;
    // A field that resigns inside the base call sees the flag and skips hiding the keyboard, which
    // would otherwise go down and come straight back up.
    gHandingOver = true;
    bool became = Responder::becomeFirstResponder();
    gHandingOver = false;
    if (!became) return false;
    // Set before the callbacks below, so handlers that read isEditing or type into the field find
    // it already editing.
    editing_ = true;
    if (clearsOnBeginEditing) text_.clear();
    if (auto d = delegate.lock()) d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEvent::EditingDidBegin);
    postAbout(kTextFieldTextDidBeginEditingNotification, *this);
    setNeedsLayout();
    // A handler above may already have resigned the field; the keyboard must then stay as that
    // left it.
    if (isFirstResponder()) Keyboard::shared().show();
    return true;
}

bool TextField::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    auto keep = selfAs<TextField>();
    // A forced end skips the delegate's veto; the delegate still hears that editing ended.
    if (!View::isForcingEndEditing())
        if (auto d = delegate.lock())
            if (!d->textFieldShouldEndEditing(*this)) return false;
    if (!Responder::resignFirstResponder()) return false;
    editing_ = false;
    if (auto d = delegate.lock()) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEvent::EditingDidEnd);
    postAbout(kTextFieldTextDidEndEditingNotification, *this);
    setNeedsLayout();
    // Hides only when focus went nowhere: no field is taking over and no other responder holds it.
    if (!gHandingOver && !Responder::currentFirstResponder()) Keyboard::shared().hide();
    return true;
}

bool TextField::changeCharacters(TextRange range, const std::string& replacement) {
    auto keep = selfAs<TextField>();
    if (auto d = delegate.lock())
        if (!d->textFieldShouldChangeCharactersInRangeReplacementString(*this, range, replacement)) return false;
    std::size_t length = fnd::text::utf16Length(text_);
    // Range positions count UTF-16 units. With "abc", range {1, 1} and "X", before is "a", after
    // is "c" and the text becomes "aXc"; a range reaching the end leaves after empty.
    std::string before = fnd::text::utf16Substring(text_, 0, range.location);
    std::string after = range.location + range.length < length
                            ? fnd::text::utf16Substring(text_, range.location + range.length, length)
                            : std::string();
    text_ = before + replacement + after;
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEvent::EditingChanged);
    postAbout(kTextFieldTextDidChangeNotification, *this);
    return true;
}

// Cuts the text at code point starts, so a multi-byte character is offered to the delegate whole
// rather than as loose bytes. A refused character is skipped and the rest still go in, but the
// result is then false.
bool TextField::insertText(const std::string& text) {
    if (!editing_) return false;
    bool all = true;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = i + 1;
        while (j < text.size() && (static_cast<unsigned char>(text[j]) & 0xC0) == 0x80) ++j;
        std::string ch = text.substr(i, j - i);
        // The length is measured anew each time, so the character lands at the end even if a
        // handler changed the text.
        if (!changeCharacters(TextRange{fnd::text::utf16Length(text_), 0}, ch)) all = false;
        if (!editing_) return false;   // an observer ended editing
        i = j;
    }
    return all;
}

bool TextField::deleteBackward() {
    if (!editing_ || text_.empty()) return false;
    std::string last = text_.substr(text_.size() - lastCodePointBytes(text_));
    // The code point's byte count is not its range length: U+1F600 after "a" takes 4 bytes but 2
    // units, giving the range {1, 2}.
    std::size_t units = fnd::text::utf16Length(last);
    return changeCharacters(TextRange{fnd::text::utf16Length(text_) - units, units}, "");
}

bool TextField::pressClearButton() {
    auto keep = selfAs<TextField>();
    if (auto d = delegate.lock())
        if (!d->textFieldShouldClear(*this)) return false;
    text_.clear();
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEvent::EditingChanged);
    postAbout(kTextFieldTextDidChangeNotification, *this);
    return true;
}

bool TextField::pressReturnKey() {
    if (!editing_) return false;
    auto keep = selfAs<TextField>();
    bool ok = true;
    if (auto d = delegate.lock()) ok = d->textFieldShouldReturn(*this);
    if (!ok) return false;
    // A field whose return key has an action gives up the keyboard, as the platform's do.
    bool exits = actionCount(ControlEvent::EditingDidEndOnExit) > 0;
    // Whether an action exists was read before sending, so one that removes itself still ends
    // editing.
    sendActionsForControlEvents(ControlEvent::EditingDidEndOnExit);
    if (exits) resignFirstResponder();
    return true;
}

void TextField::didTapInside(Point) { becomeFirstResponder(); }

void TextField::layoutSubviews() {
    Control::layoutSubviews();
    Rect b = bounds();
    if (leftView_) {
        // Only the position is set; the side view keeps its size. In a field 30 high, a view 20
        // high sits at y = 5.
        Rect f = leftView_->frame();
        leftView_->setFrame(Rect{0, (b.height() - f.height()) / 2, f.width(), f.height()});
        leftView_->setHidden(!isLeftViewShown());
    }
    if (rightView_) {
        Rect f = rightView_->frame();
        rightView_->setFrame(Rect{b.width() - f.width(), (b.height() - f.height()) / 2, f.width(), f.height()});
        rightView_->setHidden(!isRightViewShown());
    }
}

Size TextField::sizeThatFits(Size) const {
    const std::string& shown = text_.empty() ? placeholder : text_;
    Size s = sizeWithFont(shown, *font_);
    return {std::ceil(s.width), std::ceil(std::max(s.height, font_->lineHeight()))};
}

std::string TextField::outlineText() const {
    if (text_.empty()) return placeholder.empty() ? "\"\"" : "[" + placeholder + "]";
    if (!secureTextEntry) return "\"" + text_ + "\"";
    // One star per UTF-16 unit, so the outline gives the length of a secure text but not its
    // characters.
    std::string dots;
    for (std::size_t i = 0; i < fnd::text::utf16Length(text_); ++i) dots += "*";
    return "\"" + dots + "\"";
}

}  // namespace ui
