/*
 * Gives the checkout screens their common look and turns item values into display text. The
 * helpers keep no state of their own; the loading overlay belongs to the caller, who passes the
 * same reference to showLoading and hideLoading.
 */
#include "checkout/CheckoutStyle.h"

#include "services/Utils.h"

#include "platform/ui/HTMLText.h"
#include "platform/ui/NavigationBar.h"

#include "platform/foundation/Format.h"

void CheckoutStyle::setNavigationCotllerColor(ui::ViewController& screen, const std::string& title) {
    const fnd::Value attributes = InStoreStyle::whiteTitleAttributes();
    if (auto nav = screen.navigationController()) {
        const ui::NavigationBarRef& bar = nav->navigationBar();
        bar->setTintColor(ui::Color::whiteColor());
        bar->setBarTintColor(InStoreStyle::red());
        bar->setTranslucent(false);
        bar->setTitleTextAttributes(attributes);
    }
    // Set even when the screen has no navigation controller, and shared beyond this screen's own
    // bar.
    ui::NavigationBar::appearance().setTitleTextAttributes(attributes);
    screen.setTitle(title);
}

void CheckoutStyle::showLoading(CustomActivityIndicatorViewRef& overlay, const ui::ViewRef& host) {
    // Removes an overlay that is still showing; overwriting the reference first would leave
    // nothing to remove it by.
    hideLoading(overlay, host);
    overlay = Utils::addLoadingViewandTheViewToShowIn(host);
}

void CheckoutStyle::hideLoading(CustomActivityIndicatorViewRef& overlay, const ui::ViewRef& host) {
    Utils::removeLoadingView(overlay, host);
    overlay = nullptr;
}

void CheckoutStyle::outline(const ui::ViewRef& view, double cornerRadius) {
    if (!view) return;
    view->layer()->setBorderWidth(0.5);
    view->layer()->setBorderColor(borderGrey());
    view->layer()->setCornerRadius(cornerRadius);
}

std::string CheckoutStyle::amountText(const fnd::Value& amount) {
    // A missing amount gives an empty text instead of a lone currency sign. Other values are
    // printed as they came, without rounding, so the text 12.50 becomes $12.50.
    if (amount.isAbsent() || amount.isNull()) return {};
    return fnd::format("$%@", amount);
}

std::string CheckoutStyle::plainText(const fnd::Value& html) { return ui::plainTextFromHTML(html.stringValue()); }

std::optional<std::string> CheckoutStyle::cardIconName(const fnd::Value& creditCardType) {
    // Codes are compared exactly, including case. A value that is not text, or a code not listed,
    // yields no icon name, so callers must handle the empty result.
    if (!creditCardType.isString()) return std::nullopt;
    const std::string& type = creditCardType.str();
    if (type == "VI") return "trivo_visa";
    if (type == "MC") return "trivo_mast";
    if (type == "DI") return "trivo_disc";
    if (type.empty()) return "trivo_amex";
    return std::nullopt;
}
