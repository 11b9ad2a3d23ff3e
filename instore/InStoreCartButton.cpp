/*
 * Rebuilds the cart button's look from the current cart quantity and presents the cart on a tap.
 * The button object is reused from one refresh to the next while the badge is made anew, so the
 * caller must pass the same two references each time.
 */
#include "instore/InStoreCartButton.h"

#include "checkout/CartList.h"

#include "platform/ui/Image.h"
#include "platform/ui/Storyboard.h"

#include "platform/foundation/Format.h"

#include <cstdint>
#include <utility>

namespace {

constexpr double kButtonSide = 25;
// The badge's right edge sits this far beyond the button's.
constexpr double kBadgeOverhang = 2;
// Passed to the badge, whose resulting frame width then decides its position.
constexpr double kBadgeScale = 0.7;

}  // namespace

InStoreCartButton::Look InStoreCartButton::onRedBar(const char* emptyImage, ui::ColorRef red) {
    return {emptyImage, ui::Color::whiteColor(), std::move(red), ui::Color::whiteColor(), ui::Color::whiteColor()};
}

void InStoreCartButton::refresh(ui::ButtonRef& button, ui::BadgeViewRef& badge, const Look& look) {
    if (!button) button = ui::Button::buttonWithType(ui::ButtonType::System);
    const std::int32_t units = CartList::getCartQty();
    button->setImage(ui::Image::named(units > 0 ? kFullImage : look.emptyImage));
    button->setTitleColor(ui::Color::whiteColor());
    button->setTintColor(look.tint);
    button->setFrame({0, 0, kButtonSide, kButtonSide});

    // The old badge goes before the quantity is checked, so a cart that has become empty shows
    // none.
    if (badge) badge->removeFromSuperview();
    badge = nullptr;
    if (units <= 0) return;
    badge = ui::BadgeView::customBadgeWithString(fnd::format("%d", units), look.badgeText, look.badgeInset, false,
                                                 look.badgeFrame, kBadgeScale, false);
    const ui::Rect frame = button->frame(), badgeFrame = badge->frame();
    // Right-aligned to the button plus the overhang: a badge 18 wide starts at 25 + 2 - 18 = 9.
    badge->setFrame({frame.width() + kBadgeOverhang - badgeFrame.width(), frame.y(), badgeFrame.width(),
                     badgeFrame.height()});
    button->addSubview(badge);
}

void InStoreCartButton::presentCart(ui::ViewController& from) {
    auto board = ui::Storyboard::storyboardWithName("InStoreCart");
    auto cart = board ? board->instantiateViewControllerWithIdentifier("cart") : nullptr;
    // Nothing is presented if the storyboard or its scene cannot be loaded.
    if (cart) from.presentViewController(cart, true);
}
