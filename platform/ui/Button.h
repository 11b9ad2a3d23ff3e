// Buttons: a title label and an image view whose contents follow the button's state. Titles,
// attributed titles, title colours, images and background images are kept per state; a state
// without its own value shows the normal state's. A system button's title takes the tint colour
// unless a colour was set.
#pragma once

#include "platform/ui/AttributedString.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <map>
#include <memory>
#include <string>

namespace ui {

enum class ButtonType { Custom, System, DetailDisclosure, InfoLight, InfoDark, ContactAdd };

class Button : public Control {
public:
    Button();
    explicit Button(const Rect& frame);
    static std::shared_ptr<Button> buttonWithType(ButtonType type);

    ButtonType buttonType() const { return type_; }
    void setButtonType(ButtonType type);

    void setTitle(const std::string& title, ControlState state = ControlStateBits::Normal);
    std::string titleForState(ControlState state) const;
    std::string currentTitle() const { return titleForState(state()); }
    void setAttributedTitle(AttributedStringRef title, ControlState state = ControlStateBits::Normal);
    AttributedStringRef attributedTitleForState(ControlState state) const;
    AttributedStringRef currentAttributedTitle() const { return attributedTitleForState(state()); }
    void setTitleColor(ColorRef color, ControlState state = ControlStateBits::Normal);
    ColorRef titleColorForState(ControlState state) const;
    ColorRef currentTitleColor() const { return titleColorForState(state()); }
    void setTitleShadowColor(ColorRef color, ControlState state = ControlStateBits::Normal);
    ColorRef titleShadowColorForState(ControlState state) const;
    void setImage(ImageRef image, ControlState state = ControlStateBits::Normal);
    ImageRef imageForState(ControlState state) const;
    ImageRef currentImage() const { return imageForState(state()); }
    void setBackgroundImage(ImageRef image, ControlState state = ControlStateBits::Normal);
    ImageRef backgroundImageForState(ControlState state) const;
    ImageRef currentBackgroundImage() const { return backgroundImageForState(state()); }

    // The label and image view the button lays out (made on first use).
    std::shared_ptr<Label> titleLabel();
    std::shared_ptr<ImageView> imageView();
    // Whether the view is the button's own title label or image view.
    bool isOwnPart(const View& v) const { return &v == titleLabel_.get() || &v == imageView_.get(); }

    EdgeInsets contentEdgeInsets;
    EdgeInsets titleEdgeInsets;
    EdgeInsets imageEdgeInsets;
    bool adjustsImageWhenHighlighted = true;
    bool adjustsImageWhenDisabled = true;
    bool showsTouchWhenHighlighted = false;
    bool reversesTitleShadowWhenHighlighted = false;

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    void tintColorDidChange() override { refresh(); }
    std::string outlineText() const override;

protected:
    void stateDidChange() override { refresh(); }

private:
    template <class T>
    static T lookup(const std::map<ControlState, T>& values, ControlState state);
    void refresh();
    Size titleSize() const;

    ButtonType type_ = ButtonType::Custom;
    std::map<ControlState, std::string> titles_;
    std::map<ControlState, AttributedStringRef> attributedTitles_;
    std::map<ControlState, ColorRef> titleColors_, shadowColors_;
    std::map<ControlState, ImageRef> images_, backgroundImages_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
};
using ButtonRef = std::shared_ptr<Button>;

}  // namespace ui
