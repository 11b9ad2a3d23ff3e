/*
 * Shows a refused payment and offers the two ways out of it. The static openAfterFailure builds
 * the screen from the storyboard, copies the reply's texts and the opener's amounts into it and
 * pushes it; loading the view then writes them to the labels once. The item rows are not copied
 * but read from the shared gCartItems whenever the table asks.
 */
#include "checkout/InStoreUnsuccessfulController.h"

#include "checkout/CartList.h"
#include "checkout/CheckoutStyle.h"
#include "instore/InStoreVisit.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"

#include <string>
#include <vector>

void InStoreUnsuccessfulController::openAfterFailure(ui::ViewController& opener, const fnd::Value& reply,
                                                     const fnd::Value& taxes, const fnd::Value& totalPrice) {
    // Logged before the checks below, so the transaction ID is recorded even when the screen
    // cannot be opened.
    fnd::log(fnd::format("tID= %@", reply["txnid"]));
    auto board = opener.storyboard() ? opener.storyboard() : ui::Storyboard::storyboardWithName("InStoreCart");
    auto failed = board ? std::dynamic_pointer_cast<InStoreUnsuccessfulController>(
                              board->instantiateViewControllerWithIdentifier("InStoreUnsuccessful"))
                        : nullptr;
    auto nav = opener.navigationController();
    // Without the screen or a navigation stack to push it on, the call ends silently and the
    // opener stays in front.
    if (!failed || !nav) return;
    // These must be set before the push: loadItem reads them from viewDidLoad and is not called
    // again here when they change.
    failed->strTransID = reply["txnid"];
    failed->strDescription = reply["statusmessage"];
    failed->strTaxs = taxes;
    failed->strTotalPrice = totalPrice;
    nav->pushViewController(failed, true);
}

void InStoreUnsuccessfulController::viewDidLoad() {
    InStoreRotationController::viewDidLoad();
    CheckoutStyle::customNavigationBackButton(*this, CheckoutStyle::kBackImage, &InStoreUnsuccessfulController::pop);
    CheckoutStyle::setNavigationCotllerColor(*this, "Checkout");
    loadItem();
}

void InStoreUnsuccessfulController::loadItem() {
    if (auto label = failedDescription.lock()) label->setText(strDescription.stringValue());
    if (auto label = storeID.lock()) {
        // The store's name and state; a part the store entry did not give is left out.
        std::vector<std::string> parts;
        for (const char* key : {"storename", "state"})
            if (std::string part = gInStoreStore[key].stringValue(); !part.empty()) parts.push_back(part);
        // "Elm Street" and "TX" give "Elm Street, TX"; the state alone gives "TX" without a comma,
        // and neither gives empty text.
        label->setText(parts.size() == 2 ? fnd::format("%@, %@", parts[0], parts[1]) : parts.empty() ? "" : parts[0]);
    }
    if (auto label = taxes.lock()) label->setText(CheckoutStyle::amountText(strTaxs));
    if (auto label = totalPrice.lock()) label->setText(CheckoutStyle::amountText(strTotalPrice));
    // Worth showing: it is what the customer quotes when asking about the refusal.
    if (auto label = transID.lock()) label->setText(strTransID.stringValue());
}

// Goes back one screen, to the one that opened this, so the payment can be tried again from there.
void InStoreUnsuccessfulController::onRetryPayment(ui::Button& /*sender*/) { pop(); }

void InStoreUnsuccessfulController::onCancelOrder(ui::Button& /*sender*/) {
    // Unlike retry, this drops every screen above the root of the stack.
    if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}

void InStoreUnsuccessfulController::pop() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

long InStoreUnsuccessfulController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(gCartItems.count());
}

ui::TableViewCellRef InStoreUnsuccessfulController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                  const ui::IndexPath& indexPath) {
    ui::TableViewCellRef row =
        tableView.dequeueReusableCellWithIdentifier(CheckoutUnsuccessfulCell::kReuseIdentifier, indexPath);
    auto cell = std::dynamic_pointer_cast<CheckoutUnsuccessfulCell>(row);
    auto item = gCartItems[indexPath.row].objectAs<CartObject>();
    // An entry that is not a CartObject, or a cell of another class, leaves the row as dequeued;
    // it is still returned and still counts towards the height.
    if (cell && item) {
        if (auto label = cell->name.lock()) label->setText(CheckoutStyle::plainText(item->itemname));
        if (auto label = cell->price.lock()) label->setText(CheckoutStyle::amountText(item->netprice));
    }
    // Sizes the table to its content, so it grows with the cart.
    if (auto height = productTableViewHeight.lock()) height->setConstant(tableView.contentSize().height);
    return row;
}

double InStoreUnsuccessfulController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    // Fixed for all rows: four items take 4 × 25 = 100 in height.
    return kRowHeight;
}
