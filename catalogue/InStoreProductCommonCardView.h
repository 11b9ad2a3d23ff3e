// The product page's text card (overview, features, technical specifications): an icon, a title
// and a description from its card dictionary; a tap opens the card's full text on its own page.
// Loaded from the nib "InStoreProductCommonCard", which the card mapper also uses, at 320 x 1
// points and without content, for cards it does not know. Main thread only.
#pragma once

#include "instore/InStoreCardBase.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <memory>

class InStoreProductCommonCardView : public InStoreCardBase {
public:
    using InStoreCardBase::InStoreCardBase;

    // The product page hosting the card.
    void setCurrentController(const ui::ViewControllerRef& controller) override { currentController = controller; }
    // Scales the card to the screen, picks the icon by the card name and shows the title and the
    // description as plain text.
    void setCardDetails() override;
    // The tap action: pushes the text page with the card's HTML description, when it has one.
    void cardTouched();

    std::weak_ptr<ui::ImageView> cardIcon;
    std::weak_ptr<ui::Label> cardNameLabel, cardDescriptionLabel;
    std::weak_ptr<ui::View> cardDescriptionView;
    // Held weakly: the page holds its cards.
    std::weak_ptr<ui::ViewController> currentController;
    float uiBaseSize = 320;
};
