// The cart screen: the cart's items with their prices and the total, the quantity picker, removal,
// an item's product page (a lookup by SKU), the scanner and the checkout. It is the root of the
// checkout's navigation stack (storyboard "InStoreCart", identifier "cart", presented modally by
// every cart button); a successful checkOut pushes the order review in its first mode.
//
// The list is the cart list itself (gCartItems), read again and reloaded each time the screen
// comes into view, so a product page or the scanner opened from here may change it meanwhile. The
// four reply notifications (checkOut and the product lookup) are heard only while the screen is in
// view. Main thread only.
#pragma once

#include "catalogue/ProductLookup.h"
#include "checkout/CartItemImageDownloads.h"
#include "checkout/CartObject.h"
#include "instore/InStoreRotationController.h"
#include "services/CustomActivityIndicatorView.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

class InStoreCarttProductViewController : public InStoreRotationController,
                                          public ui::CollectionViewDataSource,
                                          public ui::CollectionViewDelegateFlowLayout,
                                          public CartItemListScrolling,
                                          public ui::PickerViewDataSource,
                                          public ui::PickerViewDelegate,
                                          public ui::AlertViewDelegate {
public:
    static constexpr const char* kCheckOutSuccess = "NOTIFICATION_SELF_CHECKOUT_SUCCESS";
    static constexpr const char* kCheckOutFailure = "NOTIFICATION_SELF_CHECKOUT_FAIL";
    static constexpr const char* kFailureMessage = "Unable to process your request";

    ~InStoreCarttProductViewController() override;

    void viewDidLoad() override;
    // Reads the cart again and reloads before anything can act on a row.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;

    void setNavigationCotllerColor();
    void customNavigationBackButton();
    // The close button: stops listening, cancels the running lookups and dismisses the cart.
    void pop();
    void loadData();
    void initPickerView();
    // The total of net price times quantity, and the bottom bar or the empty view.
    void calculateTotalPrice();

    // Quantity: the picker for a row, then Done applies the choice under the cart's unit limit.
    void addQuantity(const ui::IndexPath& indexPath);
    void pickerDoneClicked(ui::Button& sender);
    void pickerBackroundTapButton(ui::Button& sender);
    // Removal: asks first; "OK" removes the row from the cart.
    void removeItemAtIndex(const ui::IndexPath& indexPath);
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;

    void scanAndPay(ui::Button& sender);
    void checkOut(ui::Button& sender);
    void makeAServerCall();
    void getCheckOutSuccess(const fnd::Notification& notification);
    void getCheckOutFailed(const fnd::Notification& notification);
    void showErrorDialog(const fnd::Value& message);

    long collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    ui::CollectionViewCellRef collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    ui::Size collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                        ui::CollectionViewLayout& layout,
                                                        const ui::IndexPath& indexPath) override;
    // Opens the product page of the row's SKU.
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                const ui::IndexPath& indexPath) override;

    long numberOfComponentsInPickerView(ui::PickerView& pickerView) override;
    long pickerViewNumberOfRowsInComponent(ui::PickerView& pickerView, long component) override;
    std::string pickerViewTitleForRowForComponent(ui::PickerView& pickerView, long row, long component) override;

    // The list shown: the cart list object itself (absent while there is no cart).
    fnd::Value products;
    ui::IndexPath selectedProductForQuantity;
    std::vector<std::string> quantityPickerData;
    // The product lookups of the rows; it keeps this screen's running requests.
    ProductLookupRef productLookup;
    CustomActivityIndicatorViewRef customActivityIndicatorView;

    std::weak_ptr<ui::CollectionView> productTableView;
    std::weak_ptr<ui::PickerView> quantityPicketView;
    std::weak_ptr<ui::View> pickerBackroundView;
    std::weak_ptr<ui::Button> pickerDoneButton;
    // Named apart from the action of the same name.
    std::weak_ptr<ui::Button> pickerBackroundTapButtonOutlet;
    std::weak_ptr<ui::View> cartBackgrounEmptyView;
    std::weak_ptr<ui::View> bottomCheckoutView;
    std::weak_ptr<ui::Label> totalPriceLabel;
    std::weak_ptr<ui::Button> checkOutButton;

private:
    CartObjectRef itemAt(long row) const;
    void showEmptyCart(bool empty);
    void stopObserving();
    void hidePicker();

    std::vector<fnd::ObserverTokenRef> observations_;
    ui::AlertViewRef alert_;
};
