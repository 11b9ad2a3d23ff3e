// Nibs "InStoreCardStackCover" and "InStoreCardStackProduct": the two zone stack cards at their
// design size. The stack sizes each card to its container, so the parts follow the card's edges:
// the image fills what the bottom strip leaves, the strip keeps its height at the bottom, and the
// dimming overlay covers everything without taking touches.
#include "instore/InStoreCardStackCoverView.h"
#include "instore/InStoreCardStackProductView.h"
#include "instore/cardStackView.h"
#include "resources/StackCardOverlay.h"

#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"

namespace {

// The design size that the builders' frames are computed from. When a stack resizes a card, the
// autoresizing masks carry the parts along, so these frames matter for the margins they set up.
constexpr double kWidth = 280, kHeight = 360, kStripHeight = 64, kInset = 12;

ui::ColorRef darkGrey() { return ui::Color::colorWithRed(0.2, 0.2, 0.2, 1); }

// Both dimensions stretch while the margins stay fixed. An image built 296 high in the 360-point
// card keeps its 64 points below, so in a 420-point card it becomes 356 high.
ui::ImageViewRef addImage(ui::NibLoader& loader, const ui::ViewRef& card, double height) {
    auto image = loader.make<ui::ImageView>(ui::Rect{0, 0, kWidth, height});
    image->setContentMode(ui::ContentMode::ScaleAspectFill);
    image->setClipsToBounds(true);
    image->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    card->addSubview(image);
    return image;
}

ui::ViewRef addStrip(ui::NibLoader& loader, const ui::ViewRef& card) {
    auto strip = loader.make<ui::View>(ui::Rect{0, kHeight - kStripHeight, kWidth, kStripHeight});
    strip->setBackgroundColor(ui::Color::whiteColor());
    // Only the width and the top margin may change, which holds the strip's height and keeps it on
    // the bottom edge. If the card grows from 360 to 420, the strip moves from 296 to 356 and
    // stays 64 high.
    strip->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
    card->addSubview(strip);
    return strip;
}

ui::LabelRef addLabel(ui::NibLoader& loader, const ui::ViewRef& parent, const ui::Rect& frame, const char* font,
                      double size, ui::ColorRef color) {
    auto label = loader.make<ui::Label>(frame);
    label->setFont(ui::Font::fontWithName(font, size));
    label->setTextColor(std::move(color));
    parent->addSubview(label);
    return label;
}

// The base's outlets, the overlay over everything else, and the card as the nib's first object.
void finishCard(ui::NibLoader& loader, const std::shared_ptr<InStoreCardStackBase>& card, const ui::ImageViewRef& image,
                const ui::ViewRef& strip) {
    card->imageView = image;
    card->bottomView = strip;
    // Later subviews lie above earlier ones, so the overlay covers the card only if it is added
    // last. Builders therefore call finishCard after adding all their other parts.
    card->overlayView = addStackCardOverlay(loader, card, ui::Rect{0, 0, kWidth, kHeight});
    loader.addTopLevel(card);
}

// Builds the cover card, where text lies directly on the picture.
void buildCover(ui::NibLoader& loader) {
    auto card = loader.make<InStoreCardStackCoverView>(ui::Rect{0, 0, kWidth, kHeight});
    card->setBackgroundColor(ui::Color::whiteColor());
    // Takes the full card height, unlike the product card's image, so the picture shows through
    // the translucent strip.
    auto image = addImage(loader, card, kHeight);
    auto strip = addStrip(loader, card);
    // Replaces the white that addStrip sets, as the hint on it is white.
    strip->setBackgroundColor(ui::Color::colorWithRed(0, 0, 0, 0.4));
    auto hint = addLabel(loader, strip, {kInset, 0, kWidth - 2 * kInset, kStripHeight}, "OrvaneSorel-Book", 12,
                         ui::Color::whiteColor());
    hint->setText("Swipe to see what this zone holds");
    hint->setAutoresizingMask(ui::FlexibleWidth);

    // The title, zone and description share x 12 and a width of 280 - 2 * 12 = 256. Their y is 0
    // in all three cases, so their vertical places do not come from this builder.
    const ui::Rect label{kInset, 0, kWidth - 2 * kInset, 20};
    auto title = addLabel(loader, card, label, "OrvaneSorel-Medium", 12, ui::Color::whiteColor());
    title->setText("YOU ARE IN");
    auto zone = addLabel(loader, card, {kInset, 0, label.width(), 26}, "OrvaneSorel-Bold", 22, ui::Color::whiteColor());
    auto description = addLabel(loader, card, label, "OrvaneSorel-Book", 13, ui::Color::whiteColor());
    // Zero lifts the limit on lines, so the text may wrap to as many as its frame can show.
    description->setNumberOfLines(0);
    description->setLineBreakMode(ui::LineBreakMode::WordWrap);

    card->titlelabel = title;
    card->zoneLabel = zone;
    card->descriptionLabel = description;
    finishCard(loader, card, image, strip);
}

// Builds the product card: the picture with a button over it, and a strip with name, rating and
// price.
void buildProduct(ui::NibLoader& loader) {
    auto card = loader.make<InStoreCardStackProductView>(ui::Rect{0, 0, kWidth, kHeight});
    card->setBackgroundColor(ui::Color::whiteColor());
    // Ends where the strip begins, 360 - 64 = 296, so the two do not overlap.
    auto image = addImage(loader, card, kHeight - kStripHeight);
    // Overrides the fill mode from addImage so that the whole product is visible rather than
    // cropped.
    image->setContentMode(ui::ContentMode::ScaleAspectFit);
    // The picture opens the product page; the strip below it is the handle for swiping.
    auto details = loader.make<ui::Button>(image->frame());
    details->accessibilityIdentifier = "viewProductDetails";
    // Has the same frame and mask as the image, so the tappable area keeps matching the picture
    // when the card is resized.
    details->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    card->addSubview(details);
    details->addTarget(card, &InStoreCardStackProductView::viewProductDetails, ui::ControlEvent::TouchUpInside);

    auto strip = addStrip(loader, card);
    auto name = addLabel(loader, strip, {kInset, 6, kWidth - 2 * kInset, 20}, "OrvaneSorel-Bold", 14, darkGrey());
    name->setAutoresizingMask(ui::FlexibleWidth);
    // An empty 81 by 25 container for the rating. It ends at x 93, well clear of the price, which
    // starts at 280 - 12 - 100 = 168.
    auto rating = loader.make<ui::View>(ui::Rect{kInset, 28, 81, 25});
    strip->addSubview(rating);
    auto price = addLabel(loader, strip, {kWidth - kInset - 100, 33, 100, 20}, "OrvaneSorel-Medium", 14, darkGrey());
    price->setTextAlignment(ui::TextAlignment::Right);
    // Only the left margin gives way, so the price stays 12 points from the right edge at any
    // strip width.
    price->setAutoresizingMask(ui::FlexibleLeftMargin);

    card->starRatingContainer = rating;
    card->priceLabel = price;
    card->productNameLabel = name;
    finishCard(loader, card, image, strip);
}

// The names come from cardStackView's own constants, so the registration and the class that owns
// those names can't drift apart.
const ui::NibRegistrar coverNib(cardStackView::kCoverNib, buildCover);
const ui::NibRegistrar productNib(cardStackView::kProductNib, buildProduct);

}  // namespace
