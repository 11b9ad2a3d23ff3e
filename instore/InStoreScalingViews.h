// Views that a layout marks as scaling with the screen width: a label whose font grows, a
// constraint whose constant grows (both from a design width set in the layout, normally 320), and
// the rounded red button of the in-store screens. Scaling happens once, when the layout loads
// them; later changes are not scaled again. Main thread only.
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"

class InStoreAutoFontScaleLabel : public ui::Label {
public:
    using ui::Label::Label;
    // Same face at its size times screen width / baseUiSize; no scaling without a design width.
    void awakeFromNib() override;
    float baseUiSize = 0;
};

class InStoreAutoScaleLayoutConstraint : public ui::LayoutConstraint {
public:
    // Constant times screen width / baseUiSize; no scaling without a design width.
    void awakeFromNib() override;
    float baseUiSize = 0;
};

class InStoreRoundedButtonView : public ui::Button {
public:
    using ui::Button::Button;
    // Rounds the corners (3 points) and clips to them; draws nothing itself.
    void drawRect(const ui::Rect& rect) override;
    // Red while enabled, grey while disabled.
    void setEnabled(bool enabled) override;
};
