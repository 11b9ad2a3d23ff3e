// Text fields. Editing begins when the field becomes first responder (it must be in a window and
// its delegate must agree): the delegate hears it, EditingDidBegin is sent,
// "UITextFieldTextDidBeginEditingNotification" is posted and the keyboard shows. Typed text goes
// through the delegate's should-change question one character at a time; each accepted character
// sends EditingChanged and posts "UITextFieldTextDidChangeNotification" (object: the field).
// Setting the text in code sends and posts nothing. Ending mirrors beginning.
#pragma once

#include "platform/ui/AttributedString.h"
#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"

#include <memory>
#include <string>

namespace ui {

class TextField;

extern const char* const kTextFieldTextDidBeginEditingNotification;
extern const char* const kTextFieldTextDidChangeNotification;
extern const char* const kTextFieldTextDidEndEditingNotification;

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };
enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad, EmailAddress, DecimalPad };
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };
enum class TextAutocorrectionType { Default, No, Yes };
enum class TextAutocapitalizationType { None, Words, Sentences, AllCharacters };

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    virtual bool textFieldShouldChangeCharactersInRangeReplacementString(TextField&, TextRange, const std::string&) {
        return true;
    }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

class TextField : public Control {
public:
    TextField();
    explicit TextField(const Rect& frame);

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    AttributedStringRef attributedText() const;
    void setAttributedText(const AttributedStringRef& text) { setText(text ? text->string() : std::string()); }
    std::string placeholder;
    AttributedStringRef attributedPlaceholder;
    FontRef font() const { return font_; }
    void setFont(FontRef font);
    ColorRef textColor = Color::blackColor();
    TextAlignment textAlignment = TextAlignment::Natural;
    TextBorderStyle borderStyle = TextBorderStyle::None;
    ImageRef background;
    TextFieldViewMode clearButtonMode = TextFieldViewMode::Never;
    bool clearsOnBeginEditing = false;
    bool adjustsFontSizeToFitWidth = false;
    double minimumFontSize = 0;
    bool secureTextEntry = false;
    KeyboardType keyboardType = KeyboardType::Default;
    ReturnKeyType returnKeyType = ReturnKeyType::Default;
    TextAutocorrectionType autocorrectionType = TextAutocorrectionType::Default;
    TextAutocapitalizationType autocapitalizationType = TextAutocapitalizationType::Sentences;
    bool enablesReturnKeyAutomatically = false;
    ViewRef inputAccessoryView;
    ViewRef inputView;

    // Side views, shown by their modes and laid out at the field's ends.
    ViewRef leftView() const { return leftView_; }
    void setLeftView(ViewRef view);
    TextFieldViewMode leftViewMode = TextFieldViewMode::Never;
    ViewRef rightView() const { return rightView_; }
    void setRightView(ViewRef view);
    TextFieldViewMode rightViewMode = TextFieldViewMode::Never;
    // Whether a side view or the clear button shows now, by its mode.
    bool isLeftViewShown() const;
    bool isRightViewShown() const;
    bool isClearButtonShown() const;

    std::weak_ptr<TextFieldDelegate> delegate;
    void setDelegate(const std::shared_ptr<TextFieldDelegate>& d) { delegate = d; }
    bool isEditing() const { return editing_; }

    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // The keyboard's keys, as a person presses them (tests use these through the driver).
    // Each returns whether the field took the key.
    bool insertText(const std::string& text);
    bool deleteBackward();
    bool pressClearButton();
    bool pressReturnKey();

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    std::string outlineText() const override;

protected:
    // A tap on the field begins editing.
    void didTapInside(Point location) override;

private:
    bool changeCharacters(TextRange range, const std::string& replacement);
    bool modeShows(TextFieldViewMode mode) const;

    std::string text_;
    FontRef font_;
    ViewRef leftView_, rightView_;
    bool editing_ = false;
};
using TextFieldRef = std::shared_ptr<TextField>;

}  // namespace ui
