#include "catalogue/InStoreProductSubPage.h"

#include "catalogue/CurrentProduct.h"
#include "checkout/CartList.h"
#include "instore/InStoreCardMapper.h"
#include "instore/InStoreStyle.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/HTMLText.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"

#include "platform/foundation/Format.h"

namespace {

constexpr double kCartButtonSide = 25;
// The badge's right edge sits this far beyond the button's.
constexpr double kBadgeOverhang = 2;
constexpr double kBadgeScale = 0.7;

}  // namespace

void InStoreProductSubPage::viewWillAppear(bool animated) {
    InStoreRotationController::viewWillAppear(animated);
    customNavigationBackButton();
    customNavigationForwardButton();
    setNavigationCotllerColor();
    onCollectionViewReloadFinished();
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
    if (!cartBtn) cartBtn = ui::Button::buttonWithType(ui::ButtonType::System);
    const int units = CartList::getCartQty();
    cartBtn->setImage(ui::Image::named(units > 0 ? "Navigation-Icon-Cart-Full-Grey-46-Normal"
                                                 : "Navigation-Icon-Cart-Empty-Grey-29-Normal"));
    cartBtn->setTitleColor(ui::Color::whiteColor());
    cartBtn->setTintColor(ui::Color::whiteColor());
    cartBtn->setFrame({0, 0, kCartButtonSide, kCartButtonSide});
    // Built at every appearance: one action, however often.
    cartBtn->removeTarget(this, ui::ControlEvent::TouchUpInside);
    cartBtn->addTarget(selfAs<InStoreProductSubPage>(), &InStoreProductSubPage::forward,
                       ui::ControlEvent::TouchUpInside);

    if (badge_) badge_->removeFromSuperview();
    badge_ = nullptr;
    if (units > 0) {
        badge_ = ui::BadgeView::customBadgeWithString(fnd::format("%d", units), InStoreStyle::red(),
                                                      ui::Color::whiteColor(), false, ui::Color::whiteColor(),
                                                      kBadgeScale, false);
        const ui::Rect button = cartBtn->frame(), badge = badge_->frame();
        badge_->setFrame({button.width() + kBadgeOverhang - badge.width(), button.y(), badge.width(), badge.height()});
        cartBtn->addSubview(badge_);
    }
    navigationItem()->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(cartBtn));
}

void InStoreProductSubPage::forward() {
    auto board = ui::Storyboard::storyboardWithName("InStoreCart");
    auto cart = board ? board->instantiateViewControllerWithIdentifier("cart") : nullptr;
    if (cart) presentViewController(cart, true);
}

void InStoreProductSubPage::setNavigationCotllerColor() {
    if (auto nav = navigationController()) {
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
    const bool inCart = gCartItems.count() > 0 && CartList::ifExist(cartItemForSku(currentSku(), false)) != -1;
    button->setHidden(inCart);
}

void InStoreProductSubPage::addtoCart() {
    callAddToCart();
    customNavigationForwardButton();
}

void InStoreProductSubPage::editToCart() { forward(); }

void InStoreProductSubPage::callAddToCart() {
    if (!CartList::addToCart(cartItemForSku(currentSku()))) return;
    if (auto button = addToCartButton.lock()) button->setHidden(true);
}

std::string InStoreProductSubPage::plainText(const fnd::Value& html) {
    if (html.isAbsent() || html.isNull()) return "";
    return ui::plainTextFromHTML(fnd::format("%@", html));
}

fnd::Value InStoreProductSubPage::currentSku() { return currentSkuOf(gProductBannerCard); }
