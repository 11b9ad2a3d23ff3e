/*
 * Fills an item row and forwards its button taps to the cart screen. showItem stores the position
 * that the two actions later pass on, so it has to run each time the cell is given an item or a
 * new place. Cells are reused, so it sets the price labels' look in both the discount and the
 * plain case. Outlets are held weakly and skipped when they are gone.
 */
#include "checkout/CartProductCollectionCell.h"

#include "checkout/CheckoutStyle.h"
#include "checkout/InStoreCarttProductViewController.h"
#include "instore/InStoreStyle.h"

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"

void CartProductCollectionCell::addQuantity(ui::Button& /*sender*/) {
    fnd::log("addQuantity clicked");
    // In lists without a cart screen the lock yields null and the tap is only logged.
    if (auto cart = inStoreCarttProductViewController.lock()) cart->addQuantity(indexPath);
}

void CartProductCollectionCell::removeItem(ui::Button& /*sender*/) {
    fnd::log("removeItem clicked");
    if (auto cart = inStoreCarttProductViewController.lock()) cart->removeItemAtIndex(indexPath);
}

void CartProductCollectionCell::showItem(const CartObject& item, const ui::IndexPath& at, double priceFontSize,
                                         double cornerRadius) {
    indexPath = at;
    if (auto name = title.lock()) name->setText(CheckoutStyle::plainText(item.itemname));

    const ui::FontRef priceFont = ui::Font::fontWithName(CheckoutStyle::kPriceFontName, priceFontSize);
    auto listPrice = lable1.lock();
    auto netPrice = lable2.lock();
    // The discount only selects the layout; the amounts are taken as they stand. With a discount
    // of 5, an original cost of 25 and a net price of 20 the row shows $25 struck through and $20.
    // With a discount of 0 it shows $25 alone.
    if (item.discount.floatValue() != 0) {
        if (listPrice) {
            auto struck = ui::AttributedString::make(CheckoutStyle::amountText(item.originalcost));
            struck->addAttributes(fnd::Value::dictionary({
                                      {ui::kStrikethroughStyleAttributeName, fnd::Value(ui::kUnderlineStyleSingle)},
                                      {ui::kForegroundColorAttributeName, fnd::Value(InStoreStyle::lightGrey())},
                                      {ui::kFontAttributeName, fnd::Value(priceFont)},
                                  }),
                                  {0, struck->length()});
            listPrice->setAttributedText(struck);
            listPrice->setTextColor(InStoreStyle::lightGrey());
            listPrice->setFont(priceFont);
        }
        if (netPrice) {
            netPrice->setText(CheckoutStyle::amountText(item.netprice));
            netPrice->setTextColor(InStoreStyle::darkGrey());
            netPrice->setFont(priceFont);
            // Needed because a row without discount hides this label, and the same cell may have
            // shown one before.
            netPrice->setHidden(false);
        }
    } else {
        if (listPrice) {
            // Plain text: a reused row must not keep another item's strike.
            listPrice->setText(CheckoutStyle::amountText(item.originalcost));
            listPrice->setTextColor(InStoreStyle::darkGrey());
            listPrice->setFont(priceFont);
        }
        if (netPrice) netPrice->setHidden(true);
    }

    const long row = at.item();
    if (auto button = addQuantityOutlet.lock()) button->setTag(row);
    if (auto button = removeItemOutlet.lock()) button->setTag(row);
    // Affects the button title only: a quantity of 0 reads "1" while the item itself keeps 0.
    if (auto quantity = addQuantityLable.lock())
        quantity->setTitle(item.selectedQuantity == 0 ? std::string("1") : fnd::format("%d", item.selectedQuantity));

    CheckoutStyle::outline(selfAs<ui::View>(), cornerRadius);
    // Cuts the row's content to the rounded corners that the outline sets.
    setClipsToBounds(true);
    // Nothing until the item's own picture arrives, never a picture a reused row showed before.
    if (auto thumbnail = thumbnailImageView.lock()) thumbnail->setImage(item.icon);
}
