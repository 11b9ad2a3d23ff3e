// The order review: the items, tax and total, the customer's phone number and e-mail address and,
// once chosen, the card; its confirm-and-pay is the next checkout step. One instance per mode:
//  - kChoosePayment (111), pushed by the cart after checkOut: the payment choice (bill to the
//    account, a new card, a saved card), each choice enabled by the server's flags;
//  - kNewCard (222), pushed by the billing form: the new card in full; pays with it;
//  - kSavedCard (333), pushed by the saved-card picker: the stored card, short; pays with it.
// A payment's outcome pushes the receipt or the payment-failed screen on the checkout stack.
//
// The processPayment replies are heard while the screen is in view and, once this screen sent a
// payment, until its outcome came: a payment is never cancelled by leaving, and going back is
// not offered while it runs. Storyboard "InStoreCart", identifier "review". Main thread only.
#pragma once

#include "checkout/CartItemImageDownloads.h"
#include "checkout/InStoreCreditCardInformation.h"
#include "checkout/InStoreCreditCardsResponse.h"
#include "instore/InStoreRotationController.h"
#include "services/CustomActivityIndicatorView.h"
#include "services/Utils.h"

#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class InStoreReviewOrderViewController : public InStoreRotationController,
                                         public ui::CollectionViewDataSource,
                                         public ui::CollectionViewDelegateFlowLayout,
                                         public CartItemListScrolling {
public:
    static constexpr std::int32_t kChoosePayment = 111, kNewCard = 222, kSavedCard = 333;
    // The payment choice's buttons.
    static constexpr long kBillToAccountTag = 100, kNewCardTag = 101, kSavedCardTag = 102;
    static constexpr const char* kPaymentSuccess = "NOTIFICATION_PROCESS_PAYMENT_SUCCESS";
    static constexpr const char* kPaymentFailure = "NOTIFICATION_PROCESS_PAYMENT_FAIL";

    ~InStoreReviewOrderViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;

    void customNavigationBackButton();
    void setNavigationCotllerColor();
    void loadData();
    void customizeProductTableViewSection();
    void decideCardView();
    void assignDataToFullCardView();
    void assignDataToHalfCardView();

    // The back button (not offered while a payment runs).
    void pop();
    void confirmAndPay(ui::Button& sender);
    void showPaymentAlerView();
    void billToOrvaneAccount(ui::Button& sender);
    void payWithTheSavedCreditCard(ui::Button& sender);
    void payWithTheNewCreditCard(ui::Button& sender);
    // Closes the payment choice.
    void cancelPayment();

    void makeAServerCallForPaymentProcessNewCredit();
    void makeAServerCallForPaymentProcess();
    void getPaymentProcessNewCardSuccess(const fnd::Notification& notification);
    void getPaymentProcessNewCardFailed(const fnd::Notification& notification);
    // Opens the payment-failed screen with the reply's transaction id and message (none after a
    // transport failure) and this screen's own tax and total.
    void showFailure(const fnd::Value& reply);

    long collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    ui::CollectionViewCellRef collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    ui::Size collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                        ui::CollectionViewLayout& layout,
                                                        const ui::IndexPath& indexPath) override;

    // Set by the opener before the screen shows.
    std::int32_t cardInformationViewType = 0;
    fnd::Value taxes;        // as the server sent them
    fnd::Value totalPrice;   // as the server sent it
    fnd::Value products;     // the cart list itself
    bool enableCC = false, enableBTA = false, enableSavedCC = false;
    InStoreCreditCardInformationRef inStoreCreditCardInformation;
    InStoreCreditCardModelRef inStoreCreditCardModel;
    std::string creditCardVerificationNumber;
    std::string zipCode;

    ServerCalls serverCalls;
    CustomActivityIndicatorViewRef customActivityIndicatorView;
    // Whether a payment this screen sent still waits for its outcome.
    bool isPaymentPending() const { return paymentPending_; }

    std::weak_ptr<ui::CollectionView> productTableView;
    std::weak_ptr<ui::LayoutConstraint> CollectionViewHeightlayoutConstraint;
    std::weak_ptr<ui::View> priceView;
    std::weak_ptr<ui::Label> taxesLable, totalPriceLable;
    std::weak_ptr<ui::View> contactInformationView;
    std::weak_ptr<ui::Label> phoneNumber, emailAddress;
    std::weak_ptr<ui::View> creditCardParentView;
    std::weak_ptr<ui::LayoutConstraint> creditCardParentViewHeightConstraint;
    std::weak_ptr<ui::View> creditCardFullInformationView;
    std::weak_ptr<ui::Label> fullName, fullCardNumber, fullCardVerficationNumber, fullCardExpiry;
    std::weak_ptr<ui::View> creditCardHalfInformationView;
    std::weak_ptr<ui::ImageView> halfCardIcon;
    std::weak_ptr<ui::Label> halfCardDisplayName;
    std::weak_ptr<ui::View> paymentSubView;
    std::weak_ptr<ui::Label> totalPriceAlerLabel;
    std::weak_ptr<ui::LayoutConstraint> paymentSubViewHeight, paymentSubViewWidth;

private:
    void observePayments();
    // Sends the details, or takes the failure path when there is nothing to pay with.
    void sendPayment(const fnd::Value& details);
    void paymentEnded();
    // The sign-in, for billing to the account ("AC") or a saved card ("CR").
    void openSignIn(const char* paymentType);
    void setBackEnabled(bool enabled);
    template <class Screen>
    std::shared_ptr<Screen> instantiate(const char* identifier);

    std::vector<fnd::ObserverTokenRef> observations_;
    ui::ViewRef dimmingView_;
    bool paymentPending_ = false;
};
