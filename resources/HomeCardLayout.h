// What the store-home card nibs share: labels in the in-store faces, and a layout that keeps
// each part of a card where its design put it while the card takes a size scaled from its
// 320-point design.
#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/View.h"

#include <memory>
#include <utility>
#include <vector>

namespace homecards {

// A dark-grey label in `face` at `size` points, on `lines` lines, with its frame.
ui::LabelRef label(ui::NibLoader& loader, const ui::Rect& frame, const char* face, double size, int lines = 1);

// Places each part at its design frame scaled by the card's bounds over `design`.
void layOutScaled(const ui::ViewRef& card, ui::Size design, const std::vector<std::pair<ui::ViewRef, ui::Rect>>& parts);

}  // namespace homecards
