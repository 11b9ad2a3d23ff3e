/*
 * Makes form fields and a scroll view whose frame follows two constraint constants. makeFormScroll
 * installs a layout function on the root that reads both constants each time it runs, so a screen
 * changes a constant and lets the root lay out again.
 */
#include "resources/CardFormScenes.h"

#include "instore/InStoreStyle.h"

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

#include <algorithm>
#include <memory>

namespace cardformscenes {

ui::TextFieldRef makeField(ui::NibLoader& loader, const ui::Rect& frame, const std::string& placeholder,
                           ui::KeyboardType keyboard, bool secure) {
    auto field = loader.make<ui::TextField>(frame);
    field->placeholder = placeholder;
    field->setFont(ui::Font::fontWithName("OrvaneSorel-Book", 14));
    field->textColor = InStoreStyle::darkGrey();
    field->borderStyle = ui::TextBorderStyle::RoundedRect;
    field->keyboardType = keyboard;
    field->secureTextEntry = secure;
    field->autocorrectionType = ui::TextAutocorrectionType::No;
    field->autocapitalizationType = ui::TextAutocapitalizationType::None;
    return field;
}

FormScroll makeFormScroll(ui::NibLoader& loader, const ui::ViewRef& root, double contentHeight) {
    FormScroll form;
    form.scroll = loader.make<ui::ScrollView>(root->bounds());
    form.scroll->setContentSize({root->bounds().width(), contentHeight});
    root->addSubview(form.scroll);
    form.top = loader.constraint(root, form.scroll, ui::LayoutAttribute::Top, root, ui::LayoutAttribute::Top, 0,
                                 "scrollViewTopConstraint");
    form.bottom = loader.constraint(root, form.scroll, ui::LayoutAttribute::Bottom, root, ui::LayoutAttribute::Bottom,
                                    0, "scrollViewBottomConstraint");
    // The root keeps the layout function, so strong pointers here would let it hold its own scroll
    // view and constraints.
    std::weak_ptr<ui::ScrollView> weakScroll = form.scroll;
    std::weak_ptr<ui::LayoutConstraint> weakTop = form.top, weakBottom = form.bottom;
    // Keeps a layout function set earlier and runs it first, instead of replacing it.
    auto previous = root->layoutFunction();
    root->setLayoutFunction([weakScroll, weakTop, weakBottom, previous](ui::View& v) {
        if (previous) previous(v);
        auto scroll = weakScroll.lock();
        if (!scroll) return;
        const double top = weakTop.lock() ? weakTop.lock()->constant() : 0;
        const double bottom = weakBottom.lock() ? weakBottom.lock()->constant() : 0;
        // A positive top moves the scroll view down and shortens it; a negative one only shifts it
        // up. With a root 568 tall and bottom 216, top 20 gives height 332 and top -50 gives 352.
        // The height never drops below 0.
        scroll->setFrame({0, top, v.bounds().width(), std::max(0.0, v.bounds().height() - bottom - std::max(0.0, top))});
    });
    return form;
}

}  // namespace cardformscenes
