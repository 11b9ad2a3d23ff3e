/*
 * Shows a paid order and asks the backend to mail its receipt. openAfterPayment builds the screen,
 * fills in the amounts and the items and pushes it; viewDidLoad copies the amounts into the labels
 * once, so they must be in place before the view loads. sendReceipt starts the indicator and the
 * request, and the outcome arrives as a notification whose handler stops the indicator and shows
 * an alert. The rows are drawn from products_, which is separate from the cart that viewDidAppear
 * empties.
 */
#include "checkout/InStoreReceiptViewController.h"

#include "checkout/CartList.h"
#include "checkout/CartProductCollectionCell.h"
#include "checkout/CheckoutStyle.h"
#include "instore/InStoreVisit.h"
#include "services/Utils.h"
#include "services/WebServiceManager.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

#include "platform/foundation/Log.h"

namespace {

constexpr float kDesignWidth = 320;
constexpr double kRowHeight = 70;
constexpr const char* kSentMessage = "The receipt has been sent to your email.";
constexpr const char* kNotSentMessage = "Email receipt failed.";

}  // namespace

// Prefers the opener's own storyboard and falls back to loading "InStoreCart" by name. Without a
// receipt screen or a navigation controller it returns with nothing pushed.
void InStoreReceiptViewController::openAfterPayment(ui::ViewController& opener, const fnd::Value& reply,
                                                    const fnd::Value& products) {
    auto board = opener.storyboard() ? opener.storyboard() : ui::Storyboard::storyboardWithName("InStoreCart");
    auto receipt = board ? std::dynamic_pointer_cast<InStoreReceiptViewController>(
                               board->instantiateViewControllerWithIdentifier("inStoreReceipt"))
                         : nullptr;
    auto nav = opener.navigationController();
    if (!receipt || !nav) return;
    // A reply without "orderDetail" still gets its receipt, with the amounts left empty.
    const fnd::Value detail = reply["orderDetail"];
    receipt->totalPrice = detail["total"];
    receipt->taxes = detail["totalTax"];
    receipt->orderNumber = detail["ordernumber"];
    // The list is copied before the push because viewDidAppear empties gCartItems, and the
    // caller's list may be that same cart.
    receipt->setProducts(products);
    nav->pushViewController(receipt, true);
}

void InStoreReceiptViewController::setProducts(const fnd::Value& list) {
    // Anything but an array becomes an empty array, so the item count is 0 and no row is asked
    // for.
    products_ = list.isArray() ? list.mutableCopy() : fnd::Value::array();
}

void InStoreReceiptViewController::viewDidLoad() {
    InStoreRotationController::viewDidLoad();
    auto self = selfAs<InStoreReceiptViewController>();
    std::weak_ptr<InStoreReceiptViewController> weak = self;
    // The screen owns the downloads object, so the callback holds the screen weakly; a strong
    // capture would keep both alive for good. The list is fetched at each call, and a screen
    // already gone yields an empty value.
    imageDownloadsInProgress = std::make_shared<CartItemImageDownloads>(productTableView, [weak] {
        auto screen = weak.lock();
        return screen ? screen->products_ : fnd::Value();
    });

    CheckoutStyle::customNavigationBackButton(*this, CheckoutStyle::kBackImage, &InStoreReceiptViewController::pop);
    CheckoutStyle::setNavigationCotllerColor(*this, "Receipt");
    if (auto list = productTableView.lock()) list->setClipsToBounds(true);
    CheckoutStyle::outline(priceView.lock(), 2);

    if (auto label = orderNumberLabel.lock()) label->setText(orderNumber.stringValue());
    if (auto label = totalPriceLable.lock()) label->setText(CheckoutStyle::amountText(totalPrice));
    if (auto label = taxesLable.lock()) label->setText(CheckoutStyle::amountText(taxes));
    // Only a suggestion: sendReceipt reads the field, so an address the customer types over this
    // one is the one used.
    if (auto field = emailAddressTextField.lock())
        if (gInStoreCustomerInfo) field->setText(gInStoreCustomerInfo["emailid"].stringValue());

    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(self, &InStoreReceiptViewController::handleSingleTap);
    view()->addGestureRecognizer(tap);
}

void InStoreReceiptViewController::viewDidAppear(bool animated) {
    InStoreRotationController::viewDidAppear(animated);
    // Cleared first, so that appearing again does not leave two handlers for one reply, which
    // would show its alert twice.
    observations_.clear();
    std::weak_ptr<InStoreReceiptViewController> weak = selfAs<InStoreReceiptViewController>();
    auto& center = fnd::NotificationCenter::defaultCenter();
    observations_.push_back(center.addObserver(kEmailSuccess, [weak](const fnd::Notification& n) {
        if (auto screen = weak.lock()) screen->getSendEmailSuccess(n);
    }));
    observations_.push_back(center.addObserver(kEmailFailure, [weak](const fnd::Notification&) {
        if (auto screen = weak.lock()) screen->getSendEmailFial();
    }));
    // The order is paid: the next purchase starts from an empty cart. The list shown is this
    // screen's own.
    gCartItems.removeAll();
}

void InStoreReceiptViewController::viewDidDisappear(bool animated) {
    InStoreRotationController::viewDidDisappear(animated);
    observations_.clear();
}

void InStoreReceiptViewController::didReceiveMemoryWarning() {
    InStoreRotationController::didReceiveMemoryWarning();
    // A row whose item still has no icon asks for its picture again the next time its cell is
    // built.
    if (imageDownloadsInProgress) imageDownloadsInProgress->cancelAll();
}

void InStoreReceiptViewController::sendReceipt(ui::Button& /*sender*/) {
    auto field = emailAddressTextField.lock();
    // An empty address must return before the indicator starts: no request would go out, and only
    // the reply handlers stop the indicator.
    if (!field || field->text().empty()) return;
    startIndicator();
    (void)WebServiceManager::sharedWebServiceManager().sendEmail(field->text());
}

void InStoreReceiptViewController::getSendEmailSuccess(const fnd::Notification& /*notification*/) {
    stopIndicator();
    showAlert(kSentMessage);
    fnd::log("==========Get Send Email Success===========");
}

void InStoreReceiptViewController::getSendEmailFial() {
    stopIndicator();
    showAlert(kNotSentMessage);
    fnd::log("==========Get Send Email Failed===========");
}

void InStoreReceiptViewController::showAlert(const char* message) {
    auto alert = std::make_shared<ui::AlertView>("", message, nullptr, "OK");
    alert->show();
}

void InStoreReceiptViewController::goToHome(ui::Button& /*sender*/) { leaveCheckout(); }

void InStoreReceiptViewController::pop() { leaveCheckout(); }

// The back button ends here as well as the home button, so going back does not return to the
// review of an order already paid.
void InStoreReceiptViewController::leaveCheckout() {
    ui::WindowRef window = view()->window();
    // A view that is not in a window has none to give, so the key window is used instead.
    // Dismissing from its root takes down the presented checkout as a whole, not just the top
    // screen of its stack.
    if (!window) window = ui::Window::keyWindow();
    if (auto root = window ? window->rootViewController() : nullptr) root->dismissViewControllerAnimated(true);
}

void InStoreReceiptViewController::handleSingleTap(ui::GestureRecognizer& /*recognizer*/) {
    if (auto field = emailAddressTextField.lock()) field->endEditing(true);
}

void InStoreReceiptViewController::startIndicator() {
    CheckoutStyle::showLoading(customActivityIndicatorView, view());
}

void InStoreReceiptViewController::stopIndicator() {
    CheckoutStyle::hideLoading(customActivityIndicatorView, view());
}

long InStoreReceiptViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long) {
    return static_cast<long>(products_.count());
}

ui::CollectionViewCellRef InStoreReceiptViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    ui::CollectionViewCellRef row =
        collectionView.dequeueReusableCellWithReuseIdentifier(CartProductCollectionCell::kReuseIdentifier, indexPath);
    auto cell = std::dynamic_pointer_cast<CartProductCollectionCell>(row);
    auto item = products_[indexPath.item()].objectAs<CartObject>();
    // A cell of another class, or an entry that is not a CartObject, is returned as dequeued,
    // without content.
    if (!cell || !item) return row;
    cell->showItem(*item, indexPath, CheckoutStyle::kPriceFontSize, 2);
    // Only items without a picture start a download, so rebuilding a row that has its icon costs
    // no request.
    if (!item->icon && imageDownloadsInProgress) imageDownloadsInProgress->startIconDownload(item, indexPath);
    // The list is kept as tall as its content, and this is refreshed with each cell that is
    // filled.
    if (auto height = collectionViewHeightlayoutConstraint.lock())
        height->setConstant(collectionView.collectionViewContentSize().height);
    return cell;
}

ui::Size InStoreReceiptViewController::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                                 ui::CollectionViewLayout&,
                                                                                 const ui::IndexPath&) {
    // Full list width and a scaled height: at a factor of 1.5 the 70-point row becomes 105.
    return {collectionView.frame().width(), kRowHeight * Utils::uiScreenPercentage(kDesignWidth)};
}
