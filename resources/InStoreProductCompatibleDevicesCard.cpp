// Storyboard "InStoreProductCompatibleDevicesCard", scene "compatibleDevices": the container of the
// compatible-devices card. The card fills the container: its icon and title in a 320 x 60 design
// view (layoutView, which sizes the container on the page), the card's own empty collection view
// under it, and a clear button over the card whose tap is its cardTouched action.
#include "catalogue/InStoreProductCompatibleDevicesCardView.h"

#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"

namespace {

constexpr double kWidth = 320, kHeight = 60, kIconSide = 32;

ui::ViewRef buildCardContainer(ui::ViewController& controller, ui::NibLoader& loader) {
    auto& container = static_cast<InStoreProductCompatibleDevicesController&>(controller);
    auto root = loader.make<ui::View>(ui::Rect{0, 0, kWidth, kHeight});

    auto card = loader.make<InStoreProductCompatibleDevicesCardView>(root->bounds());
    card->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    card->setBackgroundColor(ui::Color::whiteColor());
    root->addSubview(card);

    // The design size the mapper reads: it keeps its frame when the container grows.
    auto layout = loader.make<ui::View>(ui::Rect{0, 0, kWidth, kHeight});
    card->addSubview(layout);
    auto icon = loader.make<InStoreWebImageView>(ui::Rect{15, (kHeight - kIconSide) / 2, kIconSide, kIconSide});
    icon->setContentMode(ui::ContentMode::ScaleAspectFit);
    layout->addSubview(icon);
    auto title = loader.make<ui::Label>(ui::Rect{62, 20, 243, 20});
    title->setFont(ui::Font::fontWithName("OrvaneSorel-Bold", 14));
    title->setTextColor(ui::Color::colorWithRed(0.2, 0.2, 0.2, 1));
    layout->addSubview(title);

    auto collection = loader.make<ui::CollectionView>(ui::Rect{0, kHeight, kWidth, 0});
    collection->setDataSource(card);
    collection->setDelegate(card);
    card->addSubview(collection);
    auto collectionHeight = loader.constraint(card, collection, ui::LayoutAttribute::Height, nullptr,
                                              ui::LayoutAttribute::NotAnAttribute, 0, "collectionViewHeightConstraint");

    auto button = loader.make<ui::Button>(card->bounds());
    button->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    button->accessibilityLabel = "Compatible devices";
    button->addTarget(card, &InStoreProductCompatibleDevicesCardView::cardTouched, ui::ControlEvent::TouchUpInside);
    card->addSubview(button);

    card->titleLabel = title;
    card->imageIcon = icon;
    card->layoutView = layout;
    card->cardButton = button;
    card->compatibleDevicesCollectionView = collection;
    card->collectionViewHeightConstraint = collectionHeight;
    container.inStoreProductCompatibleDevicesCardView = card;
    return root;
}

const ui::StoryboardRegistrar compatibleDevicesCard(
    "InStoreProductCompatibleDevicesCard", "compatibleDevices",
    {[](ui::NibLoader& loader) { return loader.make<InStoreProductCompatibleDevicesController>(); },
     buildCardContainer, {}});

}  // namespace
