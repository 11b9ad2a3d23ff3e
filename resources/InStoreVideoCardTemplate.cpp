// Nib "InStoreVideoCardTemplate": the video card at its 320-point design size, the poster filling
// it under a play mark, the video's address along the bottom, and a clear button over all of it
// whose tap is the card's cardTouched action.
#include "catalogue/InStoreProductVideoCardView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"

namespace {

constexpr double kWidth = 290, kHeight = 163, kPlaySide = 44, kNameHeight = 24;

void buildVideoCard(ui::NibLoader& loader) {
    auto card = loader.make<InStoreProductVideoCardView>(ui::Rect{0, 0, kWidth, kHeight});
    card->setBackgroundColor(ui::Color::blackColor());
    card->setClipsToBounds(true);

    auto poster = loader.make<ui::ImageView>(card->bounds());
    poster->setContentMode(ui::ContentMode::ScaleAspectFill);
    card->addSubview(poster);

    auto play = loader.make<ui::ImageView>(
        ui::Rect{(kWidth - kPlaySide) / 2, (kHeight - kPlaySide) / 2, kPlaySide, kPlaySide});
    play->setImage(ui::Image::named("Product-Icon-Play-44"));
    card->addSubview(play);

    auto name = loader.make<ui::Label>(ui::Rect{10, kHeight - kNameHeight, kWidth - 20, kNameHeight});
    name->setFont(ui::Font::fontWithName("OrvaneSorel-Book", 11));
    name->setTextColor(ui::Color::whiteColor());
    name->setLineBreakMode(ui::LineBreakMode::TruncateMiddle);
    card->addSubview(name);

    auto tapArea = loader.make<ui::Button>(card->bounds());
    tapArea->accessibilityLabel = "Play video";
    tapArea->addTarget(card, &InStoreProductVideoCardView::cardTouched, ui::ControlEvent::TouchUpInside);
    card->addSubview(tapArea);

    card->videoBackgroundImage = poster;
    card->videoName = name;
    loader.addTopLevel(card);
}

const ui::NibRegistrar videoCardNib("InStoreVideoCardTemplate", buildVideoCard);

}  // namespace
