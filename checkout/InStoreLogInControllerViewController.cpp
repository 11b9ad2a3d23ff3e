/*
 * Runs the sign-in step of the checkout, where the payment type picks both the backend request and
 * the pair of notifications that answers it. Sign in reads the two fields and starts the call; the
 * result arrives later as a notification, and its handler opens a receipt, a card picker or the
 * failure screen, or shows an alert. A pending flag ties the steps together: while a
 * bill-to-account payment runs it blocks leaving and resending, and it keeps the observations
 * alive if the screen is covered. The payment type must be set before the screen appears, because
 * the observations are chosen then.
 */
#include "checkout/InStoreLogInControllerViewController.h"

#include "checkout/CheckoutStyle.h"
#include "checkout/FormKeyboard.h"
#include "checkout/InStoreCreditCardsResponse.h"
#include "checkout/InStoreReceiptViewController.h"
#include "checkout/InStoreSavedCreditCardViewController.h"
#include "checkout/InStoreUnsuccessfulController.h"
#include "services/WebServiceManager.h"

#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

#include "platform/foundation/Log.h"

namespace {

// The two payment types handled here; with any other value no outcome is observed and Sign in
// sends no request.
constexpr const char* kBillToAccount = "AC";
constexpr const char* kStoredCard = "CR";

}  // namespace

InStoreLogInControllerViewController::~InStoreLogInControllerViewController() { Utils::clearServerCalls(serverCalls); }

void InStoreLogInControllerViewController::viewDidLoad() {
    InStoreRotationController::viewDidLoad();
    auto self = selfAs<InStoreLogInControllerViewController>();
    std::weak_ptr<InStoreLogInControllerViewController> weak = self;

    setNavigationCotllerColor();
    customNavigationBackButton();
    // The observation holds the screen weakly, so it does not keep it alive, and a notification
    // that comes after the screen is gone does nothing.
    keyboardObservation_.push_back(fnd::NotificationCenter::defaultCenter().addObserver(
        ui::kKeyboardWillChangeFrameNotification, [weak](const fnd::Notification& n) {
            if (auto screen = weak.lock()) screen->keyboardChangeState(&n);
        }));
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(self, &InStoreLogInControllerViewController::handleSingleTap);
    view()->addGestureRecognizer(tap);
    for (const auto& weakField : {userNameTextField, passwordTextField})
        if (auto field = weakField.lock()) field->setDelegate(self);
    if (auto field = passwordTextField.lock()) field->secureTextEntry = true;
    if (auto field = userNameTextField.lock()) field->setText(Utils::sharedUtilsManager().mdn());
    stopIndicator();
}

// Registering on every appearance, not once at load, restores the outcome pair after another
// screen covered this one and viewDidDisappear dropped it.
void InStoreLogInControllerViewController::viewDidAppear(bool animated) {
    InStoreRotationController::viewDidAppear(animated);
    observeOutcomes();
}

void InStoreLogInControllerViewController::viewDidDisappear(bool animated) {
    InStoreRotationController::viewDidDisappear(animated);
    // A bill-to-account payment already sent is still followed to its receipt or failure.
    if (!paymentPending_) outcomeObservations_.clear();
}

void InStoreLogInControllerViewController::observeOutcomes() {
    // Starting from an empty list keeps one observation per outcome. Without this, coming back
    // into view during a pending payment, when the old pair was kept, would run the handler twice
    // for one outcome.
    outcomeObservations_.clear();
    std::weak_ptr<InStoreLogInControllerViewController> weak = selfAs<InStoreLogInControllerViewController>();
    using Handler = void (InStoreLogInControllerViewController::*)(const fnd::Notification&);
    auto observe = [this, weak](const char* name, Handler handler) {
        outcomeObservations_.push_back(
            fnd::NotificationCenter::defaultCenter().addObserver(name, [weak, handler](const fnd::Notification& n) {
                if (auto screen = weak.lock()) ((*screen).*handler)(n);
            }));
    };
    if (paymentType == kBillToAccount) {
        observe("NOTIFICATION_PROCESS_PAYMENT_SUCCESS", &InStoreLogInControllerViewController::getPaymentProcessBillToOrvaneSuccess);
        observe("NOTIFICATION_PROCESS_PAYMENT_FAIL", &InStoreLogInControllerViewController::getPaymentProcessBillToOrvaneFail);
    } else if (paymentType == kStoredCard) {
        observe("NOTIFICATION_GET_STORED_CREDIT_CARD_SUCCESS", &InStoreLogInControllerViewController::getStoredCreditCardsSuccess);
        observe("NOTIFICATION_GET_STORED_CREDIT_CARD_FAIL", &InStoreLogInControllerViewController::getStoredCreditCardsFailed);
    }
}

void InStoreLogInControllerViewController::setNavigationCotllerColor() {
    CheckoutStyle::setNavigationCotllerColor(*this, "Sign in");
}

void InStoreLogInControllerViewController::customNavigationBackButton() {
    CheckoutStyle::customNavigationBackButton(*this, CheckoutStyle::kBackImage, &InStoreLogInControllerViewController::pop);
}

void InStoreLogInControllerViewController::pop() {
    // The back button is disabled while a payment runs; this check also stops a call that reaches
    // pop by another way.
    if (paymentPending_) return;
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void InStoreLogInControllerViewController::popToCart(bool animated) {
    if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(animated);
}

void InStoreLogInControllerViewController::login(ui::Button& /*sender*/) { makeAServerCall(); }

void InStoreLogInControllerViewController::makeAServerCall() {
    auto user = userNameTextField.lock();
    auto password = passwordTextField.lock();
    const std::string userId = user ? user->text() : std::string();
    const std::string secret = password ? password->text() : std::string();
    if (userId.empty() || secret.empty()) {
        // This alert is delegated, so closing it returns to the cart.
        showAlert("", kEmptyCredentials, "Cancel", true);
        return;
    }
    // One payment at a time: a second Sign in while one runs would charge twice.
    if (paymentPending_) return;
    WebServiceManager& backend = WebServiceManager::sharedWebServiceManager();
    WebServiceManager::OperationRef operation;
    if (paymentType == kBillToAccount) {
        startIndicator();
        // The flag goes up before the request is sent: an outcome posted during the call itself
        // then still finds it set, and paymentEnded can undo the whole pending state.
        paymentPending_ = true;
        if (auto item = navigationItem()->leftBarButtonItem()) {
            item->enabled = false;
            navigationItem()->setLeftBarButtonItem(item);
        }
        operation = backend.paymentProcessForBillToOrvane(userId, secret);
    } else if (paymentType == kStoredCard) {
        startIndicator();
        operation = backend.getStoredCreditCardsForUserID(userId, secret);
    }
    // With an unknown payment type the operation stays null and nothing is added to the list.
    if (operation) serverCalls.push_back(operation);
}

void InStoreLogInControllerViewController::checkOutAsGuest(ui::Button& /*sender*/) {
    if (paymentPending_) return;
    popToCart(true);
}

void InStoreLogInControllerViewController::forgotUserID(ui::Button& /*sender*/) {}

void InStoreLogInControllerViewController::forgotPassword(ui::Button& /*sender*/) {}

void InStoreLogInControllerViewController::startIndicator() {
    CheckoutStyle::showLoading(customActivityIndicatorView, view());
}

void InStoreLogInControllerViewController::stopIndicator() {
    CheckoutStyle::hideLoading(customActivityIndicatorView, view());
}

// Both payment outcomes run this first, so the indicator is gone and the back button works again
// before a receipt, alert or failure screen shows. The indicator stops in every case; the rest is
// undone only if a payment was pending.
void InStoreLogInControllerViewController::paymentEnded() {
    stopIndicator();
    if (!paymentPending_) return;
    paymentPending_ = false;
    if (auto item = navigationItem()->leftBarButtonItem()) {
        item->enabled = true;
        navigationItem()->setLeftBarButtonItem(item);
    }
    // If another screen covered this one during the payment, viewDidDisappear kept the
    // observations, and they are dropped here now that the outcome is in. While the screen is in
    // view they stay, ready for the next Sign in.
    if (appearance() != Appearance::Appeared) outcomeObservations_.clear();
}

void InStoreLogInControllerViewController::getPaymentProcessBillToOrvaneSuccess(const fnd::Notification& notification) {
    paymentEnded();
    fnd::log("==========Get Payment Process New Card Success===========");
    InStoreReceiptViewController::openAfterPayment(*this, notification.object, products);
}

void InStoreLogInControllerViewController::getPaymentProcessBillToOrvaneFail(const fnd::Notification& notification) {
    paymentEnded();
    fnd::log("==========Get Payment Process New Card Failed===========");
    const fnd::Value& reply = notification.object;
    const fnd::Value message = reply["statusmessage"];
    // Without a message (no answer at all included) the outcome is unknown, as the server may
    // have taken the payment: the screen stays as typed, ready for another Sign in.
    if (!message.isString()) return;
    // The match is case-sensitive and may fall anywhere in the text: "Invalid Information" shows
    // an alert and keeps the form, while "invalid information" opens the failure screen. The alert
    // has no delegate, so closing it does not leave for the cart.
    if (message.str().find("Information") != std::string::npos) {
        showAlert("", message.str(), "Ok", false);
        return;
    }
    showFailure(reply);
}

void InStoreLogInControllerViewController::getStoredCreditCardsSuccess(const fnd::Notification& notification) {
    stopIndicator();
    fnd::log("==========Get Stored Credit Cards Success===========");
    auto response = InStoreCreditCardsResponse::parseStoredCreditCardsResponseWithDict(notification.object);
    // The screen's own storyboard comes first; the named one serves when the screen has none.
    auto board = storyboard() ? storyboard() : ui::Storyboard::storyboardWithName("InStoreCart");
    auto picker = board ? std::dynamic_pointer_cast<InStoreSavedCreditCardViewController>(
                              board->instantiateViewControllerWithIdentifier("inStoreSavedCredit"))
                        : nullptr;
    // The cast gives null when the identifier yields another type of screen, so the picker is
    // checked here and again before the push. It receives the cards and order values before it is
    // shown.
    if (picker) {
        picker->inStoreCreditCardsResponse = response;
        picker->totalPrice = totalPrice;
        picker->taxes = taxes;
        picker->products = products;
    }
    // An empty list opens no picker: the alert below is shown instead, and closing it returns to
    // the cart.
    if (response && !response->storedCcInfoList.empty()) {
        if (auto nav = navigationController(); nav && picker) nav->pushViewController(picker, true);
        return;
    }
    showAlert("Error", kNoStoredCards, "OK", true);
}

void InStoreLogInControllerViewController::getStoredCreditCardsFailed(const fnd::Notification& notification) {
    stopIndicator();
    fnd::log("==========Get Stored Credit Cards Failed===========");
    showFailure(notification.object);
}

void InStoreLogInControllerViewController::showFailure(const fnd::Value& reply) {
    InStoreUnsuccessfulController::openAfterFailure(*this, reply, taxes, totalPrice);
}

// The delegated flag decides what closing the alert does: with true, alertViewClickedButtonAtIndex
// runs and leaves for the cart; with false, the screen stays as it is.
void InStoreLogInControllerViewController::showAlert(const std::string& title, const std::string& message,
                                                     const char* button, bool delegated) {
    std::shared_ptr<ui::AlertViewDelegate> delegate;
    if (delegated) delegate = selfAs<InStoreLogInControllerViewController>();
    auto alert = std::make_shared<ui::AlertView>(title, message, delegate, button);
    alert->show();
}

// The button index is not read, because each delegated alert has a single button and the same way
// out.
void InStoreLogInControllerViewController::alertViewClickedButtonAtIndex(ui::AlertView& /*alertView*/,
                                                                         long /*buttonIndex*/) {
    popToCart(false);
}

// Resigning both fields saves finding out which one is active; the end of editing then moves the
// form back down.
void InStoreLogInControllerViewController::handleSingleTap(ui::GestureRecognizer& /*recognizer*/) {
    for (const auto& weakField : {userNameTextField, passwordTextField})
        if (auto field = weakField.lock()) field->resignFirstResponder();
}

// The delegate call brings a plain reference, while currentTextField needs a weak pointer, so the
// field is found by comparing addresses. The null notification makes keyboardChangeState use the
// stored keyboard frame, since a move between fields may bring no new frame.
void InStoreLogInControllerViewController::textFieldDidBeginEditing(ui::TextField& textField) {
    for (const auto& weakField : {userNameTextField, passwordTextField})
        if (auto field = weakField.lock(); field.get() == &textField) currentTextField = field;
    keyboardChangeState(nullptr);
}

void InStoreLogInControllerViewController::textFieldDidEndEditing(ui::TextField& /*textField*/) { moveForm(0); }

bool InStoreLogInControllerViewController::textFieldShouldReturn(ui::TextField& textField) {
    textField.resignFirstResponder();
    return true;
}

void InStoreLogInControllerViewController::moveForm(double constant) {
    FormKeyboard::moveForm(scrollViewTopConstraint, view(), constant);
}

// The frame is kept in kRect for later calls without a notification. When the helper returns no
// value, the form stays where it is.
void InStoreLogInControllerViewController::keyboardChangeState(const fnd::Notification* notification) {
    if (notification) kRect = FormKeyboard::keyboardFrame(*view(), *notification);
    if (auto top = FormKeyboard::topClearingKeyboard(*view(), currentTextField, scrollView, scrollViewTopConstraint, kRect))
        moveForm(*top);
}
