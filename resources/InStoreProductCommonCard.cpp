// Nib "InStoreProductCommonCard": the product text card at its 320-point design size, the icon at
// the left (empty until the card picks one by its name), the title over the description at its
// right; a tap anywhere on the card is its cardTouched action. It clips, so the 1-point placeholder
// shows nothing of it.
#include "catalogue/InStoreProductCommonCardView.h"

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"

namespace {

constexpr double kWidth = 320, kHeight = 120;

void buildCommonCard(ui::NibLoader& loader) {
    auto card = loader.make<InStoreProductCommonCardView>(ui::Rect{0, 0, kWidth, kHeight});
    card->setBackgroundColor(ui::Color::whiteColor());
    card->setClipsToBounds(true);

    auto icon = loader.make<ui::ImageView>(ui::Rect{15, 15, 32, 32});
    icon->setContentMode(ui::ContentMode::ScaleAspectFit);
    card->addSubview(icon);

    auto name = loader.make<ui::Label>(ui::Rect{62, 12, 243, 20});
    name->setFont(ui::Font::fontWithName("OrvaneSorel-Bold", 14));
    name->setTextColor(ui::Color::colorWithRed(0.2, 0.2, 0.2, 1));
    card->addSubview(name);

    auto descriptionView = loader.make<ui::View>(ui::Rect{62, 36, 243, 72});
    card->addSubview(descriptionView);
    auto description = loader.make<ui::Label>(descriptionView->bounds());
    description->setFont(ui::Font::fontWithName("OrvaneSorel-Book", 12));
    description->setTextColor(ui::Color::colorWithRed(0.2, 0.2, 0.2, 1));
    description->setNumberOfLines(4);
    descriptionView->addSubview(description);

    auto tap = loader.make<ui::TapGestureRecognizer>();
    tap->addTarget(card, &InStoreProductCommonCardView::cardTouched);
    card->addGestureRecognizer(tap);

    card->cardIcon = icon;
    card->cardNameLabel = name;
    card->cardDescriptionLabel = description;
    card->cardDescriptionView = descriptionView;
    loader.addTopLevel(card);
}

const ui::NibRegistrar commonCardNib("InStoreProductCommonCard", buildCommonCard);

}  // namespace
