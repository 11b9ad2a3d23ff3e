/*
 * Keeps titles, colours and images per control state and shows those that fit the current state in
 * a label and an image view. The setters store a value and mostly call refresh, which picks the
 * values through lookup and asks for a new layout. layoutSubviews then places the image and the
 * title side by side. Both subviews are made on first need, because a button must be owned by a
 * shared pointer before refresh creates them.
 */
#include "platform/ui/Button.h"

#include <algorithm>
#include <cmath>

namespace ui {

Button::Button() : Button(Rect{}) {}
Button::Button(const Rect& frame) : Control(frame) { setOpaque(false); }

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) {
    auto b = std::make_shared<Button>();
    // Set after make_shared, when the button is already shared, so this refresh can create the
    // subviews.
    b->setButtonType(type);
    return b;
}

void Button::setButtonType(ButtonType type) {
    type_ = type;
    refresh();
}

template <class T>
T Button::lookup(const std::map<ControlState, T>& values, ControlState state) {
    auto find = [&](ControlState s) -> const T* {
        auto it = values.find(s);
        return it == values.end() ? nullptr : &it->second;
    };
    // An exact match of the combined state wins; after that single bits are tried, Disabled, then
    // Selected, then Highlighted, and Normal last. With titles for Normal and Selected only, a
    // button both selected and highlighted shows the Selected one.
    if (auto v = find(state)) return *v;
    if (state & ControlStateBits::Disabled)
        if (auto v = find(ControlStateBits::Disabled)) return *v;
    if (state & ControlStateBits::Selected)
        if (auto v = find(ControlStateBits::Selected)) return *v;
    if (state & ControlStateBits::Highlighted)
        if (auto v = find(ControlStateBits::Highlighted)) return *v;
    if (auto v = find(ControlStateBits::Normal)) return *v;
    // Nothing found gives an empty string or a null reference, which callers such as
    // titleColorForState test for.
    return T{};
}

void Button::setTitle(const std::string& title, ControlState state) {
    // An empty title is stored, not erased, so it hides the Normal title in that state. A null
    // image or title colour instead removes the entry and brings the fallback back.
    titles_[state] = title;
    refresh();
}
std::string Button::titleForState(ControlState state) const { return lookup(titles_, state); }

void Button::setAttributedTitle(AttributedStringRef title, ControlState state) {
    if (title)
        attributedTitles_[state] = std::move(title);
    else
        attributedTitles_.erase(state);
    refresh();
}
AttributedStringRef Button::attributedTitleForState(ControlState state) const { return lookup(attributedTitles_, state); }

void Button::setTitleColor(ColorRef color, ControlState state) {
    if (color)
        titleColors_[state] = std::move(color);
    else
        titleColors_.erase(state);
    refresh();
}

ColorRef Button::titleColorForState(ControlState state) const {
    if (auto c = lookup(titleColors_, state)) return c;
    // Without a colour of its own the title is white on a Custom button; other types use grey
    // while disabled and the tint colour otherwise.
    if (type_ == ButtonType::Custom) return Color::whiteColor();
    if (state & ControlStateBits::Disabled) return Color::colorWithWhite(0.4, 0.35);
    return tintColor();
}

void Button::setTitleShadowColor(ColorRef color, ControlState state) { shadowColors_[state] = std::move(color); }
ColorRef Button::titleShadowColorForState(ControlState state) const { return lookup(shadowColors_, state); }

void Button::setImage(ImageRef image, ControlState state) {
    if (image)
        images_[state] = std::move(image);
    else
        images_.erase(state);
    refresh();
}
ImageRef Button::imageForState(ControlState state) const { return lookup(images_, state); }

void Button::setBackgroundImage(ImageRef image, ControlState state) {
    if (image)
        backgroundImages_[state] = std::move(image);
    else
        backgroundImages_.erase(state);
    refresh();
}
ImageRef Button::backgroundImageForState(ControlState state) const { return lookup(backgroundImages_, state); }

std::shared_ptr<Label> Button::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = std::make_shared<Label>();
        titleLabel_->setFont(Font::buttonFont());
        addSubview(titleLabel_);
        // refresh calls back into titleLabel and imageView for whichever is missing. The member is
        // assigned before this call, so the nested refresh finds it and the recursion ends.
        refresh();
    }
    return titleLabel_;
}

std::shared_ptr<ImageView> Button::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        addSubview(imageView_);
        refresh();
    }
    return imageView_;
}

void Button::refresh() {
    // The label and image view exist once the button is shared (they are its subviews).
    if (!titleLabel_ && !imageView_ && weak_from_this().expired()) return;
    // Values set before the button was shared were only stored; the first refresh that gets here
    // shows them.
    if (!titleLabel_) titleLabel();
    if (!imageView_) imageView();
    ControlState s = state();
    if (auto attributed = attributedTitleForState(s)) {
        // An attributed title takes precedence over the plain one and brings its own colours, so
        // the state's title colour is not applied.
        titleLabel_->setAttributedText(attributed);
    } else {
        titleLabel_->setText(titleForState(s));
        titleLabel_->setTextColor(titleColorForState(s));
    }
    // Must follow the text update above, as it judges by what the label now holds.
    titleLabel_->setHidden(titleLabel_->text().empty());
    imageView_->setImage(imageForState(s));
    imageView_->setHidden(!imageView_->image());
    setNeedsLayout();
    setNeedsDisplay();
}

Size Button::titleSize() const {
    if (!titleLabel_ || titleLabel_->text().empty()) return {};
    return titleLabel_->sizeThatFits(Size{});
}

void Button::layoutSubviews() {
    Control::layoutSubviews();
    if (!titleLabel_ || !imageView_) return;
    Rect content = contentEdgeInsets.inset(bounds());
    Size image = imageView_->image() ? imageView_->image()->size() : Size{};
    Size title = titleSize();
    double total = image.width + title.width;
    // Centres image and title as one block: in a content width of 100, an image of 20 and a title
    // of 40 start at 20 and 40. Left and Right alignment replace this x below.
    double x = content.x() + (content.width() - total) / 2;
    if (contentHorizontalAlignment == ContentHorizontalAlignment::Left) x = content.x();
    if (contentHorizontalAlignment == ContentHorizontalAlignment::Right) x = content.maxX() - total;
    double midY = content.midY();
    imageView_->setFrame(imageEdgeInsets.inset(Rect{x, midY - image.height / 2, image.width, image.height}).offsetBy(0, 0));
    // The title is cut at the content's right edge and never gets a negative width. In a content
    // width of 50 the same block starts at -5, the title at 15, and 35 of its 40 points remain.
    double titleWidth = std::min(title.width, std::max(0.0, content.maxX() - (x + image.width)));
    // The image and title insets are applied after the placing, so moving one does not shift the
    // other.
    titleLabel_->setFrame(titleEdgeInsets.inset(Rect{x + image.width, midY - title.height / 2, titleWidth, title.height}));
}

Size Button::sizeThatFits(Size) const {
    Size image = currentImage() ? currentImage()->size() : Size{};
    if (auto bg = currentBackgroundImage()) image = {std::max(image.width, bg->size().width), std::max(image.height, bg->size().height)};
    Size title = titleSize();
    double w = image.width + title.width + contentEdgeInsets.left + contentEdgeInsets.right;
    double h = std::max(image.height, title.height) + contentEdgeInsets.top + contentEdgeInsets.bottom;
    // System buttons are at least 30 high, even without a title or image. The proposed size plays
    // no part in the result.
    if (type_ == ButtonType::System) h = std::max(h, 30.0);
    // Rounded up to whole points, so a width of 60.2 becomes 61 and the title is not cut.
    return {std::ceil(w), std::ceil(h)};
}

std::string Button::outlineText() const {
    std::string title = currentTitle();
    // The attributed title wins here as it does in refresh. The image is named only when there is
    // no title, and one without a name gives "[image]".
    if (auto a = currentAttributedTitle()) title = a->string();
    if (!title.empty()) return "\"" + title + "\"";
    if (auto image = currentImage()) return "[image" + (image->name().empty() ? std::string() : " " + image->name()) + "]";
    return {};
}

}  // namespace ui
