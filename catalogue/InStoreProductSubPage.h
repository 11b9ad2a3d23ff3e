// The screens a product page pushes from its cards (the text page, the compatible devices and the
// reviews): the page's red bar with a back button, the product's name as title, the cart button
// with its count badge, and the add-to-cart and open-cart buttons for the current SKU.
//
// Every appearance rebuilds the bar, the cart button and the add-button state from the cart and
// the current product, so coming back from the cart shows the new count. Subclasses call the base
// first in the life-cycle operations they override. Main thread only.
#pragma once

#include "instore/InStoreRotationController.h"

#include "platform/ui/BadgeView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"

#include "platform/foundation/Value.h"

#include <memory>
#include <string>

class InStoreProductSubPage : public InStoreRotationController {
public:
    // Instantiates `identifier` from the storyboard of the product page `host`, lets `configure`
    // fill it and pushes it, animated, on the page's navigation controller. Nothing happens
    // without a page, a scene of that class or a navigation controller.
    template <class Page, class Configure>
    static std::shared_ptr<Page> push(const ui::ViewControllerRef& host, const std::string& identifier,
                                      Configure&& configure) {
        auto board = host ? host->storyboard() : nullptr;
        auto nav = host ? host->navigationController() : nullptr;
        if (!board || !nav) return nullptr;
        auto page = std::dynamic_pointer_cast<Page>(board->instantiateViewControllerWithIdentifier(identifier));
        if (!page) return nullptr;
        configure(*page);
        nav->pushViewController(page, true);
        return page;
    }

    // The back button, the cart button, the bar, the add-button state and the stock rule.
    void viewWillAppear(bool animated) override;

    // The left item: the white back arrow, popping this screen.
    void customNavigationBackButton();
    void pop();
    // The right item: the full or empty cart with the unit count as a badge, opening the cart.
    void customNavigationForwardButton();
    // Presents the cart (storyboard "InStoreCart", identifier "cart").
    void forward();
    // The red opaque bar, white items, the white title font, the current SKU's name as title.
    void setNavigationCotllerColor();
    // Hides the add button when the cart already holds the current SKU, shows it otherwise.
    void onCollectionViewReloadFinished();

    // Layout actions.
    void addtoCart();
    void editToCart();
    // Puts the current SKU into the cart; hides the add button when the cart took it.
    void callAddToCart();

    // The SKU the product page shows ("iteminfo"[0]."skus"[gSelectedSkuIndex] of its banner card);
    // absent without a banner card.
    static fnd::Value currentSku();
    // A reply's text that may hold markup and character entities, as plain text; "" for a text
    // the reply left out or sent as null.
    static std::string plainText(const fnd::Value& html);

    std::weak_ptr<ui::Button> addToCartButton, editToCartButton;
    ui::ButtonRef cartBtn;

protected:
    // The count badge on the cart button; none while the cart is empty.
    ui::BadgeViewRef badge_;
};
