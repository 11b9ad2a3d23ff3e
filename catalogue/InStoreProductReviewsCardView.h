// The product page's reviews card: title, description and the four category scores with their
// bars; a tap pushes the reviews screen with the card's dictionary. Loaded by the card mapper
// from the nib "InStoreProductReviewsCardTemplate", which sets currentController and cardJson,
// runs the base's common set-up, then setCardDetails. Main thread only.
#pragma once

#include "instore/InStoreCardBase.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <memory>

class InStoreProductReviewsCardView : public InStoreCardBase {
public:
    using InStoreCardBase::InStoreCardBase;

    void setCurrentController(const ui::ViewControllerRef& controller) override { currentController = controller; }
    // Scales the card to the screen and fills its texts and category scores.
    void setCardDetails() override;
    // The bar image of a whole-number score (the empty bar outside 1 to 5).
    void setRating(int rating, const std::shared_ptr<ui::ImageView>& ofImageView);
    // The tap action: pushes the reviews screen on the page's navigation controller.
    void cardTouched();

    std::weak_ptr<ui::ImageView> cardIcon;
    std::weak_ptr<ui::Label> cardNameLabel, cardDescriptionLabel;
    std::weak_ptr<ui::View> cardDescriptionView;
    std::weak_ptr<ui::Label> easeOfUserLabelTitle, designLabelTitle, featuresLabelTitle, performanceLabelTitle;
    std::weak_ptr<ui::Label> easeOfUserLable, designLabel, featuresLabel, performanceLabel;
    std::weak_ptr<ui::ImageView> easeOfUserRatingImage, designRatingImage, featuresRatingImage, performanceRatingImage;
    ui::LayoutConstraintRef easeOfUseWidth, easeOfUseHeight, easeOfUseRatingHeight;
    // Held weakly: the page holds its cards.
    std::weak_ptr<ui::ViewController> currentController;
    float uiBaseSize = 320;
};
using InStoreProductReviewsCardViewRef = std::shared_ptr<InStoreProductReviewsCardView>;
