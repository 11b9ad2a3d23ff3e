/*
 * Fills the reviews card from its dictionary and opens the full reviews screen on a tap. Set-up
 * first scales the frame, constraints and fonts from a 320-point design width, then writes the
 * texts and category scores. The scoring is shared with the reviews screen, which receives the
 * same dictionary.
 */
#include "catalogue/InStoreProductReviewsCardView.h"

#include "catalogue/InStoreProductReviewDetailController.h"
#include "catalogue/InStoreProductSubPage.h"
#include "catalogue/InStoreReviewScores.h"
#include "services/Utils.h"

void InStoreProductReviewsCardView::setCardDetails() {
    uiBaseSize = 320;
    const float s = Utils::uiScreenPercentage(uiBaseSize);
    setFrame(Utils::changeFrameFromScreenPercentage(frame(), uiBaseSize));
    // Multiplies the present constant, so set-up must run once per loaded card: at a factor of
    // 1.25, 40 becomes 50, and a second run would make it 62.5.
    for (const auto& constraint : {easeOfUseHeight, easeOfUseWidth})
        if (constraint) constraint->setConstant(constraint->constant() * s);
    for (const auto& label : {cardNameLabel, easeOfUserLable, easeOfUserLabelTitle, designLabel, designLabelTitle,
                              featuresLabel, featuresLabelTitle, performanceLabel, performanceLabelTitle})
        Utils::changeFontSizeFromScreenPercentage(label.lock(), uiBaseSize);
    if (easeOfUseRatingHeight) easeOfUseRatingHeight->setConstant(easeOfUseRatingHeight->constant() * s);

    if (auto label = cardNameLabel.lock()) label->setText(cardJson["displaytitle"].stringValue());
    if (auto label = cardDescriptionLabel.lock()) label->setText(cardJson["displaydescription"].stringValue());

    reviews::fillCategories(cardJson, {{{easeOfUserLable, easeOfUserRatingImage},
                                        {designLabel, designRatingImage},
                                        {featuresLabel, featuresRatingImage},
                                        {performanceLabel, performanceRatingImage}}});
}

void InStoreProductReviewsCardView::setRating(int rating, const std::shared_ptr<ui::ImageView>& ofImageView) {
    reviews::setRating(rating, ofImageView);
}

void InStoreProductReviewsCardView::cardTouched() {
    const fnd::Value json = cardJson;
    // The set-up lambda borrows the local json, so it has to run before this method returns.
    InStoreProductSubPage::push<InStoreProductReviewDetailController>(
        currentController.lock(), "inStoreProductReviewDetailController",
        [&json](InStoreProductReviewDetailController& screen) { screen.cardJson = json; });
}
