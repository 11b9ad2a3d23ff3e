// The product page's compatible-devices card: a title and an icon; a tap pushes the list of the
// devices the product works with. The card mapper instantiates the container controller (scene
// "compatibleDevices" of the storyboard "InStoreProductCompatibleDevicesCard"), gives its card a
// copy of the card dictionary and the page, and sizes the container from the card's layoutView.
// Main thread only.
#pragma once

#include "instore/InStoreCardBase.h"
#include "instore/InStoreMappedCard.h"
#include "services/InStoreWebImageView.h"

#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <memory>

class InStoreProductCompatibleDevicesCardView : public InStoreCardBase,
                                                public ui::CollectionViewDataSource,
                                                public ui::CollectionViewDelegate {
public:
    using InStoreCardBase::InStoreCardBase;

    // The icon listens for its own picture, so the card starts no image observation of its own.
    void awakeFromNib() override;
    // Shows the title and asks for the icon.
    void drawRect(const ui::Rect& rect) override;
    void setCurrentController(const ui::ViewControllerRef& controller) override { currentController = controller; }
    ui::ViewRef cardLayoutView() const override { return layoutView; }
    // The card button's action: pushes the list with the card dictionary.
    void cardTouched();

    // The card's own collection view stays empty.
    long collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    ui::CollectionViewCellRef collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;

    std::weak_ptr<ui::CollectionView> compatibleDevicesCollectionView;
    ui::ButtonRef cardButton;
    ui::ViewRef layoutView;
    InStoreWebImageViewRef imageIcon;
    ui::LayoutConstraintRef collectionViewHeightConstraint;
    // Held weakly: the page holds its cards.
    std::weak_ptr<ui::ViewController> currentController;
};
using InStoreProductCompatibleDevicesCardViewRef = std::shared_ptr<InStoreProductCompatibleDevicesCardView>;

// The storyboard container of the card; it only hands the card to the mapper.
class InStoreProductCompatibleDevicesController : public ui::ViewController, public InStoreMappedCardContainer {
public:
    InStoreMappedCardRef mappedCard() const override { return inStoreProductCompatibleDevicesCardView.lock(); }

    std::weak_ptr<InStoreProductCompatibleDevicesCardView> inStoreProductCompatibleDevicesCardView;
};
