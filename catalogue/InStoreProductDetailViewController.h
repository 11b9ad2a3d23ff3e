// InStoreProductDetailViewController: the store product page. It lays the product-page reply's
// rows of cards out in a collection view (one section per row, one item per card, the cards built
// by the card mapper), restyles its navigation bar as the content scrolls (light at the top, red
// from 160 points down), shows a cart button with the cart's unit count, and puts the current SKU
// into the cart.
//
// Made from storyboard "InStoreGetProductDetails", identifier "inStoreProductDetail"; the presenter
// sets m_json to the reply, wraps the page in a navigation controller of its own and presents it.
// The page owns the current-product state while it is on screen (CurrentProduct.h): a fresh one
// when it loads, its own put back when it shows again after a screen it opened, none after it
// closes. Closing it with its close button closes every screen the window's root presents.
// Main thread only.
#pragma once

#include "catalogue/CurrentProduct.h"
#include "instore/InStoreCardCollectionViewCell.h"
#include "instore/InStoreCardMapper.h"
#include "instore/InStoreRotationController.h"
#include "services/CustomActivityIndicatorView.h"
#include "services/Utils.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/BadgeView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationBar.h"

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class InStoreProductDetailViewController : public InStoreRotationController,
                                           public ui::CollectionViewDataSource,
                                           public ui::CollectionViewDelegateFlowLayout,
                                           public ui::AlertViewDelegate {
public:
    static constexpr double kScrollPageHeight = 320.0;

    static ui::ColorRef carrierRed();
    static ui::ColorRef darkGrey();
    static ui::ColorRef lightGrey();
    static ui::ColorRef borderGrey();

    InStoreProductDetailViewController();
    ~InStoreProductDetailViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Called by the banner card: the add button takes touches, and the cart button beside it, only
    // for a SKU in stock.
    void enableButtonAddToCart(bool enable);
    void hideAddToCartButtoniFSKUExist();
    void shotAddToCartButtoniFSKUDoesNotExist();

    // Actions of the layout's buttons.
    void addtoCart(ui::Control& sender);
    void editToCart(ui::Control& sender);
    void goBack(ui::Control& sender);
    // Opens the cart over the page.
    void forward();
    // The close button.
    virtual void pop();

    // Lays out a product-page reply.
    void calculate(const fnd::Value& reply);
    // Puts the current SKU into the cart.
    void callAddToCart();
    // Hides the add button when the cart already holds the current SKU.
    void onCollectionViewReloadFinished();

    // Navigation bar: page 0 is the light style, any other the red one.
    void setNavigationBar(long page);
    void customNavigationForwardButton(bool redBar);
    void customNavigationBackButton(long redBar);
    virtual void setNavigationCotllerColor();

    void scannedResutlsFailed();
    void showErrorDialog();
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;
    void startIndicator();
    void stopIndicator();

    long numberOfSectionsInCollectionView(ui::CollectionView& collectionView) override;
    long collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    ui::CollectionViewCellRef collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    ui::Size collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                        ui::CollectionViewLayout& layout,
                                                        const ui::IndexPath& indexPath) override;
    ui::EdgeInsets collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView& collectionView,
                                                              ui::CollectionViewLayout& layout, long section) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // The banner card of the reply ("productBannerCard"), absent without one; shares its product
    // data with the banner card on the page, so a colour switch shows here too.
    const fnd::Value& productBannerCard() const { return ownState_.productBannerCard; }
    // The current SKU of this page's product.
    fnd::Value currentSku() const;

    fnd::Value m_json;
    ui::CollectionViewRef mainCollectionView;
    std::weak_ptr<ui::LayoutConstraint> mainCollectionHeight;
    std::weak_ptr<ui::Button> addToCartButton;
    std::weak_ptr<ui::Button> editToCartButton;
    ui::ButtonRef cartBtn;
    // The count badge on the cart button, for the red bar and for the light bar.
    ui::BadgeViewRef redBarBadge;
    ui::BadgeViewRef lightBarBadge;
    CustomActivityIndicatorViewRef customActivityIndicatorView;
    ServerCalls serverCalls;
    long currentPageShowing = 0;

protected:
    // What the device-wall page does differently.
    virtual void mapCard(InStoreCardMapper& mapper);
    virtual void addCard(InStoreCardCollectionViewCell& cell);
    virtual void applyLightStyle(ui::NavigationBar& bar);
    virtual void becomeCurrentPage();
    // The steps of viewWillAppear after the base's.
    void pageWillAppear();
    // The state resets of closing, without the dismissal.
    void resetOnClose();
    ui::NavigationBarRef bar() const;

    std::vector<long> cardsPerRow;
    std::vector<std::string> cardTypesRow;
    float userActionCount = 0;
    long deltaPage = 0;
    bool reloaded = false;
    bool isScreenShowedPushed = false;

private:
    void applyRedStyle(ui::NavigationBar& bar);
    fnd::Value cardAt(const ui::IndexPath& indexPath) const;
    // Whether the current-product state in force is this page's.
    bool ownsCurrentState() const;
    void dismissPage();

    CurrentProductState ownState_;
    // The state as the page left it when a screen it opened covered it.
    std::optional<CurrentProductState> coveredState_;
    bool closing_ = false;
};
using InStoreProductDetailViewControllerRef = std::shared_ptr<InStoreProductDetailViewController>;
