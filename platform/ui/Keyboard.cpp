/*
 * Tracks whether the single shared keyboard is up and tells observers when that changes. Showing
 * or hiding flips the state and then posts four notifications with the frames the keyboard moves
 * between. Those frames are computed from the current screen bounds and keyboard height on each
 * call, so nothing has to be refreshed when either changes.
 */
#include "platform/ui/Keyboard.h"

#include "platform/ui/ScreenMetrics.h"
#include "platform/ui/Window.h"

#include "platform/foundation/NotificationCenter.h"

namespace ui {

const char* const kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
const char* const kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
const char* const kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
const char* const kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
const char* const kKeyboardWillChangeFrameNotification = "UIKeyboardWillChangeFrameNotification";
const char* const kKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";
const char* const kKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
const char* const kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
const char* const kKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
const char* const kKeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

Keyboard& Keyboard::shared() {
    static Keyboard keyboard;
    return keyboard;
}

double Keyboard::height() const {
    // Zero or a negative height means none was set, and the device default applies.
    if (height_ > 0) return height_;
    return isPadIdiom() ? 264 : 216;
}

Rect Keyboard::frameShown() const {
    Rect s = screenBounds();
    // On a 320 by 568 screen with the default 216 points this is {0, 352, 320, 216}. The hidden
    // frame has the same size but starts at y 568, so the move between them is purely vertical.
    return {0, s.height() - height(), s.width(), height()};
}

Rect Keyboard::frameHidden() const {
    Rect s = screenBounds();
    return {0, s.height(), s.width(), height()};
}

Rect Keyboard::frame() const { return visible_ ? frameShown() : frameHidden(); }

void Keyboard::post(bool showing) {
    // The direction comes from the argument, because visible_ already holds the new state here and
    // frame() would give the end position for both.
    Rect begin = showing ? frameHidden() : frameShown();
    Rect end = showing ? frameShown() : frameHidden();
    fnd::Value info = fnd::Value::dictionary({
        {kKeyboardFrameBeginUserInfoKey, valueWithRect(begin)},
        {kKeyboardFrameEndUserInfoKey, valueWithRect(end)},
        {kKeyboardAnimationDurationUserInfoKey, 0.25},
        {kKeyboardAnimationCurveUserInfoKey, 7},
    });
    fnd::Value object(std::static_pointer_cast<fnd::Object>(Window::keyWindow()));
    auto& center = fnd::NotificationCenter::defaultCenter();
    center.post(kKeyboardWillChangeFrameNotification, object, info);
    center.post(showing ? kKeyboardWillShowNotification : kKeyboardWillHideNotification, object, info);
    center.post(kKeyboardDidChangeFrameNotification, object, info);
    center.post(showing ? kKeyboardDidShowNotification : kKeyboardDidHideNotification, object, info);
}

void Keyboard::show() {
    // A repeated call posts nothing, so moving from one field to another with the keyboard up
    // stays silent.
    if (visible_) return;
    // Set before posting, so an observer that asks for frame() or isVisible() while being notified
    // gets the new state, even in the will notifications.
    visible_ = true;
    post(true);
}

void Keyboard::hide() {
    if (!visible_) return;
    visible_ = false;
    post(false);
}

void Keyboard::reset() {
    visible_ = false;
    // Zero brings the device default height back.
    height_ = 0;
}

}  // namespace ui
