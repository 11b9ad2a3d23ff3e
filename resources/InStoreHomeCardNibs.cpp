// Nibs of the store-home cards that lead elsewhere, at their design sizes (290 points wide, a row
// of the home less its insets): "InStoreDeviceTradeCard" (the picture at the left, its width
// set by a constraint, the texts at its right), "ShopDevicesCard" (the texts at the left, the
// picture at the right) and "InStoreMapCardTemplate" (the store picture under its title, the
// whole card a button). Also the store picture of the map card.
#include "instore/InStoreDeviceTradeCardView.h"
#include "instore/InStoreMapCardView.h"
#include "instore/ShopDevicesCardView.h"
#include "resources/HomeCardLayout.h"

#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Nib.h"

namespace {

// Builds three card views in code and registers each builder under the nib name it serves. A
// builder makes the card and its subviews at the design size, gives the card a way to place them
// at other sizes, stores the parts in the card's fields and passes the card to the loader as a
// top-level object. The trade card has its own layout function, because its picture's width can
// change while it lives; the other two give fixed design frames to homecards::layOutScaled.
constexpr double kWidth = 290, kHeight = 150;
constexpr double kTradeImageWidth = 110, kTextGap = 10;

void buildTradeCard(ui::NibLoader& loader) {
    auto card = loader.make<InStoreDeviceTradeCardView>(ui::Rect{0, 0, kWidth, kHeight});
    card->setBackgroundColor(ui::Color::whiteColor());
    auto image = loader.make<ui::ImageView>(ui::Rect{0, 0, kTradeImageWidth, kHeight});
    // Aspect fill can draw past the view's edges, so clipping goes with it; without it a wide
    // picture would run under the texts.
    image->setContentMode(ui::ContentMode::ScaleAspectFill);
    image->setClipsToBounds(true);
    card->addSubview(image);
    // The labels start with empty frames, since the layout function below works out their places
    // from the picture's width.
    auto title = homecards::label(loader, {}, "OrvaneSorel-Medium", 16, 2);
    auto subtitle = homecards::label(loader, {}, "OrvaneSorel-Book", 13);
    auto description = homecards::label(loader, {}, "OrvaneSorel-Book", 11, 3);
    for (const auto& text : {title, subtitle, description}) card->addSubview(text);
    // The layout function reads this constant on each pass, so a new value moves the picture's
    // edge and the texts together at the next layout.
    auto imageWidth = loader.constraint(card, image, ui::LayoutAttribute::Width, nullptr,
                                        ui::LayoutAttribute::NotAnAttribute, kTradeImageWidth, "imageWidth");

    // The texts take the room the picture leaves; heights follow the card's.
    std::weak_ptr<ui::View> weakImage = image, weakTitle = title, weakSubtitle = subtitle, weakDescription = description;
    // Weak references keep the stored layout function from prolonging the life of the views and
    // the constraint it places.
    std::weak_ptr<ui::LayoutConstraint> weakWidth = imageWidth;
    card->setLayoutFunction([=](ui::View& view) {
        auto width = weakWidth.lock();
        if (!width) return;
        const ui::Rect b = view.bounds();
        // Heights scale with the card but widths do not. At 290 by 180 with a 110 point picture,
        // sy is 1.2, x is 120 and the texts are 160 wide, so the title sits at y 18 and is 48
        // high.
        const double sy = b.height() / kHeight, x = width->constant() + kTextGap;
        const double textWidth = b.width() - x - kTextGap;
        if (auto v = weakImage.lock()) v->setFrame({0, 0, width->constant(), b.height()});
        if (auto v = weakTitle.lock()) v->setFrame({x, 15 * sy, textWidth, 40 * sy});
        if (auto v = weakSubtitle.lock()) v->setFrame({x, 57 * sy, textWidth, 20 * sy});
        if (auto v = weakDescription.lock()) v->setFrame({x, 80 * sy, textWidth, 55 * sy});
    });

    card->imageView = image;
    card->titleLabel = title;
    card->subtitleLabel = subtitle;
    card->descriptionLabel = description;
    card->imageWidth = imageWidth;
    loader.addTopLevel(card);
}

void buildShopDevicesCard(ui::NibLoader& loader) {
    auto card = loader.make<ShopDevicesCardView>(ui::Rect{0, 0, kWidth, kHeight});
    card->setBackgroundColor(ui::Color::whiteColor());
    // The frames are named because they serve twice, as the starting frames and as the design
    // frames for scaling. The texts end at 165, five points before the picture, which runs from
    // 170 to the card's edge at 290.
    const ui::Rect imageFrame{170, 0, 120, kHeight}, titleFrame{15, 15, 150, 40}, subtitleFrame{15, 57, 150, 20},
        descriptionFrame{15, 80, 150, 55};
    auto image = loader.make<ui::ImageView>(imageFrame);
    image->setContentMode(ui::ContentMode::ScaleAspectFit);
    auto title = homecards::label(loader, titleFrame, "OrvaneSorel-Medium", 16, 2);
    auto subtitle = homecards::label(loader, subtitleFrame, "OrvaneSorel-Book", 13);
    auto description = homecards::label(loader, descriptionFrame, "OrvaneSorel-Book", 11, 3);
    // The element type is spelled out because the image view and the labels have different types,
    // from which a plain braced list could not be deduced.
    for (const ui::ViewRef& part : std::initializer_list<ui::ViewRef>{image, title, subtitle, description})
        card->addSubview(part);
    homecards::layOutScaled(card, {kWidth, kHeight},
                            {{image, imageFrame}, {title, titleFrame}, {subtitle, subtitleFrame},
                             {description, descriptionFrame}});

    card->imageView = image;
    card->titleLabel = title;
    card->subtitleLabel = subtitle;
    card->descriptionLabel = description;
    loader.addTopLevel(card);
}

void buildMapCard(ui::NibLoader& loader) {
    auto card = loader.make<InStoreMapCardView>(ui::Rect{0, 0, kWidth, kHeight});
    card->setBackgroundColor(ui::Color::whiteColor());
    // The title ends at 32 and the picture fills the card from 36 down, 114 points at the design
    // height. The button's frame is the whole card.
    const ui::Rect titleFrame{15, 8, 260, 24}, pictureFrame{0, 36, kWidth, kHeight - 36}, buttonFrame{0, 0, kWidth, kHeight};
    auto title = homecards::label(loader, titleFrame, "OrvaneSorel-Medium", 16);
    auto picture = loader.make<ui::ImageView>(pictureFrame);
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    auto button = loader.make<ui::Button>(buttonFrame);
    button->accessibilityIdentifier = "storeMapCard";
    // The button must be added last: it then lies over the title and the picture and takes touches
    // anywhere on the card.
    for (const ui::ViewRef& part : std::initializer_list<ui::ViewRef>{title, picture, button}) card->addSubview(part);
    button->addTarget(card, &InStoreMapCardView::cardTouched, ui::ControlEvent::TouchUpInside);
    homecards::layOutScaled(card, {kWidth, kHeight},
                            {{title, titleFrame}, {picture, pictureFrame}, {button, buttonFrame}});

    card->titleLabel = title;
    card->backgroundImageView = picture;
    loader.addTopLevel(card);
}

// These constants work through their constructors, which run during static initialization. The
// strings are the lookup names, so a renamed nib must change here as well.
const ui::NibRegistrar tradeCardNib("InStoreDeviceTradeCard", buildTradeCard);
const ui::NibRegistrar shopDevicesCardNib("ShopDevicesCard", buildShopDevicesCard);
const ui::NibRegistrar mapCardNib("InStoreMapCardTemplate", buildMapCard);

}  // namespace
