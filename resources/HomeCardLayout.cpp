#include "resources/HomeCardLayout.h"

#include "instore/InStoreStyle.h"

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
    std::vector<std::pair<std::weak_ptr<ui::View>, ui::Rect>> weakParts;
    for (const auto& [view, frame] : parts) weakParts.emplace_back(view, frame);
    card->setLayoutFunction([weakParts, design](ui::View& view) {
        const double sx = view.bounds().width() / design.width, sy = view.bounds().height() / design.height;
        for (const auto& [weak, f] : weakParts)
            if (auto part = weak.lock()) part->setFrame({f.x() * sx, f.y() * sy, f.width() * sx, f.height() * sy});
    });
}

}  // namespace homecards
