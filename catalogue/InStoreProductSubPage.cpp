/*
 * Gives screens pushed from the product page a common red bar, a back button, a cart button and
 * add-to-cart handling. Each appearance rebuilds the bar and then matches the buttons to the cart
 * and the stock. The SKU comes from the shared banner card, not from a copy held here, so the
 * title, stock check and cart actions follow whichever product is current.
 */
#include "catalogue/InStoreProductSubPage.h"

#include "catalogue/CurrentProduct.h"
#include "checkout/CartList.h"
#include "instore/InStoreCardMapper.h"
#include "instore/InStoreCartButton.h"
#include "instore/InStoreStyle.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/HTMLText.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"

#include "platform/foundation/Format.h"

void InStoreProductSubPage::viewWillAppear(bool animated) {
    InStoreRotationController::viewWillAppear(animated);
    customNavigationBackButton();
    customNavigationForwardButton();
    setNavigationCotllerColor();
    onCollectionViewReloadFinished();
    // No stock, or a quantity below one, disables the add button, while the edit button merely
    // stops taking touches.
    const bool inStock = currentSku()["instockqty"].intValue() > 0;
    if (auto button = addToCartButton.lock()) button->setEnabled(inStock);
    if (auto button = editToCartButton.lock()) button->setUserInteractionEnabled(inStock);
}

void InStoreProductSubPage::customNavigationBackButton() {
    auto back = std::make_shared<ui::BarButtonItem>(ui::Image::named("Header-Icon-Arrow-Back-White-16-Normal"),
                                                    ui::BarButtonItemStyle::Bordered);
    back->setTarget(selfAs<InStoreProductSubPage>(), &InStoreProductSubPage::pop);
    navigationItem()->setLeftBarButtonItem(back);
}

void InStoreProductSubPage::pop() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void InStoreProductSubPage::customNavigationForwardButton() {
    InStoreCartButton::show(*this, &InStoreProductSubPage::forward, cartBtn, badge_,
                            InStoreCartButton::onRedBar(InStoreCartButton::kEmptyGreyImage, InStoreStyle::red()));
}

void InStoreProductSubPage::forward() { InStoreCartButton::presentCart(*this); }

void InStoreProductSubPage::setNavigationCotllerColor() {
    if (auto nav = navigationController()) {
        // The bar belongs to the navigation controller, so this style outlasts the screen until
        // another one restyles it.
        const ui::NavigationBarRef& bar = nav->navigationBar();
        bar->setTintColor(ui::Color::whiteColor());
        bar->setBarTintColor(InStoreStyle::red());
        bar->setTitleTextAttributes(InStoreStyle::whiteTitleAttributes());
        bar->setTranslucent(false);
    }
    setTitle(plainText(currentSku()["itemname"]));
}

void InStoreProductSubPage::onCollectionViewReloadFinished() {
    auto button = addToCartButton.lock();
    if (!button) return;
    // An empty cart skips the lookup, which answers -1 for a SKU it does not hold. The result is
    // applied both ways, so the button comes back once the SKU has left the cart.
    const bool inCart = gCartItems.count() > 0 && CartList::ifExist(cartItemForSku(currentSku(), false)) != -1;
    button->setHidden(inCart);
}

void InStoreProductSubPage::addtoCart() {
    callAddToCart();
    // Set up again after the attempt, whether or not the SKU was added.
    customNavigationForwardButton();
}

void InStoreProductSubPage::editToCart() { forward(); }

void InStoreProductSubPage::callAddToCart() {
    // A refused add leaves the button visible, so the user can try again.
    if (!CartList::addToCart(cartItemForSku(currentSku()))) return;
    if (auto button = addToCartButton.lock()) button->setHidden(true);
}

std::string InStoreProductSubPage::plainText(const fnd::Value& html) {
    // Answered before formatting, so a missing name gives an empty title instead of the
    // formatter's rendering of null.
    if (html.isAbsent() || html.isNull()) return "";
    return ui::plainTextFromHTML(fnd::format("%@", html));
}

fnd::Value InStoreProductSubPage::currentSku() { return currentSkuOf(gProductBannerCard); }
