// One item row of the cart, order review and receipt lists (reuse identifier "collectionCellID"):
// the thumbnail, the name, the prices and the quantity, with the quantity and remove buttons that
// act only in the cart. The buttons' outlets carry "Outlet" in their names because the cell's
// actions have the buttons' own names. Main thread only.
#pragma once

#include "checkout/CartObject.h"

#include "platform/ui/Button.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"

#include <memory>

class InStoreCarttProductViewController;

class CartProductCollectionCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "collectionCellID";

    using ui::CollectionViewCell::CollectionViewCell;

    // The row's buttons: both hand the row's position to the cart screen, when one is attached.
    void addQuantity(ui::Button& sender);
    void removeItem(ui::Button& sender);

    // What every list shows of an item: the name as plain text; the list price, struck through
    // beside the net price when the item has a discount, in prices of `priceFontSize`; the
    // quantity ("1" for 0); the row number as the buttons' tags; the half-point border with
    // `cornerRadius`; the item's thumbnail, or none yet. Sizes are the list's own business.
    void showItem(const CartObject& item, const ui::IndexPath& at, double priceFontSize, double cornerRadius);

    std::weak_ptr<ui::Label> title, lable1, lable2, lable3;
    std::weak_ptr<ui::ImageView> thumbnailImageView;
    std::weak_ptr<ui::Button> addQuantityLable, addQuantityOutlet, removeItemOutlet;
    std::weak_ptr<ui::View> topView, addView, removeView;
    std::weak_ptr<ui::LayoutConstraint> topViewHeight, imageWidth, imageHeight;

    // The cart screen showing the row; none in the review and receipt lists.
    std::weak_ptr<InStoreCarttProductViewController> inStoreCarttProductViewController;
    ui::IndexPath indexPath;
};
using CartProductCollectionCellRef = std::shared_ptr<CartProductCollectionCell>;
