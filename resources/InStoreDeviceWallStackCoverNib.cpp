// Nib "InStoreDeviceWallStackCover": the device-wall face card at its design size, the cover image
// with its shade, the title and description over the image's lower part, and the button at the
// bottom; a touch-taking overlay over everything for the time a request runs.
#include "devicewall/InStoreDeviceWallStackCover.h"
#include "resources/StackCardOverlay.h"

#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"

namespace {

// The image takes the top 300 points. The button's top is 360 - 40 - 10 = 310, which leaves 10
// points above and below it.
constexpr double kWidth = 280, kHeight = 360, kImageHeight = 300, kButtonWidth = 200, kButtonHeight = 40;

// White text suits labels that lie on the shaded picture. Zero lines lets the text wrap without a
// limit on the count, within the frame it is given.
ui::LabelRef addLabel(ui::NibLoader& loader, const ui::ViewRef& parent, const ui::Rect& frame, const char* font,
                      double size) {
    auto label = loader.make<ui::Label>(frame);
    label->setFont(ui::Font::fontWithName(font, size));
    label->setTextColor(ui::Color::whiteColor());
    label->setNumberOfLines(0);
    parent->addSubview(label);
    return label;
}

// The parts have fixed frames and no autoresizing masks here, so they keep their design positions
// if the card changes size.
const ui::NibRegistrar faceCard("InStoreDeviceWallStackCover", [](ui::NibLoader& loader) {
    auto card = loader.make<InStoreDeviceWallStackCover>(ui::Rect{0, 0, kWidth, kHeight});
    card->setBackgroundColor(ui::Color::whiteColor());
    auto image = loader.make<ui::ImageView>(ui::Rect{0, 0, kWidth, kImageHeight});
    image->setContentMode(ui::ContentMode::ScaleAspectFill);
    image->setClipsToBounds(true);
    card->addSubview(image);
    // Added between the image and the labels: it darkens the picture to make white text readable
    // but leaves the text itself at full brightness. It must keep the image's frame to cover it
    // exactly.
    auto shade = loader.make<ui::View>(image->frame());
    shade->setBackgroundColor(ui::Color::colorWithWhite(0, 0.3));
    shade->setUserInteractionEnabled(false);
    card->addSubview(shade);
    // The three labels stack without gaps at 150, 170 and 200 and end at 240, inside the image.
    // Their width is 280 - 2 * 14 = 252.
    auto zone = addLabel(loader, card, {14, 150, 252, 20}, "OrvaneSorel-Medium", 14);
    auto title = addLabel(loader, card, {14, 170, 252, 30}, "OrvaneSorel-Bold", 24);
    auto description = addLabel(loader, card, {14, 200, 252, 40}, "OrvaneSorel-Medium", 14);
    auto button = loader.make<ui::Button>(
        ui::Rect{(kWidth - kButtonWidth) / 2, kHeight - kButtonHeight - 10, kButtonWidth, kButtonHeight});
    button->setTitle("Start comparing");
    button->setTitleColor(ui::Color::whiteColor());
    button->addTarget(card, &InStoreDeviceWallStackCover::onStartCompare, ui::ControlEvent::TouchUpInside);
    card->addSubview(button);
    // Comes after all other subviews so that it can cover the button too and stop a second tap
    // while it is showing.
    auto overlay = addStackCardOverlay(loader, card, ui::Rect{0, 0, kWidth, kHeight});

    card->imageView = image;
    card->imageShader = shade;
    card->zoneLabel = zone;
    card->titlelabel = title;
    card->descriptionLabel = description;
    card->btn = button;
    card->overlayView = overlay;
    // Hands the finished card to the loader; the lambda has no return value to carry it.
    loader.addTopLevel(card);
});

}  // namespace
