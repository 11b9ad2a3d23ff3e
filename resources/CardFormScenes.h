// Pieces the form scenes of the storyboard "InStoreCart" share (billing form, sign-in, saved
// cards): a text field in the checkout's look, and a scroll view that fills its root between a
// top and a bottom constraint, so that a screen can move or shorten it for the keyboard.
#pragma once

#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <string>

namespace cardformscenes {

inline constexpr double kFieldHeight = 40;

ui::TextFieldRef makeField(ui::NibLoader& loader, const ui::Rect& frame, const std::string& placeholder,
                           ui::KeyboardType keyboard = ui::KeyboardType::Default, bool secure = false);

struct FormScroll {
    ui::ScrollViewRef scroll;
    ui::LayoutConstraintRef top, bottom;
};
// The scroll view over the whole root, its content `contentHeight` tall.
FormScroll makeFormScroll(ui::NibLoader& loader, const ui::ViewRef& root, double contentHeight);

}  // namespace cardformscenes
