// The checkout sign-in: the account's user id and password, sent as typed and never stored, before
// billing to the account ("AC": Sign in sends the payment; success opens the receipt, a refusal the
// payment-failed screen or an alert) or paying with a stored card ("CR": Sign in fetches the
// stored cards and opens the saved-card picker).
//
// The outcome pair of the payment type is heard while the screen is in view. A bill-to-account
// payment already sent is followed to its outcome even if another screen covers this one, and is
// never cancelled by leaving: going back is not offered while it runs.
// Storyboard "InStoreCart", identifier "inStoreLogin". Main thread only.
#pragma once

#include "instore/InStoreRotationController.h"
#include "services/CustomActivityIndicatorView.h"
#include "services/Utils.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

class InStoreLogInControllerViewController : public InStoreRotationController,
                                             public ui::TextFieldDelegate,
                                             public ui::AlertViewDelegate {
public:
    static constexpr const char* kEmptyCredentials = "Username or password is empty!";
    static constexpr const char* kNoStoredCards =
        "You don't have saved credit card information. Please try another payment method.";

    ~InStoreLogInControllerViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void setNavigationCotllerColor();
    void customNavigationBackButton();
    // The back button (not offered while a bill-to-account payment runs).
    void pop();

    void login(ui::Button& sender);
    void makeAServerCall();
    void checkOutAsGuest(ui::Button& sender);
    void forgotUserID(ui::Button& sender);
    void forgotPassword(ui::Button& sender);
    void startIndicator();
    void stopIndicator();

    void getPaymentProcessBillToOrvaneSuccess(const fnd::Notification& notification);
    void getPaymentProcessBillToOrvaneFail(const fnd::Notification& notification);
    void getStoredCreditCardsSuccess(const fnd::Notification& notification);
    void getStoredCreditCardsFailed(const fnd::Notification& notification);
    void showFailure(const fnd::Value& reply);

    void handleSingleTap(ui::GestureRecognizer& recognizer);
    // Without a notification (a field began editing) it uses the keyboard frame last stored.
    void keyboardChangeState(const fnd::Notification* notification);

    void textFieldDidBeginEditing(ui::TextField& textField) override;
    void textFieldDidEndEditing(ui::TextField& textField) override;
    bool textFieldShouldReturn(ui::TextField& textField) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;

    // Set by the opener.
    std::string paymentType;   // "AC" or "CR"
    fnd::Value taxes;
    fnd::Value totalPrice;
    fnd::Value products;

    ServerCalls serverCalls;
    CustomActivityIndicatorViewRef customActivityIndicatorView;
    std::weak_ptr<ui::TextField> currentTextField;
    ui::Rect kRect;
    bool isPaymentPending() const { return paymentPending_; }

    std::weak_ptr<ui::TextField> userNameTextField, passwordTextField;
    std::weak_ptr<ui::Button> signInBtn, checkOutAsGuestBtn, forgotUserIDBtn, forgotPasswordBtn;
    std::weak_ptr<ui::ScrollView> scrollView;
    std::weak_ptr<ui::LayoutConstraint> scrollViewTopConstraint;

private:
    void observeOutcomes();
    void moveForm(double constant);
    void popToCart(bool animated);
    void paymentEnded();
    void showAlert(const std::string& title, const std::string& message, const char* button, bool delegated);

    std::vector<fnd::ObserverTokenRef> keyboardObservation_;
    std::vector<fnd::ObserverTokenRef> outcomeObservations_;
    bool paymentPending_ = false;
};
