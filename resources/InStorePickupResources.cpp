// Nib "InStorePickupCards": the in-store pickup card at its design size (290 x 100), the picture
// at the left and the title over the description at its right, the whole card tappable.
// Storyboard "InStorePickup", scene "InStorePickupController": the pickup screen, its order line
// under the bar and the cancel button on the bar's left.
#include "checkout/InStorePickUpCardView.h"
#include "checkout/InStorePickupViewController.h"
#include "resources/HomeCardLayout.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ScreenMetrics.h"
#include "platform/ui/Storyboard.h"

#include <initializer_list>

namespace {

// Two registrar objects at the end tie the builders to their nib and scene names, and nothing else
// in the code here calls the builders. Each builder makes its views, wires the tap or cancel
// action to a method of the card or controller, and stores the parts in the fields that class
// works with. The card's frames serve twice: they create the parts and they are the design frames
// handed to the scaling layout, so one change to a rectangle reaches both uses.
constexpr double kWidth = 290, kHeight = 100, kMargin = 20;

void buildPickupCard(ui::NibLoader& loader) {
    auto card = loader.make<InStorePickUpCardView>(ui::Rect{0, 0, kWidth, kHeight});
    card->setBackgroundColor(ui::Color::whiteColor());
    // The picture ends at x = 90 and the texts start at 100, a gap of 10; they end at 275, leaving
    // 15 at the right. The title covers y 12 to 52 and the description 54 to 90.
    const ui::Rect imageFrame{0, 0, 90, kHeight}, titleFrame{100, 12, 175, 40}, descriptionFrame{100, 54, 175, 36};
    auto image = loader.make<ui::ImageView>(imageFrame);
    image->setContentMode(ui::ContentMode::ScaleAspectFit);
    auto title = homecards::label(loader, titleFrame, "OrvaneSorel-Medium", 14, 2);
    auto description = homecards::label(loader, descriptionFrame, "OrvaneSorel-Book", 11, 2);
    for (const ui::ViewRef& part : std::initializer_list<ui::ViewRef>{image, title, description}) card->addSubview(part);
    homecards::layOutScaled(card, {kWidth, kHeight},
                            {{image, imageFrame}, {title, titleFrame}, {description, descriptionFrame}});
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(card, &InStorePickUpCardView::handleTap);
    card->addGestureRecognizer(tap);

    card->imageView = image;
    card->titleLabel = title;
    card->descriptionLabel = description;
    loader.addTopLevel(card);
}

ui::ViewRef buildPickupScreen(ui::ViewController& controller, ui::NibLoader& loader) {
    // The cast is unchecked. It holds because the scene's registrar pairs this builder with a
    // factory that makes an InStorePickupViewController; pairing it with another controller type
    // would be undefined behaviour.
    auto& screen = static_cast<InStorePickupViewController&>(controller);
    const ui::Rect bounds = ui::screenBounds();
    auto root = loader.make<ui::View>(ui::Rect{{0, 0}, bounds.size});
    root->setBackgroundColor(ui::Color::whiteColor());
    // The width leaves kMargin on both sides, so a screen 320 wide gives a label of 280.
    auto order = homecards::label(loader, {kMargin, 30, bounds.width() - 2 * kMargin, 60}, "OrvaneSorel-Medium", 16, 3);
    root->addSubview(order);

    auto cancel = std::make_shared<ui::BarButtonItem>("Cancel", ui::BarButtonItemStyle::Plain);
    cancel->setTarget(screen.selfAs<InStorePickupViewController>(), &InStorePickupViewController::onCancel);
    screen.navigationItem()->setLeftBarButtonItem(cancel);
    screen.orderLbl = order;
    return root;
}

// Registration is a side effect of constructing these objects during static initialisation, so
// they must stay at namespace scope even though nothing refers to them by name.
const ui::NibRegistrar pickupCardNib("InStorePickupCards", buildPickupCard);
const ui::StoryboardRegistrar pickupScene(
    "InStorePickup", "InStorePickupController",
    {[](ui::NibLoader& loader) { return loader.make<InStorePickupViewController>(); }, buildPickupScreen, {}});

}  // namespace
