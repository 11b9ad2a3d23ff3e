// The dimming overlay of a card in a stack, which the stack darkens as the card falls back: over
// the whole card, black, invisible at the front, taking no touches, and following the card's size.
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Nib.h"
#include "platform/ui/View.h"

inline ui::ViewRef addStackCardOverlay(ui::NibLoader& loader, const ui::ViewRef& card, const ui::Rect& frame) {
    auto overlay = loader.make<ui::View>(frame);
    overlay->setBackgroundColor(ui::Color::blackColor());
    overlay->setAlpha(0);
    overlay->setUserInteractionEnabled(false);
    overlay->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    card->addSubview(overlay);
    return overlay;
}
