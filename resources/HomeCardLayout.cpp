/*
 * Builds the pieces that store-home cards are assembled from: styled labels, a paged horizontal
 * strip, a page background and a proportional layout. Views made through the loader are returned
 * without a parent, so the caller adds them, while the background adds itself to its page. The
 * scaling layout stays on the card and runs again whenever the card is laid out.
 */
#include "resources/HomeCardLayout.h"

#include "instore/InStoreStyle.h"

#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/Font.h"

namespace homecards {

ui::LabelRef label(ui::NibLoader& loader, const ui::Rect& frame, const char* face, double size, int lines) {
    auto made = loader.make<ui::Label>(frame);
    made->setFont(ui::Font::fontWithName(face, size));
    made->setTextColor(InStoreStyle::darkGrey());
    made->setNumberOfLines(lines);
    return made;
}

void layOutScaled(const ui::ViewRef& card, ui::Size design,
                  const std::vector<std::pair<ui::ViewRef, ui::Rect>>& parts) {
    // Weak references keep the card's own layout function from holding parts alive; a part that is
    // gone is skipped.
    std::vector<std::pair<std::weak_ptr<ui::View>, ui::Rect>> weakParts;
    for (const auto& [view, frame] : parts) weakParts.emplace_back(view, frame);
    card->setLayoutFunction([weakParts, design](ui::View& view) {
        // The axes scale separately, so a changed aspect ratio stretches the parts. With a 320 by
        // 200 design and a 640 by 300 card, {10, 20, 100, 40} becomes {20, 30, 200, 60}. Both
        // design sides must be non-zero.
        const double sx = view.bounds().width() / design.width, sy = view.bounds().height() / design.height;
        for (const auto& [weak, f] : weakParts)
            if (auto part = weak.lock()) part->setFrame({f.x() * sx, f.y() * sy, f.width() * sx, f.height() * sy});
    });
}

ui::CollectionViewRef pagedStrip(ui::NibLoader& loader, const ui::Rect& frame, ui::CollectionView::CellFactory page) {
    auto layout = ui::CollectionViewFlowLayout::layout();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    // Zero spacing keeps the pages aligned with the paging step; any gap would shift each further
    // page a little more.
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    auto strip = loader.make<ui::CollectionView>(frame, layout);
    strip->setPagingEnabled(true);
    strip->showsHorizontalScrollIndicator = false;
    if (page) strip->registerNib(std::move(page), "cell");
    return strip;
}

ui::ImageViewRef pageBackground(const ui::ViewRef& page) {
    auto background = std::make_shared<ui::ImageView>(page->bounds());
    background->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    background->setContentMode(ui::ContentMode::ScaleAspectFill);
    background->setClipsToBounds(true);
    // Goes on top of the subviews present so far, so call this before adding the page's content.
    page->addSubview(background);
    return background;
}

}  // namespace homecards
