// What the card mapper calls on the cards it makes. Card classes of the in-store home and of the
// product pages derive from InStoreMappedCard (the nib cards through InStoreCardBase) and
// override the operations their row of the mapper's tables calls; the others do nothing. The
// controllers of storyboard cards only supply their card view, through InStoreMappedCardContainer.
// Main thread only.
#pragma once

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include "platform/foundation/Value.h"

#include <memory>

class InStoreMappedCard {
public:
    virtual ~InStoreMappedCard() = default;

    // The card dictionary, given before any set-up.
    virtual void setCardJson(const fnd::Value& cardJson) = 0;
    // Card-specific filling from the card dictionary, after the common set-up.
    virtual void setCardDetails() {}
    // Promo banner: lays out its pages.
    virtual void initView() {}
    // Promotions card: lays out its pages.
    virtual void initPromotions() {}
    // Product banners: the product page that hosts them.
    virtual void setInStoreProductDetailViewController(const ui::ViewControllerRef& controller) { (void)controller; }
    // Reviews, text and compatible-devices cards: the product page that hosts them.
    virtual void setCurrentController(const ui::ViewControllerRef& controller) { (void)controller; }
    // Shop-devices card: the screen that shows it.
    virtual void setParentViewController(const ui::ViewControllerRef& controller) { (void)controller; }
    // Storyboard cards: the view whose frame is the card's design size (the promo banner's
    // promoBannerCollectionView, the banners' and the compatible-devices card's layoutView).
    virtual ui::ViewRef cardLayoutView() const { return nullptr; }
};
using InStoreMappedCardRef = std::shared_ptr<InStoreMappedCard>;

class InStoreMappedCardContainer {
public:
    virtual ~InStoreMappedCardContainer() = default;
    // The card view inside the controller's view (inStorePromoBannerView,
    // inStorePromotionsCardsView, instoreProductBannerView, inStoreProductCompatibleDevicesCardView).
    virtual InStoreMappedCardRef mappedCard() const = 0;
    // The promotions controller's own layoutView, which sizes its card.
    virtual ui::ViewRef cardLayoutView() const { return nullptr; }
};
