// Pieces the scenes of the storyboard "InStoreCart" share: the white root of the design width,
// labels and buttons in the checkout's fonts, the item list with its row prototype
// ("collectionCellID", a CartProductCollectionCell), and a column layout that stacks boxes down a
// scroll view by their heights.
#pragma once

#include "checkout/CartProductCollectionCell.h"

#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace checkoutscenes {

inline constexpr double kMargin = 10;
inline constexpr double kButtonHeight = 44;

// A white view of the screen's size that follows its container's size.
ui::ViewRef makeRoot(ui::NibLoader& loader);
ui::LabelRef makeLabel(ui::NibLoader& loader, const ui::Rect& frame, const std::string& text, double size,
                       bool bold = false);
// A red button with a white title.
ui::ButtonRef makeButton(ui::NibLoader& loader, const ui::Rect& frame, const std::string& title);
// A box with a caption on the left and a value label on the right; returns the value label.
ui::LabelRef addRow(ui::NibLoader& loader, const ui::ViewRef& box, double y, const std::string& caption);

// A one-section list of cart item rows, without scrolling of its own (its screen scrolls).
ui::CollectionViewRef makeItemList(ui::NibLoader& loader, const ui::Rect& frame);

// One entry of a column: the view, and the constraint that holds its height (none: its frame's).
struct ColumnEntry {
    std::weak_ptr<ui::View> view;
    std::weak_ptr<ui::LayoutConstraint> height;
};
// Lays the entries out one under the other, kMargin apart and inset by kMargin at the sides, and
// sizes the scroll view's content to them.
void layOutColumn(const ui::ScrollViewRef& scroll, std::vector<ColumnEntry> entries);

}  // namespace checkoutscenes
