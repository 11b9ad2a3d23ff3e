// The in-store root's Home tab: the store's welcome line as its title, the store's cards in rows
// (each built by the card mapper), the store's action buttons (ask for help, in-store pickup,
// trade-in, workshops) and the in-store web pages they open, whose "ios://" links lead back here.
//
// Storyboard "InStore", identifier "InStoreHome", made once per in-store root. The store-entry
// reply is read at load only; a later reply does not change the screen. Main thread only; the
// help request completes on the main queue and its reply is not used.
#pragma once

#include "instore/BeaconManager.h"
#include "instore/InStoreBaseViewController.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class InStoreHomeController : public InStoreBaseViewController,
                              public ui::CollectionViewDataSource,
                              public ui::CollectionViewDelegateFlowLayout,
                              public ui::AlertViewDelegate,
                              public ui::WebViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "cell";
    // The page's own way back to the home (its task 10058 sets this location).
    static constexpr const char* kReloadHomeLink = "ios://reloadHomeStoreViewIndex()";
    static constexpr const char* kNativeLinkPrefix = "ios://";
    static constexpr const char* kNoSelectionScript =
        "document.documentElement.style.webkitUserSelect='none';"
        "document.documentElement.style.webkitTouchCallout='none';";
    static constexpr const char* kClientTaskScript =
        "function executeClientTask(constant) { var loadStoreViewHomeCode = 10058; if (constant == "
        "loadStoreViewHomeCode) {window.location='ios://reloadHomeStoreViewIndex()'} }";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // The rows of cards: one section per row.
    long numberOfSectionsInCollectionView(ui::CollectionView& collectionView) override;
    long collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    ui::CollectionViewCellRef collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    // The card's own size, measured on a throwaway mapping, fractions dropped.
    ui::Size collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                        ui::CollectionViewLayout& layout,
                                                        const ui::IndexPath& indexPath) override;
    ui::EdgeInsets collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView& collectionView,
                                                              ui::CollectionViewLayout& layout, long section) override;
    // The promotions strip's page control follows its scroll position.
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // The action buttons: the sender's tag is the index of its entry in "ui".
    void touchButton(ui::Button& sender);
    void touchBanner(ui::Button& sender);
    // "action" "launchUrl" of the last action button pressed.
    std::string buttonUrl() const;
    // Pushes a web page for the URL, when it is https (plain http to loopback hosts only).
    void webPage(const std::string& url);

    // The help alert: "Continue" sends the help request with the typed name.
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;
    // "ios://" links never load; the reload link returns to the home.
    bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView& webView, const net::URLRequest& request,
                                                         ui::WebViewNavigationType navigationType) override;
    // Turns off selection and the long-press menu, adds the page's way home and hands it a
    // scanned code waiting for it.
    void webViewDidFinishLoad(ui::WebView& webView) override;

    // A scanned code (the object, a text) goes to the page of the last action button pressed.
    void barcodeScanSuccess(const fnd::Notification& notification);
    void barcodeScanFailed(const fnd::Notification& notification);

    std::shared_ptr<BeaconManager> m_beaconManager;
    // The store-entry reply read at load.
    fnd::Value m_json;
    // Screen width / 320.
    float uiPercentDifference = 0;
    // The number of card rows.
    float userActionCount = 0;
    // Per row: its number of cards and its layout kind ("banner" once any of its cards is one).
    std::vector<long> cardsPerRow;
    std::vector<std::string> cardTypesRow;
    // The "ui" entry of the last action button pressed.
    fnd::Value m_button;
    // The web view of the last page opened.
    ui::WebViewRef m_webView;
    // A scanned code waiting for the next page load.
    std::optional<std::string> m_barcode;

    std::weak_ptr<ui::ScrollView> scrollView;
    std::weak_ptr<ui::CollectionView> mainCollectionView;
    std::weak_ptr<ui::LayoutConstraint> mainCollectionHeight;
    std::weak_ptr<ui::CollectionView> promotionsCollectionView;
    std::weak_ptr<ui::PageControl> promotionsPageControl;
    // Space between the top bar and the scroll view.
    std::weak_ptr<ui::LayoutConstraint> topScrollViewSpacing;

private:
    fnd::Value cardAt(const ui::IndexPath& indexPath) const;
};
