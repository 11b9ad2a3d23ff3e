// The base of the in-store screens: the red opaque navigation bar with white titles, and the cart
// button with the cart's unit count, rebuilt at every appearance.
//
// Subclasses call the base first in every life-cycle operation they override. Main thread only.
#pragma once

#include "platform/ui/BadgeView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"

class InStoreMasterController : public ui::ViewController {
public:
    void viewDidLoad() override;
    // Rebuilds the cart button, so the count is fresh each time the screen comes back.
    void viewWillAppear(bool animated) override;
    // The right bar button: the full or empty cart with the unit count as a badge. A subclass may
    // show its own right button instead.
    virtual void cartNavigationForwardButton();
    // Presents the cart (storyboard "InStoreCart", identifier "cart").
    void onCart();

    // The cart button, made once.
    ui::ButtonRef cartBtn;

protected:
    // The count badge on the cart button; none while the cart is empty.
    ui::BadgeViewRef cartBadge_;
};
