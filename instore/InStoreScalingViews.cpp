/*
 * Scales a label's font or a constraint's constant as the layout loads it, and ties the rounded
 * button's background to its enabled state.
 */
#include "instore/InStoreScalingViews.h"

#include "instore/InStoreStyle.h"
#include "services/Utils.h"

#include "platform/ui/Color.h"

void InStoreAutoFontScaleLabel::awakeFromNib() {
    ui::Label::awakeFromNib();
    // A zero or missing design width means the layout asks for no scaling.
    if (baseUiSize > 0) Utils::changeFontSizeFromScreenPercentage(selfAs<ui::Label>(), baseUiSize);
}

void InStoreAutoScaleLayoutConstraint::awakeFromNib() {
    ui::LayoutConstraint::awakeFromNib();
    // On a 375-point screen with a baseUiSize of 320, a constant of 20 becomes 20 x 375 / 320 =
    // 23.4375.
    if (baseUiSize > 0) setConstant(constant() * Utils::uiScreenPercentage(baseUiSize));
}

void InStoreRoundedButtonView::drawRect(const ui::Rect& rect) {
    ui::Button::drawRect(rect);
    layer()->setCornerRadius(3.0);
    setClipsToBounds(true);
}

void InStoreRoundedButtonView::setEnabled(bool enabled) {
    ui::Button::setEnabled(enabled);
    // Replaces any earlier background, so a caller wanting another colour sets it afterwards.
    setBackgroundColor(enabled ? InStoreStyle::red()
                               : ui::Color::colorWithRed(0.714, 0.714, 0.714, 1));
}
