/*
 * Draws the cover by requesting its image, looking up the current zone and laying its texts out
 * from the bottom strip upwards. All of this happens in drawRect, so each draw picks up the stored
 * zones and current type again; the image itself comes back later through the base class's arrival
 * handler.
 */
#include "instore/InStoreCardStackCoverView.h"

#include "instore/InStoreVisit.h"
#include "services/InStoreGlobals.h"
#include "services/WebServiceManager.h"

namespace {

// Share of the cover's width the texts take, and their height bound.
constexpr double kTextShare = 0.75, kTextHeightBound = 200;
// With the strip at y 500, a description 40 high starts at 450, a zone label 20 high at 425 and a
// title 30 high at 390.
constexpr double kDescriptionGap = 10, kLabelGap = 5;

}  // namespace

ui::Rect InStoreCardStackCoverView::rectForText(const std::string& text, const ui::FontRef& font, ui::Size size) {
    return ui::boundingRectWithSize(text, size, font ? *font : *ui::Font::systemFontOfSize(12));
}

void InStoreCardStackCoverView::drawRect(const ui::Rect& rect) {
    InStoreCardStackBase::drawRect(rect);
    WebServiceManager::sharedWebServiceManager().downloadImageWithURLString(imageUrl());

    for (const fnd::Value& zone : gInStoreZones.elements()) {
        // The first zone of the current type wins. If none matches, the texts and validZoneInfo
        // from an earlier draw are kept.
        if (zone["type"].intValue() != gInStoreBeaconType) continue;
        zoneText = zone["name"].stringValue();
        descriptionText = zone["displaydescription"].stringValue();
        validZoneInfo = true;
        break;
    }
    if (!validZoneInfo) {
        setHidden(true);
        return;
    }

    auto description = descriptionLabel.lock();
    auto zone = zoneLabel.lock();
    auto title = titlelabel.lock();
    if (!description || !zone || !title) return;
    auto bottom = bottomView.lock();
    const double bottomY = bottom ? bottom->frame().y() : bounds().height();
    const double w = kTextShare * bounds().width();
    const double h = rectForText(descriptionText, description->font(), {w, kTextHeightBound}).height();

    // Placed first, because the zone label is positioned from this frame and the title from the
    // zone label's.
    description->setFrame({description->frame().x(), bottomY - h - kDescriptionGap, w, h});
    description->setText(descriptionText);
    const ui::Rect d = description->frame();
    zone->setText(zoneText);
    zone->setFrame({d.x(), d.y() - zone->bounds().height() - kLabelGap, w, zone->bounds().height()});
    const ui::Rect z = zone->frame();
    title->setFrame({d.x(), z.y() - title->frame().height() - kLabelGap, title->bounds().width(), title->bounds().height()});
}
