/*
 * Works out how far a form has to move up so that the field being edited is not under the
 * keyboard, and moves it there. keyboardFrame brings the keyboard into the view's coordinates,
 * topClearingKeyboard compares the field's corner with it, and moveForm animates to the resulting
 * constant.
 */
#include "checkout/FormKeyboard.h"

#include "platform/ui/Keyboard.h"

#include <cmath>

namespace {

constexpr double kFormAnimation = 0.2;
constexpr int kKeyboardGap = 10;

}  // namespace

ui::Rect FormKeyboard::keyboardFrame(const ui::View& view, const fnd::Notification& notification) {
    return view.convertRectFromView(ui::rectValue(notification.userInfo[ui::kKeyboardFrameEndUserInfoKey]), nullptr);
}

std::optional<double> FormKeyboard::topClearingKeyboard(const ui::View& view, const std::weak_ptr<ui::TextField>& weakField,
                                                        const std::weak_ptr<ui::ScrollView>& weakScroll,
                                                        const std::weak_ptr<ui::LayoutConstraint>& weakTop,
                                                        const ui::Rect& keyboard) {
    auto field = weakField.lock();
    auto scroll = weakScroll.lock();
    auto top = weakTop.lock();
    if (!field || !scroll || !top) return std::nullopt;
    const ui::Rect f = field->frame();
    const ui::Point corner = view.convertPointFromView({f.x() + f.width(), f.y() + f.height()}, scroll.get());
    if (!keyboard.contains(corner)) return std::nullopt;
    // The corner lies inside the keyboard here, so its distance from the keyboard's top is the
    // overlap. With the corner at 400, the keyboard at 350, a top constant of 64 and nothing
    // scrolled, 50 + 10 gives 60 and the new constant is 4.
    const int overlap = static_cast<int>(std::fabs(corner.y - keyboard.y())) + kKeyboardGap;
    return static_cast<int>(top->constant() - (overlap + scroll->contentOffset().y));
}

void FormKeyboard::moveForm(const std::weak_ptr<ui::LayoutConstraint>& weakTop, const std::weak_ptr<ui::View>& weakView,
                            double constant) {
    ui::View::animateWithDuration(kFormAnimation, [weakTop, weakView, constant] {
        if (auto c = weakTop.lock()) c->setConstant(constant);
        if (auto v = weakView.lock()) v->layoutIfNeeded();
    });
}
