/*
 * Drives the choice of a stored card and the entry of its security code and ZIP code. Loading the
 * view wires the observers and picks the first card; from then on loading and taps both go through
 * chooseCard, which moves the selection and redraws the list. Each edit of a field updates that
 * field's validity flag, and the two flags together decide whether Continue is enabled. The
 * keyboard handlers share currentTextField and kRect to shift the form so that the edited field
 * stays visible. Continue copies the amounts, items, chosen card and typed text into a new review
 * before pushing it.
 */
#include "checkout/InStoreSavedCreditCardViewController.h"

#include "checkout/CardFieldChecks.h"
#include "checkout/CheckoutStyle.h"
#include "checkout/FormKeyboard.h"
#include "checkout/InStoreReviewOrderViewController.h"

#include "platform/ui/Image.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

#include "platform/foundation/Format.h"


namespace {

// Stands in for the list while no response is set. It must outlive every call, because cards()
// returns a reference and not a copy.
const std::vector<InStoreCreditCardModelRef> kNoCards;

}  // namespace

// The reference points into the response, so it is good only while that response stays in place;
// the methods here call this again instead of keeping it.
const std::vector<InStoreCreditCardModelRef>& InStoreSavedCreditCardViewController::cards() const {
    return inStoreCreditCardsResponse ? inStoreCreditCardsResponse->storedCcInfoList : kNoCards;
}

void InStoreSavedCreditCardViewController::viewDidLoad() {
    InStoreRotationController::viewDidLoad();
    auto self = selfAs<InStoreSavedCreditCardViewController>();
    // The observer blocks capture this weak pointer, so a registration does not keep the screen
    // alive and a late notification finds nothing to call.
    std::weak_ptr<InStoreSavedCreditCardViewController> weak = self;
    auto& center = fnd::NotificationCenter::defaultCenter();

    customNavigationBackButton();
    observations_.push_back(center.addObserver(ui::kKeyboardWillChangeFrameNotification, [weak](const fnd::Notification& n) {
        if (auto screen = weak.lock()) screen->keyboardChangeState(&n);
    }));
    for (const auto& weakField : {creditCardVerificationNumberTextFeild, zipCodeTextField})
        if (auto field = weakField.lock()) field->setDelegate(self);
    if (auto field = creditCardVerificationNumberTextFeild.lock()) field->secureTextEntry = true;
    loadData();
    setNavigationCotllerColor();
    // Both validity flags start false, so Continue starts disabled; after this only
    // isAllFeildsValid changes it.
    if (auto button = continueButton.lock()) button->setEnabled(false);

    using Check = void (InStoreSavedCreditCardViewController::*)(const fnd::Notification&);
    // Pairs each field with its own check. The field is also given as the observed object below,
    // so typing a ZIP code does not run the security code check.
    const std::pair<std::weak_ptr<ui::TextField>, Check> checks[] = {
        {creditCardVerificationNumberTextFeild, &InStoreSavedCreditCardViewController::validateCardVerfication},
        {zipCodeTextField, &InStoreSavedCreditCardViewController::validateZipCode},
    };
    // The block's "check = check" makes a copy under the same name, since a structured binding
    // cannot be captured by name alone before C++20.
    for (const auto& [weakField, check] : checks)
        if (auto field = weakField.lock())
            observations_.push_back(center.addObserver(
                ui::kTextFieldTextDidChangeNotification, fnd::Value(std::static_pointer_cast<fnd::Object>(field)),
                [weak, check = check](const fnd::Notification& n) {
                    if (auto screen = weak.lock()) ((*screen).*check)(n);
                }));

    // Created here but not yet attached to the view: textFieldDidBeginEditing adds it and
    // endTapToEndEditing takes it off, so taps reach it only during editing.
    tap_ = std::make_shared<ui::TapGestureRecognizer>();
    tap_->addTarget(self, &InStoreSavedCreditCardViewController::handleSingleTap);
}

void InStoreSavedCreditCardViewController::customNavigationBackButton() {
    CheckoutStyle::customNavigationBackButton(*this, CheckoutStyle::kBackImage, &InStoreSavedCreditCardViewController::pop);
}

void InStoreSavedCreditCardViewController::setNavigationCotllerColor() {
    CheckoutStyle::setNavigationCotllerColor(*this, "Saved Credit Card");
}

void InStoreSavedCreditCardViewController::pop() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void InStoreSavedCreditCardViewController::loadData() {
    // With an empty list nothing is chosen: the labels keep their text and
    // selectedInStoreCreditCardModel stays as it was.
    if (!cards().empty()) chooseCard(cards().front());
}

void InStoreSavedCreditCardViewController::chooseCard(const InStoreCreditCardModelRef& card) {
    if (!card) return;
    // Every flag is cleared before the new one is set, which keeps at most one card selected and
    // also works when the chosen card is already the selected one. Null entries are skipped.
    for (const auto& each : cards())
        if (each) each->selected = false;
    card->selected = true;
    if (auto label = creditCardExpiryLabel.lock()) label->setText(card->expiryDate.stringValue());
    if (auto label = creditCardTypeLabel.lock()) label->setText(card->creditCardType.stringValue());
    // Last digits of 1234 show as "xxx xxxx xxx 1234".
    if (auto label = creditCardNumberLabel.lock())
        label->setText(fnd::format("xxx xxxx xxx %@", card->last4DigitCreditCardNumber));
    selectedInStoreCreditCardModel = card;
    // Must come after the flags have changed, because the cells read card->selected to show or
    // hide their check mark.
    if (auto list = creditCardCollectionView.lock()) list->reloadData();
}

long InStoreSavedCreditCardViewController::numberOfSectionsInCollectionView(ui::CollectionView&) { return 1; }

long InStoreSavedCreditCardViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long) {
    // Null entries are counted too, so row numbers keep matching positions in cards(); such a row
    // is returned unfilled.
    return static_cast<long>(cards().size());
}

ui::CollectionViewCellRef InStoreSavedCreditCardViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    ui::CollectionViewCellRef row =
        collectionView.dequeueReusableCellWithReuseIdentifier(CreditCardCollectionCellView::kReuseIdentifier, indexPath);
    auto cell = std::dynamic_pointer_cast<CreditCardCollectionCellView>(row);
    const auto index = static_cast<std::size_t>(indexPath.item());
    // A cell of another class, an index past the list or a null card returns the row as dequeued.
    // A negative item turns into a huge unsigned index and fails the same range test.
    if (!cell || index >= cards().size() || !cards()[index]) return row;
    const InStoreCreditCardModelRef& card = cards()[index];
    if (auto title = cell->title.lock()) title->setText(CheckoutStyle::plainText(card->displayLabel));
    cell->setClipsToBounds(true);
    cell->layer()->setBorderColor(CheckoutStyle::borderGrey());
    cell->layer()->setBorderWidth(0.5);
    if (auto check = cell->checkBoxImageView.lock()) {
        check->setImage(ui::Image::named(kCheckImage));
        check->setHidden(!card->selected);
    }
    if (auto icon = cell->iconImageView.lock()) {
        // A reused cell must not keep the icon of the card it showed before.
        const auto name = CheckoutStyle::cardIconName(card->creditCardType);
        icon->setImage(name ? ui::Image::named(*name) : nullptr);
    }
    // Ties the list's height to its content, so it follows the number of cards. It is set again
    // with each cell that gets filled.
    if (auto height = collectionViewHeightContraint.lock())
        height->setConstant(collectionView.collectionViewContentSize().height);
    return cell;
}

void InStoreSavedCreditCardViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&,
                                                                                 const ui::IndexPath& indexPath) {
    const auto index = static_cast<std::size_t>(indexPath.item());
    // A tap on an entry that is null passes this range test and is then ignored by chooseCard.
    if (index < cards().size()) chooseCard(cards()[index]);
}

void InStoreSavedCreditCardViewController::validateCardVerfication(const fnd::Notification& /*notification*/) {
    auto field = creditCardVerificationNumberTextFeild.lock();
    if (!field) return;
    // The flag has to be stored before validateVisual runs, because that call ends by reading both
    // flags to set Continue. The text comes from the field itself, not from the notification.
    isCreditCardVerificationValid = CardFieldChecks::isValidSecurityCode(field->text());
    validateVisual(*field, isCreditCardVerificationValid);
}

void InStoreSavedCreditCardViewController::validateZipCode(const fnd::Notification& /*notification*/) {
    auto field = zipCodeTextField.lock();
    if (!field) return;
    isZipCodeValid = CardFieldChecks::isValidZipCode(field->text());
    validateVisual(*field, isZipCodeValid);
}

// Besides marking the field it refreshes Continue, so both checks reach the button through here.
void InStoreSavedCreditCardViewController::validateVisual(ui::TextField& textField, bool isValid) {
    CardFieldChecks::validateVisual(textField, isValid);
    isAllFeildsValid();
}

void InStoreSavedCreditCardViewController::isAllFeildsValid() {
    // A valid code with an invalid ZIP code gives true && false, so the button is disabled again
    // even if it was enabled a keystroke earlier.
    if (auto button = continueButton.lock()) button->setEnabled(isCreditCardVerificationValid && isZipCodeValid);
}

void InStoreSavedCreditCardViewController::continueButtonClicked(ui::Button& /*sender*/) {
    // Uses the storyboard this screen came from and loads "InStoreCart" by name only when there is
    // none.
    auto board = storyboard() ? storyboard() : ui::Storyboard::storyboardWithName("InStoreCart");
    auto review = board ? std::dynamic_pointer_cast<InStoreReviewOrderViewController>(
                              board->instantiateViewControllerWithIdentifier("review"))
                        : nullptr;
    // No storyboard, or a controller of another class under "review", ends here with the screen
    // unchanged.
    if (!review) return;
    // Everything is filled in before the push, so the review has its data by the time its view
    // loads.
    review->cardInformationViewType = InStoreReviewOrderViewController::kSavedCard;
    review->taxes = taxes;
    review->totalPrice = totalPrice;
    review->products = products;
    review->inStoreCreditCardModel = selectedInStoreCreditCardModel;
    auto zip = zipCodeTextField.lock();
    auto code = creditCardVerificationNumberTextFeild.lock();
    // A field that is gone is passed on as empty text.
    review->zipCode = zip ? zip->text() : std::string();
    review->creditCardVerificationNumber = code ? code->text() : std::string();
    if (auto nav = navigationController()) nav->pushViewController(review, true);
}

void InStoreSavedCreditCardViewController::endTapToEndEditing() {
    // Only detaches the recognizer; tap_ keeps it for the next time a field is edited.
    if (tap_) view()->removeGestureRecognizer(tap_);
}

void InStoreSavedCreditCardViewController::handleSingleTap(ui::GestureRecognizer& /*recognizer*/) {
    for (const auto& weakField : {creditCardVerificationNumberTextFeild, zipCodeTextField})
        if (auto field = weakField.lock()) field->resignFirstResponder();
    // Cleared after the fields have resigned, so a later keyboard change no longer works from the
    // field that was being edited.
    currentTextField.reset();
    endTapToEndEditing();
}

void InStoreSavedCreditCardViewController::textFieldDidBeginEditing(ui::TextField& textField) {
    // The delegate gets a plain reference, so the field is matched by address to obtain a pointer
    // that can be stored weakly. An unknown field leaves currentTextField alone.
    for (const auto& weakField : {creditCardVerificationNumberTextFeild, zipCodeTextField})
        if (auto field = weakField.lock(); field.get() == &textField) currentTextField = field;
    // Removed before it is added, as focus can move straight from one field to the other with the
    // recognizer still attached.
    if (tap_) {
        view()->removeGestureRecognizer(tap_);
        view()->addGestureRecognizer(tap_);
    }
    // Moving between fields may leave the keyboard where it is, with no frame notification, so the
    // position is worked out again from the stored kRect.
    keyboardChangeState(nullptr);
}

// Returns the form to its resting position, a top constraint of 0.
void InStoreSavedCreditCardViewController::textFieldDidEndEditing(ui::TextField& /*textField*/) { moveForm(0); }

bool InStoreSavedCreditCardViewController::textFieldShouldReturn(ui::TextField& textField) {
    textField.resignFirstResponder();
    endTapToEndEditing();
    return true;
}

void InStoreSavedCreditCardViewController::moveForm(double constant) {
    FormKeyboard::moveForm(scrollViewTopConstraint, view(), constant);
}

void InStoreSavedCreditCardViewController::keyboardChangeState(const fnd::Notification* notification) {
    if (notification) kRect = FormKeyboard::keyboardFrame(*view(), *notification);
    // An empty result leaves the form where it is. The test is for a value being present, so a
    // result of 0 is still applied.
    if (auto top = FormKeyboard::topClearingKeyboard(*view(), currentTextField, scrollView, scrollViewTopConstraint, kRect))
        moveForm(*top);
}
