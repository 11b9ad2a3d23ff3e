// The payment-failed screen: the backend's status message, the store, the cart's items with their
// unit prices, the tax and the total; retry goes back to the screen that paid, cancel back to the
// cart. Neither changes the cart. Its rows are CheckoutUnsuccessfulCell.
//
// Storyboard "InStoreCart", identifier "InStoreUnsuccessful", pushed on the checkout stack by the
// order review and the sign-in. It observes nothing and sends nothing. Main thread only.
#pragma once

#include "instore/InStoreRotationController.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include "platform/foundation/Value.h"

#include <memory>

// One row: the item's name and its unit price.
class CheckoutUnsuccessfulCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "CheckoutUnsuccessfulCell";
    using ui::TableViewCell::TableViewCell;

    std::weak_ptr<ui::Label> name, price;
};

class InStoreUnsuccessfulController : public InStoreRotationController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate {
public:
    static constexpr double kRowHeight = 25;

    // Pushes the screen for a processPayment failure (`reply` is its "response" dictionary, none
    // after a transport failure) on the opener's navigation stack, with the opener's amounts.
    static void openAfterFailure(ui::ViewController& opener, const fnd::Value& reply, const fnd::Value& taxes,
                                 const fnd::Value& totalPrice);

    void viewDidLoad() override;
    void loadItem();
    void onRetryPayment(ui::Button& sender);
    void onCancelOrder(ui::Button& sender);
    void pop();

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // Set by the opener before the screen shows.
    fnd::Value strDescription;   // the reply's "statusmessage"
    fnd::Value strTaxs;          // the opener's amounts, without "$"
    fnd::Value strTotalPrice;
    fnd::Value strTransID;       // the reply's "txnid"

    std::weak_ptr<ui::Label> failedDescription, storeID, taxes, totalPrice, transID;
    std::weak_ptr<ui::TableView> productListTable;
    std::weak_ptr<ui::LayoutConstraint> productTableViewHeight;
};
