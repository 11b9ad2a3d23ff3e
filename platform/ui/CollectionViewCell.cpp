/*
 * Builds a cell from a clear content view with up to two optional background views behind it.
 * Replacing a background detaches the old view and then places both again, which restores their
 * order and visibility. The selected and highlighted flags are kept separately, and either one
 * alone is enough to show the selected background. Layout stretches all the views present to the
 * cell's bounds.
 */
#include "platform/ui/CollectionViewCell.h"

namespace ui {

CollectionViewCell::CollectionViewCell() { init(); }
CollectionViewCell::CollectionViewCell(const Rect& frame) : CollectionReusableView(frame) { init(); }

void CollectionViewCell::init() {
    contentView_ = std::make_shared<View>(Rect{{}, bounds().size});
    contentView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    contentView_->setBackgroundColor(Color::clearColor());
    addSubview(contentView_);
}

void CollectionViewCell::setBackgroundView(ViewRef view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    placeBackgrounds();
}

void CollectionViewCell::setSelectedBackgroundView(ViewRef view) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    placeBackgrounds();
}

// Backgrounds fill the cell behind the content view, the selected one over the plain one.
void CollectionViewCell::placeBackgrounds() {
    std::size_t index = 0;
    for (auto* v : {&backgroundView_, &selectedBackgroundView_}) {
        if (!*v) continue;
        (*v)->setFrame(Rect{{}, bounds().size});
        (*v)->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        // The index advances only for a background that exists: with both, plain goes to 0 and
        // selected to 1; with the selected one alone, it goes to 0.
        insertSubviewAtIndex(*v, index++);
    }
    if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!(selected_ || highlighted_));
}

void CollectionViewCell::setSelected(bool selected) {
    selected_ = selected;
    if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!(selected_ || highlighted_));
}

void CollectionViewCell::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!(selected_ || highlighted_));
}

void CollectionViewCell::prepareForReuse() {
    // Goes through the virtual setters, so a subclass that overrides them also sees the reset.
    setSelected(false);
    setHighlighted(false);
}

void CollectionViewCell::layoutSubviews() {
    Rect all{{}, bounds().size};
    contentView_->setFrame(all);
    if (backgroundView_) backgroundView_->setFrame(all);
    if (selectedBackgroundView_) selectedBackgroundView_->setFrame(all);
    View::layoutSubviews();
}

}  // namespace ui
