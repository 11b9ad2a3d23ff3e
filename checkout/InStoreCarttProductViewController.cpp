/*
 * Shows the cart's rows and turns taps on them into quantity changes, removals, product lookups
 * and the checkout request. The rows, the total and the request are all built from `products`, and
 * the total is worked out again whenever a cell is configured, so reloading a list that has rows
 * also refreshes the price and the checkout button. The quantity picker and the removal alert
 * share one remembered index path between opening and confirming. Checkout replies arrive as
 * notifications, registered in viewDidAppear and dropped in viewDidDisappear, and a success pushes
 * the order review.
 */
#include "checkout/InStoreCarttProductViewController.h"

#include "checkout/CartList.h"
#include "checkout/CartProductCollectionCell.h"
#include "checkout/CheckoutStyle.h"
#include "checkout/InStoreReviewOrderViewController.h"
#include "instore/InStoreViewController.h"
#include "instore/InStoreVisit.h"
#include "services/Utils.h"
#include "services/WebServiceManager.h"

#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>

namespace {

constexpr float kDesignWidth = 320;
constexpr double kRowWidth = 280, kRowHeight = 111, kTopHeight = 70, kImageSide = 60, kTitleSize = 14;
constexpr double kPickerFade = 0.5;
// Some reasonable limit on the quantity choices a store configuration can ask for.
constexpr long kMostQuantityChoices = 1000;

constexpr const char* kRemoveTitle = "Remove Item";
constexpr const char* kRemoveMessage = "Are you sure you want to remove this item?";

// The one factor for the cell's inner constraints, its title font and the item size; they have to
// use the same one or the content no longer fits the row.
double scale() { return Utils::uiScreenPercentage(kDesignWidth); }

}  // namespace

// Both helpers are made in viewDidLoad, so they are still null if the view was never loaded.
InStoreCarttProductViewController::~InStoreCarttProductViewController() {
    if (productLookup) productLookup->clear();
    if (imageDownloadsInProgress) imageDownloadsInProgress->cancelAll();
}

void InStoreCarttProductViewController::viewDidLoad() {
    InStoreRotationController::viewDidLoad();
    auto self = selfAs<InStoreCarttProductViewController>();
    // The helpers made below are owned by this screen and keep these callbacks. A strong reference
    // in them would form a cycle and the screen would never be destroyed, so each callback locks
    // the weak one when it runs.
    std::weak_ptr<InStoreCarttProductViewController> weak = self;
    imageDownloadsInProgress = std::make_shared<CartItemImageDownloads>(productTableView, [weak] {
        auto screen = weak.lock();
        return screen ? screen->products : fnd::Value();
    });
    ProductLookup::Hooks hooks;
    hooks.busyHost = [weak]() -> ui::ViewRef {
        auto screen = weak.lock();
        return screen ? screen->view() : nullptr;
    };
    hooks.presenter = [weak]() -> ui::ViewControllerRef { return weak.lock(); };
    hooks.beforePresent = [] {
        if (auto root = gInStoreRootController.lock()) root->showHideTopAndTabMenus(false);
    };
    productLookup = ProductLookup::make(ProductLookupIssuer::Cart, std::move(hooks));

    setNavigationCotllerColor();
    customNavigationBackButton();
    if (auto root = gInStoreRootController.lock()) root->showHideTopAndTabMenus(false);
    view()->setClipsToBounds(true);
    edgesForExtendedLayout = ui::RectEdgeAll;

    loadData();
    initPickerView();
    if (auto list = productTableView.lock()) list->setClipsToBounds(true);
    // Checkout stays disabled until calculateTotalPrice has run with at least one row, which
    // happens when the first cell is configured.
    if (auto button = checkOutButton.lock()) button->setEnabled(false);
}

void InStoreCarttProductViewController::viewWillAppear(bool animated) {
    InStoreRotationController::viewWillAppear(animated);
    // A product page opened from here, or from the scanner, may have added items or started a
    // new cart list; the rows must show the cart as it is before a row is acted on.
    products = gCartItems;
    if (productLookup) productLookup->serverCalls.clear();
    if (auto list = productTableView.lock()) list->reloadData();
    // An empty list configures no cells, so calculateTotalPrice is not reached by the reload and
    // the empty view has to be switched on here.
    if (products.count() == 0) showEmptyCart(true);
}

void InStoreCarttProductViewController::viewDidAppear(bool animated) {
    InStoreRotationController::viewDidAppear(animated);
    // Drops earlier registrations first, so that appearing twice without a disappearance in
    // between cannot register a handler twice; a doubled success handler would push two order
    // reviews.
    stopObserving();
    std::weak_ptr<InStoreCarttProductViewController> weak = selfAs<InStoreCarttProductViewController>();
    auto& center = fnd::NotificationCenter::defaultCenter();
    observations_.push_back(center.addObserver(kCheckOutSuccess, [weak](const fnd::Notification& n) {
        if (auto screen = weak.lock()) screen->getCheckOutSuccess(n);
    }));
    observations_.push_back(center.addObserver(kCheckOutFailure, [weak](const fnd::Notification& n) {
        if (auto screen = weak.lock()) screen->getCheckOutFailed(n);
    }));
    if (productLookup) productLookup->startObserving();
}

void InStoreCarttProductViewController::viewDidDisappear(bool animated) {
    InStoreRotationController::viewDidDisappear(animated);
    stopObserving();
}

// Ends the checkout observations by letting go of their tokens, and the product lookup's own along
// with them. Calling it again is harmless, since the vector is then simply empty; pop relies on
// that, as viewDidDisappear follows it.
void InStoreCarttProductViewController::stopObserving() {
    observations_.clear();
    if (productLookup) productLookup->stopObserving();
}

void InStoreCarttProductViewController::didReceiveMemoryWarning() {
    InStoreRotationController::didReceiveMemoryWarning();
    if (imageDownloadsInProgress) imageDownloadsInProgress->cancelAll();
}

void InStoreCarttProductViewController::setNavigationCotllerColor() {
    CheckoutStyle::setNavigationCotllerColor(*this, "Cart");
}

void InStoreCarttProductViewController::customNavigationBackButton() {
    CheckoutStyle::customNavigationBackButton(*this, CheckoutStyle::kCloseImage, &InStoreCarttProductViewController::pop);
}

// Listening ends before the lookups are cleared and the dismissal starts, so no reply can act on
// the screen while it is animating away.
void InStoreCarttProductViewController::pop() {
    stopObserving();
    if (productLookup) productLookup->clear();
    dismissViewControllerAnimated(true);
}

// Takes the shared cart only when no list has been set yet. A list that is present but empty is
// kept and leads to the empty view.
void InStoreCarttProductViewController::loadData() {
    CheckoutStyle::hideLoading(customActivityIndicatorView, view());
    if (products.isAbsent()) products = gCartItems;
    showEmptyCart(products.count() == 0);
}

// Swaps the bottom bar and the empty view, which are never both visible after this. The button is
// only ever disabled here: enabling it is left to calculateTotalPrice, so that checkout opens
// together with a computed total.
void InStoreCarttProductViewController::showEmptyCart(bool empty) {
    if (auto bar = bottomCheckoutView.lock()) bar->setHidden(empty);
    if (auto emptyView = cartBackgrounEmptyView.lock()) emptyView->setHidden(!empty);
    if (auto button = checkOutButton.lock()) {
        if (empty) button->setEnabled(false);
    }
}

// Builds the choices "1" up to the configured number, capped at kMostQuantityChoices: 5 gives "1"
// to "5", and 5000 gives 1000 entries. Zero or a negative number leaves the list empty, and
// pickerDoneClicked then has nothing to apply. Row i holds the quantity i + 1, which addQuantity
// depends on when it preselects a row.
void InStoreCarttProductViewController::initPickerView() {
    const long choices = std::min(fnd::UserDefaults::standard()
                                      .dictionaryForKey("inStoreConfigResponse")["shoppingcart"]["shoppingcartsizepersku"]
                                      .integerValue(),
                                  kMostQuantityChoices);
    quantityPickerData.clear();
    for (long i = 1; i <= choices; ++i) quantityPickerData.push_back(fnd::format("%d", i));
    if (auto picker = quantityPicketView.lock()) {
        picker->reloadAllComponents();
        picker->setHidden(true);
    }
}

// Sums the whole list, not just the rows on screen, and skips elements that are not cart objects.
// A quantity of 0 counts as 1, matching what makeAServerCall sends: two units at 10.50 and one
// item at 5.00 with quantity 0 show as "$26.00".
void InStoreCarttProductViewController::calculateTotalPrice() {
    float total = 0;
    for (const fnd::Value& element : products.elements())
        if (auto item = element.objectAs<CartObject>())
            total += item->netprice.floatValue() *
                     static_cast<float>(item->selectedQuantity == 0 ? 1 : item->selectedQuantity);
    if (auto label = totalPriceLabel.lock()) label->setText(fnd::format("$%.02f", static_cast<double>(total)));
    const bool empty = products.count() == 0;
    showEmptyCart(empty);
    if (auto button = checkOutButton.lock()) button->setEnabled(!empty);
}

// Null stands for "no such row", and callers have to check for it: a remembered index path may
// point at a row that has since gone.
CartObjectRef InStoreCarttProductViewController::itemAt(long row) const {
    return row < 0 ? nullptr : products[row].objectAs<CartObject>();
}

void InStoreCarttProductViewController::addQuantity(const ui::IndexPath& indexPath) {
    CartObjectRef item = itemAt(indexPath.item());
    auto background = pickerBackroundView.lock();
    auto picker = quantityPicketView.lock();
    // All three are checked before anything is shown, so the picker never opens for a missing row
    // or without its backdrop.
    if (!item || !background || !picker) return;
    background->setHidden(false);
    view()->bringSubviewToFront(background);
    // The backdrop must be unhidden and fully transparent before the animation starts, otherwise
    // there is nothing to fade in.
    background->setAlpha(0);
    std::weak_ptr<ui::View> weakBackground = background;
    ui::View::animateWithDuration(kPickerFade, [weakBackground] {
        if (auto b = weakBackground.lock()) b->setAlpha(1);
    });
    picker->setHidden(false);
    // Remembered for pickerDoneClicked, which receives only the button and has no other way to
    // know the row.
    selectedProductForQuantity = indexPath;
    picker->reloadAllComponents();
    // Quantities start at 1 and picker rows at 0, so quantity 3 selects row 2. A quantity of 0
    // would give -1 and is raised to row 0.
    picker->selectRow(std::max(item->selectedQuantity - 1, 0), 0, false);
}

void InStoreCarttProductViewController::pickerDoneClicked(ui::Button& /*sender*/) {
    if (auto background = pickerBackroundView.lock()) background->setHidden(true);
    auto picker = quantityPicketView.lock();
    CartObjectRef item = itemAt(selectedProductForQuantity.item());
    // -1 marks a missing picker and fails the range check below, like a picker with nothing
    // selected.
    const long row = picker ? picker->selectedRowInComponent(0) : -1;
    // No choices offered, or the row is gone: nothing to apply.
    if (item && row >= 0 && row < static_cast<long>(quantityPickerData.size())) {
        // The choice is set on a copy and handed to CartList::addToCart, so this method never
        // edits the row's own object. The list is reloaded only if the call returns true, and that
        // reload also renews the total. Picker row 2 holds "3", which becomes the quantity 3.
        auto changed = std::make_shared<CartObject>(*item);
        changed->selectedQuantity = fnd::Value(quantityPickerData[static_cast<std::size_t>(row)]).intValue();
        if (CartList::addToCart(changed))
            if (auto list = productTableView.lock()) list->reloadData();
    }
    hidePicker();
}

void InStoreCarttProductViewController::hidePicker() {
    if (auto picker = quantityPicketView.lock()) picker->setHidden(true);
}

// Closes the picker without applying a choice. The backdrop is hidden in the completion, since
// hiding it at once would cut the fade short; addQuantity sets the alpha to 0 itself, so the next
// opening starts from a known state.
void InStoreCarttProductViewController::pickerBackroundTapButton(ui::Button& /*sender*/) {
    std::weak_ptr<ui::View> weakBackground = pickerBackroundView;
    ui::View::animateWithDuration(
        kPickerFade, 0, 0,
        [weakBackground] {
            if (auto b = weakBackground.lock()) b->setAlpha(0);
        },
        [weakBackground](bool) {
            if (auto b = weakBackground.lock()) b->setHidden(true);
        });
}

// Nothing is removed yet: the row is stored for alertViewClickedButtonAtIndex. It goes into the
// same field the quantity picker uses, so only one of the two questions can be pending at a time.
void InStoreCarttProductViewController::removeItemAtIndex(const ui::IndexPath& indexPath) {
    selectedProductForQuantity = indexPath;
    alert_ = std::make_shared<ui::AlertView>(kRemoveTitle, kRemoveMessage, selfAs<InStoreCarttProductViewController>(),
                                             "Cancel", std::vector<std::string>{"OK"});
    alert_->show();
}

void InStoreCarttProductViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) {
    // The button is told apart by its title, so the "OK" here must stay equal to the one passed in
    // removeItemAtIndex. Every other button leaves the cart as it is.
    if (alertView.buttonTitleAtIndex(buttonIndex) != "OK") return;
    auto list = productTableView.lock();
    const ui::IndexPath at = selectedProductForQuantity;
    if (!list || !itemAt(at.item())) return;
    std::weak_ptr<InStoreCarttProductViewController> weak = selfAs<InStoreCarttProductViewController>();
    // The item and its row go in the same batch, because the list compares the data source's count
    // before and after and both must differ by exactly one. The first block refers to the local
    // `list` and has to run before this method returns; the completion may come after the screen
    // is gone and so holds it weakly.
    list->performBatchUpdates(
        [this, &list, at] {
            products.removeAt(static_cast<std::size_t>(at.item()));
            list->deleteItemsAtIndexPaths({at});
        },
        [weak](bool) {
            auto screen = weak.lock();
            if (!screen) return;
            // Cells were given their index path when configured, and rows after the removed one
            // have moved up: with row 1 gone, the former row 2 is now row 1. Reloading gives them
            // their new positions.
            if (auto rows = screen->productTableView.lock()) rows->reloadData();
            // Called directly because removing the last item leaves no cell to trigger it; this is
            // what then shows the empty view and disables checkout.
            screen->calculateTotalPrice();
        });
}

void InStoreCarttProductViewController::scanAndPay(ui::Button& /*sender*/) {
    auto board = ui::Storyboard::storyboardWithName("Scanner");
    auto scanner = board ? board->instantiateViewControllerWithIdentifier("ScannerController") : nullptr;
    if (scanner) presentViewController(scanner, true);
}

void InStoreCarttProductViewController::checkOut(ui::Button& /*sender*/) { makeAServerCall(); }

// Sends one entry of SKU and quantity, the latter as text, for each cart object. The call's own
// result is not used: the outcome arrives through getCheckOutSuccess or getCheckOutFailed, and
// both take the overlay off and enable the button again.
void InStoreCarttProductViewController::makeAServerCall() {
    CheckoutStyle::showLoading(customActivityIndicatorView, view());
    fnd::Value skuList = fnd::Value::array();
    for (const fnd::Value& element : products.elements()) {
        auto item = element.objectAs<CartObject>();
        if (!item) continue;
        // Written back to the item itself, so the quantity kept in the cart is the one that was
        // sent.
        if (item->selectedQuantity == 0) item->selectedQuantity = 1;
        skuList.append(fnd::Value::dictionary(
            {{"sku", item->sku}, {"quantity", fnd::format("%d", item->selectedQuantity)}}));
    }
    (void)WebServiceManager::sharedWebServiceManager().getCheckout(skuList);
    if (auto button = checkOutButton.lock()) button->setEnabled(false);
}

// Restores the screen first, so that it is usable again when the user comes back from the review,
// and also when the early return below is taken.
void InStoreCarttProductViewController::getCheckOutSuccess(const fnd::Notification& notification) {
    CheckoutStyle::hideLoading(customActivityIndicatorView, view());
    if (auto button = checkOutButton.lock()) button->setEnabled(true);
    const fnd::Value details = notification.object["checkOutDetails"];
    const fnd::Value condition = details["condition"];

    // A screen that was not made from a storyboard has none of its own, so the cart's is then
    // loaded by name.
    auto board = storyboard() ? storyboard() : ui::Storyboard::storyboardWithName("InStoreCart");
    auto review = board ? std::dynamic_pointer_cast<InStoreReviewOrderViewController>(
                              board->instantiateViewControllerWithIdentifier("review"))
                        : nullptr;
    auto nav = navigationController();
    if (!review || !nav) return;
    // No card has been entered at this point. The review starts by offering the payment choice,
    // and the three flags from the reply's condition are handed over for it.
    review->inStoreCreditCardInformation = nullptr;
    review->taxes = details["totalTax"];
    review->totalPrice = details["total"];
    review->products = products;
    review->enableCC = condition["enableCC"].boolValue();
    review->enableBTA = condition["enableBTA"].boolValue();
    review->enableSavedCC = condition["enableSavedCC"].boolValue();
    review->cardInformationViewType = InStoreReviewOrderViewController::kChoosePayment;
    nav->pushViewController(review, true);
}

void InStoreCarttProductViewController::getCheckOutFailed(const fnd::Notification& notification) {
    CheckoutStyle::hideLoading(customActivityIndicatorView, view());
    if (auto button = checkOutButton.lock()) button->setEnabled(true);
    showErrorDialog(notification.object["statusmessage"]);
}

// An absent or empty server message falls back to kFailureMessage, so the alert is never blank. It
// has no delegate, as its only button needs no answer.
void InStoreCarttProductViewController::showErrorDialog(const fnd::Value& message) {
    const std::string text = message.stringValue();
    auto alert = std::make_shared<ui::AlertView>("", text.empty() ? kFailureMessage : text, nullptr, "Cancel");
    alert->show();
}

long InStoreCarttProductViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long) {
    return static_cast<long>(products.count());
}

ui::CollectionViewCellRef InStoreCarttProductViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    ui::CollectionViewCellRef row =
        collectionView.dequeueReusableCellWithReuseIdentifier(CartProductCollectionCell::kReuseIdentifier, indexPath);
    auto cell = std::dynamic_pointer_cast<CartProductCollectionCell>(row);
    CartObjectRef item = itemAt(indexPath.item());
    // The data source has to return a cell in any case, so an unexpected cell type or a missing
    // item gives back the dequeued one unfilled.
    if (!cell || !item) return row;
    const double s = scale();
    if (auto c = cell->topViewHeight.lock()) c->setConstant(kTopHeight * s);
    if (auto c = cell->imageWidth.lock()) c->setConstant(kImageSide * s);
    if (auto c = cell->imageHeight.lock()) c->setConstant(kImageSide * s);
    // Scaled from the constant and not from the label's current size: cells are reused, and
    // scaling the current size would enlarge the title further on each reuse.
    if (auto title = cell->title.lock())
        if (title->font()) title->setFont(title->font()->fontWithSize(kTitleSize * s));
    cell->showItem(*item, indexPath, CheckoutStyle::kPriceFontSize, 1);
    cell->inStoreCarttProductViewController = selfAs<InStoreCarttProductViewController>();
    // The icon is requested only while the item has none, so scrolling back to a loaded row starts
    // no new download.
    if (!item->icon && imageDownloadsInProgress) imageDownloadsInProgress->startIconDownload(item, indexPath);
    // Makes every reload with at least one visible row refresh the total, at the cost of summing
    // the whole list for each cell.
    calculateTotalPrice();
    return cell;
}

ui::Size InStoreCarttProductViewController::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&,
                                                                                      ui::CollectionViewLayout&,
                                                                                      const ui::IndexPath&) {
    // With a factor of 1.5 a row measures 420 by 166.5.
    const double s = scale();
    return {kRowWidth * s, kRowHeight * s};
}

void InStoreCarttProductViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&,
                                                                              const ui::IndexPath& indexPath) {
    CartObjectRef item = itemAt(indexPath.item());
    if (!item || !productLookup) return;
    const std::string sku = item->sku.stringValue();
    // Without a SKU there is nothing to look up, and the tap does nothing.
    if (!sku.empty()) productLookup->makeServerCallToGetPoductDetails(sku, ProductLookup::kSkuType);
}

long InStoreCarttProductViewController::numberOfComponentsInPickerView(ui::PickerView&) { return 1; }

long InStoreCarttProductViewController::pickerViewNumberOfRowsInComponent(ui::PickerView&, long) {
    return static_cast<long>(quantityPickerData.size());
}

std::string InStoreCarttProductViewController::pickerViewTitleForRowForComponent(ui::PickerView&, long row, long) {
    return row >= 0 && row < static_cast<long>(quantityPickerData.size()) ? quantityPickerData[static_cast<std::size_t>(row)]
                                                                           : std::string();
}
