// Nib "InStoreToastNotification": the zone toast at its 320-point design size. The strip inside
// it is as high as the height constraint says and clips the zone's name, so it drops open from the
// top edge as the constraint grows.
#include "instore/InStoreToastNotification.h"

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"

namespace {

constexpr double kWidth = 320, kHeight = 40, kLabelInset = 12;

void buildToast(ui::NibLoader& loader) {
    auto toast = loader.make<InStoreToastNotification>(ui::Rect{0, 0, kWidth, kHeight});
    toast->setOpaque(false);
    auto strip = loader.make<ui::View>(ui::Rect{0, 0, kWidth, kHeight});
    strip->setBackgroundColor(ui::Color::colorWithRed(0.2, 0.2, 0.2, 0.9));
    strip->setClipsToBounds(true);
    toast->addSubview(strip);
    auto label = loader.make<ui::Label>(ui::Rect{kLabelInset, 0, kWidth - 2 * kLabelInset, kHeight});
    label->setTextColor(ui::Color::whiteColor());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(ui::Font::fontWithName("OrvaneSorel-Medium", 14));
    strip->addSubview(label);

    auto height = loader.constraint(toast, strip, ui::LayoutAttribute::Height, nullptr,
                                    ui::LayoutAttribute::NotAnAttribute, kHeight, "viewHeight");
    std::weak_ptr<ui::View> weakStrip = strip, weakLabel = label;
    std::weak_ptr<ui::LayoutConstraint> weakHeight = height;
    toast->setLayoutFunction([weakStrip, weakLabel, weakHeight](ui::View& view) {
        auto s = weakStrip.lock();
        auto l = weakLabel.lock();
        auto h = weakHeight.lock();
        if (!s || !l || !h) return;
        const ui::Rect b = view.bounds();
        s->setFrame({0, 0, b.width(), h->constant()});
        l->setFrame({kLabelInset, 0, b.width() - 2 * kLabelInset, b.height()});
    });

    toast->zoneLabel = label;
    toast->viewHeight = height;
    loader.addTopLevel(toast);
}

const ui::NibRegistrar toastNib("InStoreToastNotification", buildToast);

}  // namespace
