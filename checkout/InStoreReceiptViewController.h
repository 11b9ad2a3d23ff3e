// The receipt: the order number, tax and total of a successful payment and the items bought, with
// their pictures and prices; it sends the receipt by e-mail through the backend and leads out of
// the checkout. Coming into view it empties the cart; its own list of the items stays.
//
// Storyboard "InStoreCart", identifier "inStoreReceipt", pushed on the checkout stack by the order
// review and the sign-in. The e-mail replies are heard only while it is in view; its exits
// dismiss everything the window's root presents. Main thread only.
#pragma once

#include "checkout/CartItemImageDownloads.h"
#include "instore/InStoreRotationController.h"
#include "services/CustomActivityIndicatorView.h"

#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TextField.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <vector>

class InStoreReceiptViewController : public InStoreRotationController,
                                     public ui::CollectionViewDataSource,
                                     public ui::CollectionViewDelegateFlowLayout,
                                     public CartItemListScrolling {
public:
    static constexpr const char* kEmailSuccess = "NOTIFICATION_SEND_EMAIL_SUCCESS";
    static constexpr const char* kEmailFailure = "NOTIFICATION_SEND_EMAIL_FAIL";

    // Pushes the receipt of a processPayment success reply on the opener's navigation stack, with
    // the reply's "orderDetail" and the order's items.
    static void openAfterPayment(ui::ViewController& opener, const fnd::Value& reply, const fnd::Value& products);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;

    void sendReceipt(ui::Button& sender);
    void getSendEmailSuccess(const fnd::Notification& notification);
    void getSendEmailFial();
    // Both leave the checkout: every screen above the window's root goes.
    void goToHome(ui::Button& sender);
    void pop();
    void handleSingleTap(ui::GestureRecognizer& recognizer);
    void startIndicator();
    void stopIndicator();

    long collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    ui::CollectionViewCellRef collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    ui::Size collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                        ui::CollectionViewLayout& layout,
                                                        const ui::IndexPath& indexPath) override;

    // Set by the opener before the screen shows; amounts as the server sent them.
    fnd::Value orderNumber;
    fnd::Value totalPrice;
    fnd::Value taxes;
    // The items bought: the screen keeps its own copy of the list it is given, so emptying the
    // cart leaves it whole.
    void setProducts(const fnd::Value& list);
    const fnd::Value& products() const { return products_; }

    CustomActivityIndicatorViewRef customActivityIndicatorView;

    std::weak_ptr<ui::Label> orderNumberLabel, totalPriceLable, taxesLable;
    std::weak_ptr<ui::TextField> emailAddressTextField;
    std::weak_ptr<ui::CollectionView> productTableView;
    std::weak_ptr<ui::LayoutConstraint> collectionViewHeightlayoutConstraint;
    std::weak_ptr<ui::View> priceView;
    std::weak_ptr<ui::Button> goToHomeButton;

private:
    void leaveCheckout();
    void showAlert(const char* message);

    fnd::Value products_ = fnd::Value::array();
    std::vector<fnd::ObserverTokenRef> observations_;
};
