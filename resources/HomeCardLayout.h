// What the store-home card nibs share: labels in the in-store faces, and a layout that keeps
// each part of a card where its design put it while the card takes a size scaled from its
// 320-point design.
#pragma once

#include "platform/ui/CollectionView.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ImageView.h"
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

// A horizontally paged strip whose pages (made by `page`, when given, under "cell") lie edge to
// edge.
ui::CollectionViewRef pagedStrip(ui::NibLoader& loader, const ui::Rect& frame,
                                 ui::CollectionView::CellFactory page = nullptr);

// A page's background picture, filling the page and cropped to it.
ui::ImageViewRef pageBackground(const ui::ViewRef& page);

}  // namespace homecards
