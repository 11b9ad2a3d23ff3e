// The zone cover card, the front card of an explore zone's stack: the name and description of the
// zone the customer stands in, over the zone's cover image, stacked just above the bottom strip.
//
// It fills itself at every draw from the stored zones and the current zone type; a zone found
// once stays shown. With no zone of the current type it hides itself. Main thread only.
#pragma once

#include "instore/InStoreCardStackBase.h"

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

class InStoreCardStackCoverView : public InStoreCardStackBase {
public:
    using InStoreCardStackBase::InStoreCardStackBase;

    // Nothing to fill before the card is drawn.
    void initCard() override {}
    void drawRect(const ui::Rect& rect) override;
    // The rectangle the text needs in the font, wrapped within the size's width.
    static ui::Rect rectForText(const std::string& text, const ui::FontRef& font, ui::Size size);

    std::weak_ptr<ui::Label> zoneLabel, descriptionLabel, titlelabel;
    std::string zoneText, descriptionText;
    bool validZoneInfo = false;
};
