// The on-screen keyboard. It shows when a text field begins editing and hides when editing ends
// without another field taking over; each change posts the platform's will / did notifications
// (will-change-frame, then will-show or will-hide, then the did pair) with the begin and end frames
// in screen coordinates, the animation duration (0.25) and curve (7) in the user info, and the key
// window as object. Main thread only.
#pragma once

#include "platform/ui/Geometry.h"

namespace ui {

extern const char* const kKeyboardWillShowNotification;
extern const char* const kKeyboardDidShowNotification;
extern const char* const kKeyboardWillHideNotification;
extern const char* const kKeyboardDidHideNotification;
extern const char* const kKeyboardWillChangeFrameNotification;
extern const char* const kKeyboardDidChangeFrameNotification;
extern const char* const kKeyboardFrameBeginUserInfoKey;
extern const char* const kKeyboardFrameEndUserInfoKey;
extern const char* const kKeyboardAnimationDurationUserInfoKey;
extern const char* const kKeyboardAnimationCurveUserInfoKey;

class Keyboard {
public:
    static Keyboard& shared();
    bool isVisible() const { return visible_; }
    // Where the keyboard is on screen while it shows (just below the screen while hidden).
    Rect frame() const;
    // 216 points on a phone, 264 on a tablet, unless a test sets another height.
    double height() const;
    void setHeight(double height) { height_ = height; }

    void show();
    void hide();
    // Back to hidden, without notifications (tests).
    void reset();

private:
    Rect frameShown() const;
    Rect frameHidden() const;
    void post(bool showing);
    bool visible_ = false;
    double height_ = 0;
};

}  // namespace ui
