/*
 * Styles the navigation bar when a screen loads and asks for the cart button each time the screen
 * is about to appear; tapping that button runs onCart, which presents the cart.
 */
#include "instore/InStoreMasterController.h"

#include "instore/InStoreCartButton.h"
#include "instore/InStoreStyle.h"

#include "platform/ui/NavigationController.h"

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
    // The call is virtual, so a subclass's own right button takes the cart's place here.
    cartNavigationForwardButton();
}

void InStoreMasterController::cartNavigationForwardButton() {
    InStoreCartButton::show(*this, &InStoreMasterController::onCart, cartBtn, cartBadge_,
                            InStoreCartButton::onRedBar(InStoreCartButton::kEmptyImage, InStoreStyle::red()));
}

void InStoreMasterController::onCart() { InStoreCartButton::presentCart(*this); }
