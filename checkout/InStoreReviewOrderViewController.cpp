/*
 * Reviews an order and takes it through payment, in one of three modes the opener sets in
 * cardInformationViewType. viewDidLoad fills the labels and lays out the card section for that
 * mode, and confirmAndPay either opens the payment choice or sends the payment for the card at
 * hand. Both card paths meet in sendPayment, which sets paymentPending_; that flag blocks a second
 * payment, going back and the removal of the observers. The reply comes as a notification, and its
 * handler ends the pending state before it opens the receipt or the failure screen.
 */
#include "checkout/InStoreReviewOrderViewController.h"

#include "checkout/CartProductCollectionCell.h"
#include "checkout/CheckoutStyle.h"
#include "checkout/InStoreCheckOutBillingViewController.h"
#include "checkout/InStoreLogInControllerViewController.h"
#include "checkout/InStoreReceiptViewController.h"
#include "checkout/InStoreUnsuccessfulController.h"
#include "instore/InStoreVisit.h"
#include "services/WebServiceManager.h"

#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Text.h"

namespace {

constexpr float kDesignWidth = 320;
// Row height, picture side and title size are for the 320-point design and are multiplied by
// scale() where they are used.
constexpr double kRowHeight = 70, kImageSide = 60, kTitleSize = 14;
constexpr double kDimming = 0.3, kDimmingFade = 0.3, kPanelCornerRadius = 8;
// Takes the place of the last four digits when a card number is shorter than that.
constexpr const char* kNoDigits = "----";

double scale() { return Utils::uiScreenPercentage(kDesignWidth); }

}  // namespace

// Runs when the last owner lets the screen go, not when it leaves the view: viewDidDisappear does
// not touch serverCalls, so a payment under way is not dropped by covering the screen.
InStoreReviewOrderViewController::~InStoreReviewOrderViewController() {
    Utils::clearServerCalls(serverCalls);
    if (imageDownloadsInProgress) imageDownloadsInProgress->cancelAll();
}

// Gives null when there is no storyboard or when the screen found is not a Screen, so callers test
// the result before they fill it in.
template <class Screen>
std::shared_ptr<Screen> InStoreReviewOrderViewController::instantiate(const char* identifier) {
    auto board = storyboard() ? storyboard() : ui::Storyboard::storyboardWithName("InStoreCart");
    return board ? std::dynamic_pointer_cast<Screen>(board->instantiateViewControllerWithIdentifier(identifier))
                 : nullptr;
}

void InStoreReviewOrderViewController::viewDidLoad() {
    InStoreRotationController::viewDidLoad();
    std::weak_ptr<InStoreReviewOrderViewController> weak = selfAs<InStoreReviewOrderViewController>();
    // The callback holds the screen weakly because the screen owns the downloads object, and a
    // strong capture would form a cycle. It reads products at each call, so it follows later
    // changes to the list.
    imageDownloadsInProgress = std::make_shared<CartItemImageDownloads>(productTableView, [weak] {
        auto screen = weak.lock();
        return screen ? screen->products : fnd::Value();
    });

    customNavigationBackButton();
    setNavigationCotllerColor();
    loadData();
    customizeProductTableViewSection();
    decideCardView();

    if (auto phone = phoneNumber.lock()) phone->setText(Utils::sharedUtilsManager().mdn());
    if (auto email = emailAddress.lock())
        if (gInStoreCustomerInfo) email->setText(gInStoreCustomerInfo["emailid"].stringValue());

    const double s = scale();
    if (auto panel = paymentSubView.lock()) panel->layer()->setCornerRadius(kPanelCornerRadius);
    // The constraint's present value is multiplied, so this may run only once per loaded view: at
    // a factor of 1.25 a constant of 200 becomes 250, and a second pass would make it 312.5.
    if (auto height = paymentSubViewHeight.lock()) height->setConstant(height->constant() * s);
    if (auto width = paymentSubViewWidth.lock()) width->setConstant(width->constant() * s);
}

void InStoreReviewOrderViewController::viewDidAppear(bool animated) {
    InStoreRotationController::viewDidAppear(animated);
    observePayments();
}

void InStoreReviewOrderViewController::viewDidDisappear(bool animated) {
    InStoreRotationController::viewDidDisappear(animated);
    // A payment of this screen's own is still followed to its receipt or failure.
    if (!paymentPending_) observations_.clear();
}

// Old registrations are dropped first, so a screen that kept its observers while out of view does
// not handle one outcome twice after it appears again.
void InStoreReviewOrderViewController::observePayments() {
    observations_.clear();
    std::weak_ptr<InStoreReviewOrderViewController> weak = selfAs<InStoreReviewOrderViewController>();
    auto& center = fnd::NotificationCenter::defaultCenter();
    observations_.push_back(center.addObserver(kPaymentSuccess, [weak](const fnd::Notification& n) {
        if (auto screen = weak.lock()) screen->getPaymentProcessNewCardSuccess(n);
    }));
    observations_.push_back(center.addObserver(kPaymentFailure, [weak](const fnd::Notification& n) {
        if (auto screen = weak.lock()) screen->getPaymentProcessNewCardFailed(n);
    }));
}

void InStoreReviewOrderViewController::didReceiveMemoryWarning() {
    InStoreRotationController::didReceiveMemoryWarning();
    // Stopped downloads are asked for again as rows without an icon are rebuilt.
    if (imageDownloadsInProgress) imageDownloadsInProgress->cancelAll();
}

void InStoreReviewOrderViewController::customNavigationBackButton() {
    CheckoutStyle::customNavigationBackButton(*this, CheckoutStyle::kBackImage, &InStoreReviewOrderViewController::pop);
}

void InStoreReviewOrderViewController::setNavigationCotllerColor() {
    // The title depends on the new card's data, not on the mode, so inStoreCreditCardInformation
    // has to be set before the view loads.
    CheckoutStyle::setNavigationCotllerColor(*this, inStoreCreditCardInformation ? "Order Confirmation" : "Checkout");
}

void InStoreReviewOrderViewController::loadData() {
    if (auto label = taxesLable.lock()) label->setText(CheckoutStyle::amountText(taxes));
    if (auto label = totalPriceLable.lock()) label->setText(CheckoutStyle::amountText(totalPrice));
    // The same total goes into the payment choice's panel, which stays hidden until confirmAndPay
    // opens it.
    if (auto label = totalPriceAlerLabel.lock()) label->setText(CheckoutStyle::amountText(totalPrice));
    if (auto panel = paymentSubView.lock()) panel->setHidden(true);
}

void InStoreReviewOrderViewController::customizeProductTableViewSection() {
    if (auto list = productTableView.lock()) list->setClipsToBounds(true);
    CheckoutStyle::outline(priceView.lock(), 2);
    CheckoutStyle::outline(creditCardParentView.lock(), 2);
    CheckoutStyle::outline(contactInformationView.lock(), 2);
}

// Shows the full or the short card view and fits the section's height to it. An unknown mode
// leaves the layout as the storyboard has it.
void InStoreReviewOrderViewController::decideCardView() {
    auto full = creditCardFullInformationView.lock();
    auto half = creditCardHalfInformationView.lock();
    auto section = creditCardParentView.lock();
    auto height = creditCardParentViewHeightConstraint.lock();
    switch (cardInformationViewType) {
        case kChoosePayment:
            if (full) full->setHidden(true);
            if (half) half->setHidden(true);
            // With no card chosen yet, the section is collapsed to no height as well as having its
            // two views hidden.
            if (height) height->setConstant(0);
            break;
        case kNewCard:
            if (full) {
                full->setHidden(false);
                if (section) section->bringSubviewToFront(full);
            }
            if (half) half->setHidden(true);
            assignDataToFullCardView();
            // The section takes the height of the view it shows, so the constraint follows
            // whichever layout is in front.
            if (height && full) height->setConstant(full->frame().height());
            break;
        case kSavedCard:
            if (full) full->setHidden(true);
            if (half) {
                half->setHidden(false);
                if (section) section->bringSubviewToFront(half);
            }
            if (height && half) height->setConstant(half->frame().height());
            assignDataToHalfCardView();
            break;
        default:
            break;
    }
}

void InStoreReviewOrderViewController::assignDataToFullCardView() {
    const InStoreCreditCardInformationRef& card = inStoreCreditCardInformation;
    // Without card data the labels keep their present texts; paying in this state leads to the
    // failure screen.
    if (!card) return;
    if (auto label = fullCardExpiry.lock())
        label->setText(fnd::format("%@/%@ ", card->cardExpiryMonth, card->cardExpiryYear));
    if (auto label = fullName.lock()) label->setText(card->name);
    if (auto label = fullCardNumber.lock(); label && !card->cardNumber.empty()) {
        const std::size_t length = fnd::text::utf16Length(card->cardNumber);
        // The length test must come first, since length is unsigned and length - 4 would wrap
        // round for a shorter number. A 16-digit number ending in 1234 takes 4 units from position
        // 12 and reads "xxx xxxx xxxx 1234"; one of 3 digits reads "xxx xxxx xxxx ----". An empty
        // number leaves the label alone.
        const std::string last4 = length < 4 ? kNoDigits : fnd::text::utf16Substring(card->cardNumber, length - 4, 4);
        label->setText(fnd::format("xxx xxxx xxxx %@", last4));
    }
}

void InStoreReviewOrderViewController::assignDataToHalfCardView() {
    if (!inStoreCreditCardModel) return;
    // A card type without a known icon name leaves the image view unchanged.
    if (auto icon = halfCardIcon.lock())
        if (auto name = CheckoutStyle::cardIconName(inStoreCreditCardModel->creditCardType))
            icon->setImage(ui::Image::named(*name));
    if (auto label = halfCardDisplayName.lock())
        label->setText(CheckoutStyle::plainText(inStoreCreditCardModel->displayLabel));
}

void InStoreReviewOrderViewController::pop() {
    // Backs up the disabled bar button, so that a direct call cannot leave the screen during a
    // payment either.
    if (paymentPending_) return;
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void InStoreReviewOrderViewController::setBackEnabled(bool enabled) {
    auto item = navigationItem()->leftBarButtonItem();
    if (!item) return;
    item->enabled = enabled;
    // Set again, so the bar shows the item's new state.
    navigationItem()->setLeftBarButtonItem(item);
}

// Only the two card modes send a payment from here. In kChoosePayment the customer picks a way to
// pay first, and a mode that was never set does nothing.
void InStoreReviewOrderViewController::confirmAndPay(ui::Button& /*sender*/) {
    switch (cardInformationViewType) {
        case kChoosePayment: showPaymentAlerView(); break;
        case kNewCard: makeAServerCallForPaymentProcessNewCredit(); break;
        case kSavedCard: makeAServerCallForPaymentProcess(); break;
        default: break;
    }
}

void InStoreReviewOrderViewController::showPaymentAlerView() {
    // A dimming view left from an earlier opening is removed, so that two do not stack and darken
    // the screen twice.
    if (dimmingView_) dimmingView_->removeFromSuperview();
    dimmingView_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, view()->bounds().size});
    dimmingView_->setBackgroundColor(ui::Color::blackColor());
    dimmingView_->setAlpha(0);
    view()->addSubview(dimmingView_);
    // The animation holds the view weakly, so cancelPayment can drop it at any moment without the
    // block keeping it alive.
    std::weak_ptr<ui::View> weakDimming = dimmingView_;
    ui::View::animateWithDuration(kDimmingFade, [weakDimming] {
        if (auto dimming = weakDimming.lock()) dimming->setAlpha(kDimming);
    });

    auto panel = paymentSubView.lock();
    if (!panel) return;
    // The dimming view was added last and covers the whole screen, so the panel has to be raised
    // above it to be seen and tapped.
    view()->bringSubviewToFront(panel);
    panel->setHidden(false);
    // Only direct children of the panel are looked at, and controls with other tags keep their
    // state. With enableBTA set and the other two flags clear, just the button tagged 100 is
    // enabled among the three choices.
    for (const ui::ViewRef& child : panel->subviews()) {
        auto button = std::dynamic_pointer_cast<ui::Control>(child);
        if (!button) continue;
        if (child->tag() == kBillToAccountTag) button->setEnabled(enableBTA);
        if (child->tag() == kNewCardTag) button->setEnabled(enableCC);
        if (child->tag() == kSavedCardTag) button->setEnabled(enableSavedCC);
    }
}

void InStoreReviewOrderViewController::cancelPayment() {
    if (auto panel = paymentSubView.lock()) panel->setHidden(true);
    // Without a dimming view there is nothing more to take down, so closing a choice that is not
    // open does no harm.
    if (!dimmingView_) return;
    std::weak_ptr<ui::View> weakDimming = dimmingView_;
    ui::View::animateWithDuration(kDimmingFade, [weakDimming] {
        if (auto dimming = weakDimming.lock()) dimming->setAlpha(0);
    });
    dimmingView_->removeFromSuperview();
    dimmingView_ = nullptr;
}

void InStoreReviewOrderViewController::billToOrvaneAccount(ui::Button& /*sender*/) { openSignIn("AC"); }

void InStoreReviewOrderViewController::payWithTheSavedCreditCard(ui::Button& /*sender*/) { openSignIn("CR"); }

// The amounts and items are handed over before the push, so they are there when the sign-in loads.
// The choice is closed at the end whether or not the sign-in could be created.
void InStoreReviewOrderViewController::openSignIn(const char* paymentType) {
    if (auto login = instantiate<InStoreLogInControllerViewController>("inStoreLogin")) {
        login->taxes = taxes;
        login->totalPrice = totalPrice;
        login->products = products;
        login->paymentType = paymentType;
        if (auto nav = navigationController()) nav->pushViewController(login, true);
    }
    cancelPayment();
}

void InStoreReviewOrderViewController::payWithTheNewCreditCard(ui::Button& /*sender*/) {
    cancelPayment();
    // The billing screen gets the order but no card; once it has one, it pushes a further review
    // in kNewCard mode rather than returning to this instance.
    if (auto billing = instantiate<InStoreCheckOutBillingViewController>("billing")) {
        billing->totalPrice = totalPrice;
        billing->taxes = taxes;
        billing->products = products;
        if (auto nav = navigationController()) nav->pushViewController(billing, true);
    }
}

void InStoreReviewOrderViewController::makeAServerCallForPaymentProcessNewCredit() {
    const InStoreCreditCardInformationRef& card = inStoreCreditCardInformation;
    // With no card there is nothing to send, so the failure screen opens at once, with an empty
    // reply and no pending state to undo.
    if (!card) {
        showFailure(fnd::Value());
        return;
    }
    // The new card goes out under keys of its own, apart from those of a stored card, though both
    // use the same service call. Month 07 and year 2030 are joined as "07/2030".
    sendPayment(fnd::Value::dictionary({
        {"fullName", card->name},
        {"paymentType", "CR"},
        {"unCardNumber", card->cardNumber},
        {"unexpirationDate", fnd::format("%@/%@", card->cardExpiryMonth, card->cardExpiryYear)},
        {"uncvvNumber", card->cardVerificationNumber},
        {"unzipCode", card->zipCode},
        {"salesRepId", "ENC"},
    }));
}

void InStoreReviewOrderViewController::makeAServerCallForPaymentProcess() {
    // A stored card must name its last digits: without them nothing can be charged.
    const fnd::Value last4 =
        inStoreCreditCardModel ? inStoreCreditCardModel->last4DigitCreditCardNumber : fnd::Value();
    // A missing model is replaced by an empty value above, so this one test covers both no card
    // and a card without digits.
    if (last4.stringValue().empty()) {
        showFailure(fnd::Value());
        return;
    }
    // The stored card is named by its last digits, with the verification number and zip code that
    // the opener set on this screen.
    sendPayment(fnd::Value::dictionary({
        {"paymentType", "CR"},
        {"isStoredCC", "Y"},
        {"last4DigitCcNumber", last4.stringValue()},
        {"cvvNumber", creditCardVerificationNumber},
        {"zipCode", zipCode},
        {"salesRepId", ""},
    }));
}

void InStoreReviewOrderViewController::sendPayment(const fnd::Value& details) {
    // One payment at a time: a second confirmation while one runs would charge twice.
    if (paymentPending_) return;
    CheckoutStyle::showLoading(customActivityIndicatorView, view());
    // The flag and the back button change before the request is made, so an outcome arriving as
    // early as during the call finds them set and paymentEnded can undo them. The flag also makes
    // viewDidDisappear keep the observers, without which the outcome would go unheard.
    paymentPending_ = true;
    setBackEnabled(false);
    if (auto operation = WebServiceManager::sharedWebServiceManager().paymentProcessForStoredCreditCardWithDetails(details))
        serverCalls.push_back(operation);
}

// The indicator is hidden for any outcome heard, but the back button is touched only if this
// screen's own payment was pending.
void InStoreReviewOrderViewController::paymentEnded() {
    CheckoutStyle::hideLoading(customActivityIndicatorView, view());
    if (paymentPending_) {
        paymentPending_ = false;
        setBackEnabled(true);
    }
}

void InStoreReviewOrderViewController::getPaymentProcessNewCardSuccess(const fnd::Notification& notification) {
    // Must come first: with the flag cleared, the push that follows lets viewDidDisappear drop the
    // observers as usual.
    paymentEnded();
    InStoreReceiptViewController::openAfterPayment(*this, notification.object, products);
    // An outcome that arrives out of view finds observers that viewDidDisappear left in place for
    // it. That call will not come again, so they are dropped here.
    if (appearance() != Appearance::Appeared) observations_.clear();
}

void InStoreReviewOrderViewController::getPaymentProcessNewCardFailed(const fnd::Notification& notification) {
    paymentEnded();
    showFailure(notification.object);
    // As after a success, observers kept only for this outcome are dropped when the screen is not
    // in view.
    if (appearance() != Appearance::Appeared) observations_.clear();
}

void InStoreReviewOrderViewController::showFailure(const fnd::Value& reply) {
    InStoreUnsuccessfulController::openAfterFailure(*this, reply, taxes, totalPrice);
}

long InStoreReviewOrderViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long) {
    return static_cast<long>(products.count());
}

ui::CollectionViewCellRef InStoreReviewOrderViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    ui::CollectionViewCellRef row =
        collectionView.dequeueReusableCellWithReuseIdentifier(CartProductCollectionCell::kReuseIdentifier, indexPath);
    auto cell = std::dynamic_pointer_cast<CartProductCollectionCell>(row);
    auto item = products[indexPath.item()].objectAs<CartObject>();
    // A cell of another class, or an entry that is not a CartObject, goes back as dequeued,
    // without content.
    if (!cell || !item) return row;
    const double s = scale();
    double priceSize = CheckoutStyle::kPriceFontSize;
    if (item->discount.floatValue() == 0) {
        // Without a struck price the row scales with the screen.
        priceSize *= s;
        // The size is worked out from the constant, not from the font's present size, so a reused
        // cell does not grow each time. At a factor of 1.5 the title is 21 points and the picture
        // 90 by 90.
        if (auto title = cell->title.lock())
            if (title->font()) title->setFont(title->font()->fontWithSize(kTitleSize * s));
        if (auto c = cell->imageHeight.lock()) c->setConstant(kImageSide * s);
        if (auto c = cell->imageWidth.lock()) c->setConstant(kImageSide * s);
    }
    cell->showItem(*item, indexPath, priceSize, 2);
    // The item keeps its icon once loaded, so only rows still without one start a download.
    if (!item->icon && imageDownloadsInProgress) imageDownloadsInProgress->startIconDownload(item, indexPath);
    // The list grows to its full content height, refreshed with each cell that is filled.
    if (auto height = CollectionViewHeightlayoutConstraint.lock())
        height->setConstant(collectionView.collectionViewContentSize().height);
    return cell;
}

ui::Size InStoreReviewOrderViewController::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&,
                                                                                     ui::CollectionViewLayout&,
                                                                                     const ui::IndexPath&) {
    auto box = priceView.lock();
    // The row is as wide as the price box, not the list, which lines the two up; without the box
    // the width is 0. At a factor of 1.5 the height is 105.
    return {box ? box->frame().width() : 0, kRowHeight * scale()};
}
