// Nib "AppointmentCardTemplates": the workshops and appointments card at its design size
// (140 x 150, two to a row of the home): the picture over the title and subtitle, the red count
// circle in the top right corner and the whole card a button.
#include "booking/InStoreAppointmentCardView.h"
#include "instore/InStoreStyle.h"
#include "resources/HomeCardLayout.h"

#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Nib.h"

#include <initializer_list>

namespace {

constexpr double kWidth = 140, kHeight = 150;

void buildAppointmentCard(ui::NibLoader& loader) {
    auto card = loader.make<InStoreAppointmentCardView>(ui::Rect{0, 0, kWidth, kHeight});
    card->setBackgroundColor(ui::Color::whiteColor());
    const ui::Rect imageFrame{0, 0, kWidth, 80}, titleFrame{10, 84, 120, 36}, subtitleFrame{10, 120, 120, 22},
        circleFrame{106, 8, 26, 26}, buttonFrame{0, 0, kWidth, kHeight};
    auto image = loader.make<ui::ImageView>(imageFrame);
    image->setContentMode(ui::ContentMode::ScaleAspectFill);
    image->setClipsToBounds(true);
    auto title = homecards::label(loader, titleFrame, "OrvaneSorel-Medium", 14, 2);
    auto subtitle = homecards::label(loader, subtitleFrame, "OrvaneSorel-Book", 11);
    auto circle = loader.make<ui::View>(circleFrame);
    circle->setBackgroundColor(InStoreStyle::red());
    // The circle keeps its size, so it stays round, and its place in the corner.
    circle->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleBottomMargin);
    auto count = homecards::label(loader, {0, 0, circleFrame.width(), circleFrame.height()}, "OrvaneSorel-Medium", 13);
    count->setTextColor(ui::Color::whiteColor());
    count->setTextAlignment(ui::TextAlignment::Center);
    count->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    circle->addSubview(count);
    auto button = loader.make<ui::Button>(buttonFrame);
    for (const ui::ViewRef& part : std::initializer_list<ui::ViewRef>{image, title, subtitle, circle, button})
        card->addSubview(part);
    button->addTarget(card, &InStoreAppointmentCardView::cardTouched, ui::ControlEvent::TouchUpInside);
    homecards::layOutScaled(card, {kWidth, kHeight},
                            {{image, imageFrame}, {title, titleFrame}, {subtitle, subtitleFrame},
                             {button, buttonFrame}});

    card->imageView = image;
    card->titleLabel = title;
    card->subtitleLabel = subtitle;
    card->circleView = circle;
    card->circleLabel = count;
    loader.addTopLevel(card);
}

const ui::NibRegistrar appointmentCardNib("AppointmentCardTemplates", buildAppointmentCard);

}  // namespace
