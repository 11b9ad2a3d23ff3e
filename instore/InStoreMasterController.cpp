#include "instore/InStoreMasterController.h"

#include "checkout/CartList.h"
#include "instore/InStoreStyle.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"

#include "platform/foundation/Format.h"

namespace {

constexpr double kCartButtonSide = 25;
// The badge's right edge sits this far beyond the button's.
constexpr double kBadgeOverhang = 2;
constexpr double kBadgeScale = 0.7;

}  // namespace

void InStoreMasterController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    if (auto nav = navigationController()) {
        nav->navigationBar()->setBarTintColor(InStoreStyle::red());
        nav->navigationBar()->setTranslucent(false);
    }
    ui::NavigationBar::appearance().setTitleTextAttributes(InStoreStyle::whiteTitleAttributes());
}

void InStoreMasterController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    cartNavigationForwardButton();
}

void InStoreMasterController::cartNavigationForwardButton() {
    if (!cartBtn) cartBtn = ui::Button::buttonWithType(ui::ButtonType::System);
    cartBtn->setImage(ui::Image::named("Navigation-Icon-Cart-Full-Grey-46-Normal"));
    cartBtn->setTitleColor(ui::Color::whiteColor());
    cartBtn->setTintColor(ui::Color::whiteColor());

    const int units = CartList::getCartQty();
    std::string count = "0";
    if (units <= 0)
        cartBtn->setImage(ui::Image::named("Navigation-Icon-Cart-Empty-29-Normal"));
    else
        count = fnd::format("%d", units);

    cartBtn->setFrame({0, 0, kCartButtonSide, kCartButtonSide});
    // Built at every appearance: one action, however often.
    cartBtn->removeTarget(this, ui::ControlEvent::TouchUpInside);
    cartBtn->addTarget(selfAs<InStoreMasterController>(), &InStoreMasterController::onCart,
                       ui::ControlEvent::TouchUpInside);

    if (cartBadge_) cartBadge_->removeFromSuperview();
    cartBadge_ = nullptr;
    if (units > 0) {
        cartBadge_ = ui::BadgeView::customBadgeWithString(count, InStoreStyle::red(), ui::Color::whiteColor(), false,
                                                          ui::Color::whiteColor(), kBadgeScale, false);
        const ui::Rect button = cartBtn->frame(), badge = cartBadge_->frame();
        cartBadge_->setFrame({button.width() + kBadgeOverhang - badge.width(), button.y(), badge.width(), badge.height()});
        cartBtn->addSubview(cartBadge_);
    }
    navigationItem()->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(cartBtn));
}

void InStoreMasterController::onCart() {
    auto board = ui::Storyboard::storyboardWithName("InStoreCart");
    auto cart = board ? board->instantiateViewControllerWithIdentifier("cart") : nullptr;
    if (cart) presentViewController(cart, true);
}
