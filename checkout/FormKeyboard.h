// How the checkout's sign-in and saved-card forms keep the field being edited clear of the
// keyboard: the form's scroll view hangs from a top constraint that moves up by the overlap.
// Main thread only.
#pragma once

#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include "platform/foundation/NotificationCenter.h"

#include <memory>
#include <optional>

struct FormKeyboard {
    // The keyboard's end frame of a frame-change notification, in `view`'s coordinates.
    static ui::Rect keyboardFrame(const ui::View& view, const fnd::Notification& notification);

    // The top constant that lifts the field's lower right corner above `keyboard` with a small
    // gap; none when a part is gone or the corner is not under the keyboard.
    static std::optional<double> topClearingKeyboard(const ui::View& view, const std::weak_ptr<ui::TextField>& field,
                                                     const std::weak_ptr<ui::ScrollView>& scroll,
                                                     const std::weak_ptr<ui::LayoutConstraint>& top,
                                                     const ui::Rect& keyboard);

    // Animates the top constraint to `constant` and lays `view` out along with it.
    static void moveForm(const std::weak_ptr<ui::LayoutConstraint>& top, const std::weak_ptr<ui::View>& view,
                         double constant);
};
