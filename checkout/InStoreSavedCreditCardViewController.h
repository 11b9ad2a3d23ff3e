// The saved-card picker: the account's stored cards with a check mark on the chosen one, the
// chosen card's number mask, type and expiry, and its security code and billing ZIP code checked on
// every keystroke. Continue (enabled while both are valid) opens a new review in its saved-card
// mode. It sends nothing and stores nothing.
//
// Storyboard "InStoreCart", identifier "inStoreSavedCredit"; the sign-in opens it with at least
// one card. Its observations end when it is destroyed. Main thread only.
#pragma once

#include "checkout/InStoreCreditCardsResponse.h"
#include "instore/InStoreRotationController.h"

#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

// One stored card's row; no behaviour of its own.
class CreditCardCollectionCellView : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "cardcollectionCellID";
    using ui::CollectionViewCell::CollectionViewCell;

    std::weak_ptr<ui::Label> title;
    std::weak_ptr<ui::ImageView> iconImageView;
    std::weak_ptr<ui::ImageView> checkBoxImageView;
};
using CreditCardCollectionCellViewRef = std::shared_ptr<CreditCardCollectionCellView>;

class InStoreSavedCreditCardViewController : public InStoreRotationController,
                                             public ui::TextFieldDelegate,
                                             public ui::CollectionViewDataSource,
                                             public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kCheckImage = "Icon-Check-Red-16";

    void viewDidLoad() override;

    void customNavigationBackButton();
    void setNavigationCotllerColor();
    void loadData();
    void pop();
    // Makes the card the chosen one: the check mark, the three labels, the list reloaded.
    void chooseCard(const InStoreCreditCardModelRef& card);

    void validateCardVerfication(const fnd::Notification& notification);
    void validateZipCode(const fnd::Notification& notification);
    void validateVisual(ui::TextField& textField, bool isValid);
    void isAllFeildsValid();
    void continueButtonClicked(ui::Button& sender);

    void handleSingleTap(ui::GestureRecognizer& recognizer);
    // Without a notification (a field began editing) it uses the keyboard frame last stored.
    void keyboardChangeState(const fnd::Notification* notification);

    void textFieldDidBeginEditing(ui::TextField& textField) override;
    void textFieldDidEndEditing(ui::TextField& textField) override;
    bool textFieldShouldReturn(ui::TextField& textField) override;

    long numberOfSectionsInCollectionView(ui::CollectionView& collectionView) override;
    long collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    ui::CollectionViewCellRef collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                const ui::IndexPath& indexPath) override;

    // Set by the opener; the amounts and items are passed on unchanged.
    InStoreCreditCardsResponseRef inStoreCreditCardsResponse;
    fnd::Value taxes;
    fnd::Value totalPrice;
    fnd::Value products;

    InStoreCreditCardModelRef selectedInStoreCreditCardModel;
    bool isCreditCardVerificationValid = false;
    bool isZipCodeValid = false;
    std::weak_ptr<ui::TextField> currentTextField;
    ui::Rect kRect;

    std::weak_ptr<ui::Label> creditCardNumberLabel, creditCardTypeLabel, creditCardExpiryLabel;
    std::weak_ptr<ui::TextField> creditCardVerificationNumberTextFeild, zipCodeTextField;
    std::weak_ptr<ui::CollectionView> creditCardCollectionView;
    std::weak_ptr<ui::LayoutConstraint> collectionViewHeightContraint;
    std::weak_ptr<ui::Button> continueButton;
    std::weak_ptr<ui::ScrollView> scrollView;
    std::weak_ptr<ui::LayoutConstraint> scrollViewTopConstraint;

private:
    const std::vector<InStoreCreditCardModelRef>& cards() const;
    void moveForm(double constant);
    void endTapToEndEditing();

    std::vector<fnd::ObserverTokenRef> observations_;
    std::shared_ptr<ui::GestureRecognizer> tap_;
};
