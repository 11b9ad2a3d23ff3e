// The cart button of the in-store bars: the full or empty cart icon with the cart's unit count as
// a badge, and the tap that presents the cart. Each screen keeps its own button and badge (made on
// first use, refreshed at every appearance) and picks the look of its bar. Main thread only.
#pragma once

#include "platform/ui/BadgeView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ViewController.h"

#include <memory>

struct InStoreCartButton {
    static constexpr const char* kFullImage = "Navigation-Icon-Cart-Full-Grey-46-Normal";
    static constexpr const char* kEmptyImage = "Navigation-Icon-Cart-Empty-29-Normal";
    static constexpr const char* kEmptyGreyImage = "Navigation-Icon-Cart-Empty-Grey-29-Normal";

    struct Look {
        const char* emptyImage;
        ui::ColorRef tint;
        ui::ColorRef badgeText, badgeInset, badgeFrame;
    };
    // The red bars' look: white icon, red count on white.
    static Look onRedBar(const char* emptyImage, ui::ColorRef red);

    // Makes `button` on first use and shows the current unit count on it: the full icon with a
    // badge (replacing `badge`) or the empty icon without one. A tap runs `tap` on `owner`, whose
    // right bar button it becomes.
    template <class Owner>
    static void show(Owner& owner, void (Owner::*tap)(), ui::ButtonRef& button, ui::BadgeViewRef& badge,
                     const Look& look) {
        refresh(button, badge, look);
        // Shown at every appearance: one action, however often.
        button->removeTarget(&owner, ui::ControlEvent::TouchUpInside);
        button->addTarget(owner.template selfAs<Owner>(), tap, ui::ControlEvent::TouchUpInside);
        owner.navigationItem()->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(button));
    }

    // Presents the cart (storyboard "InStoreCart", identifier "cart") over `from`.
    static void presentCart(ui::ViewController& from);

private:
    static void refresh(ui::ButtonRef& button, ui::BadgeViewRef& badge, const Look& look);
};
