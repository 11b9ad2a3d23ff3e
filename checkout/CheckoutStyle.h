// What the cart and checkout screens share in look and text: the red opaque bar with its white
// italic title, the bar's left button, bordered boxes, amounts with their "$" and item names as
// plain text. Main thread only.
#pragma once

#include "instore/InStoreStyle.h"
#include "services/CustomActivityIndicatorView.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

struct CheckoutStyle {
    static constexpr const char* kBackImage = "Header-Icon-Arrow-Back-White-16-Normal";
    static constexpr const char* kCloseImage = "Header-Icon-Close-Grey-24-Normal";
    static constexpr const char* kPriceFontName = "OrvaneSorel-Bold";
    static constexpr double kPriceFontSize = 12;

    // The border grey of boxes and rows.
    static ui::ColorRef borderGrey() { return ui::Color::colorWithRed(0.714, 0.714, 0.714, 1); }

    // White tint, the red opaque bar, white titles in the title font (on the bars' shared look,
    // so every bar made later has them too), and the screen's title.
    static void setNavigationCotllerColor(ui::ViewController& screen, const std::string& title);
    // A left bar button of the image, without title, that calls `action` on the screen.
    template <class Screen>
    static void customNavigationBackButton(Screen& screen, const char* image, void (Screen::*action)()) {
        auto item = std::make_shared<ui::BarButtonItem>(ui::Image::named(image), ui::BarButtonItemStyle::Bordered);
        item->setTarget(screen.template selfAs<Screen>(), action);
        screen.navigationItem()->setLeftBarButtonItem(item);
    }
    // The loading overlay over the host, replacing one already shown; and taken off again.
    static void showLoading(CustomActivityIndicatorViewRef& overlay, const ui::ViewRef& host);
    static void hideLoading(CustomActivityIndicatorViewRef& overlay, const ui::ViewRef& host);
    // A box's light grey border of half a point with rounded corners.
    static void outline(const ui::ViewRef& view, double cornerRadius);

    // "$" before an amount as the server sent it; the empty text for none.
    static std::string amountText(const fnd::Value& amount);
    // An item name, which may hold markup and character entities, as plain text.
    static std::string plainText(const fnd::Value& html);
    // The icon of a stored card's type code: "VI", "MC", "DI" and the empty text have one, any
    // other code (or none) has none.
    static std::optional<std::string> cardIconName(const fnd::Value& creditCardType);
};
