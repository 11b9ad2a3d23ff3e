// ProductLookup: the one way every screen asks for a product page by code. It checks the code and
// its type (111 SKU, 222 UPC, 333 product id), shows a busy state, sends the lookup, waits for the
// product-lookup notifications and then presents the product page, or shows the fixed alert.
//
// An issuer (the scanner, the search screen, the zone stack's product card, the promotions card,
// the cart screen, the device wall) owns one ProductLookup made for its kind: what sets the
// issuers apart is data (ProductLookupTraits) and a few hooks into the issuer's screen.
//
// Main thread only. Issuers of the busy-time style hear the pair only while their own lookup runs;
// issuers of the visible-time style call startObserving / stopObserving as they appear and
// disappear, and act on a reply only while a lookup of their own is outstanding. A banner card's
// colour switch is answered under the banner pair, never here.
#pragma once

#include "services/CustomActivityIndicatorView.h"
#include "services/Utils.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include "platform/foundation/NotificationCenter.h"

#include <functional>
#include <memory>
#include <string>

enum class ProductLookupIssuer { Scanner, Search, ZoneStackCard, PromotionsCard, Cart, DeviceWall };

struct ProductLookupTraits {
    int ownType;                  // the code type the issuer asks with (and shows its busy state for)
    bool observesWhileVisible;    // search and cart: the pair is heard from appearing to disappearing
    bool keepsOperations;         // the started lookups go into serverCalls
    bool clearsCodeOnResult;      // gScannedProductCode is cleared in the result handler too
    bool deviceWall;              // 333 and 111 only, gScannedProductCode untouched, the wall page
    const char* resultLine;       // console lines of the result and failure handlers
    const char* failureLine;

    static const ProductLookupTraits& of(ProductLookupIssuer issuer);
};

class ProductLookup : public ui::AlertViewDelegate, public std::enable_shared_from_this<ProductLookup> {
public:
    static constexpr int kSkuType = 111, kUpcType = 222, kProductIdType = 333;
    static constexpr const char* kSuccess = "NOTIFICATION_GET_SCANNED_PRODUCT_DETAIL_SUCCESS";
    static constexpr const char* kFailure = "NOTIFICATION_GET_SCANNED_PRODUCT_DETAIL_FAIL";
    static constexpr const char* kFailureMessage = "Unable to process your request";

    struct Hooks {
        // The view the loading overlay covers.
        std::function<ui::ViewRef()> busyHost;
        // The controller the product page is presented from.
        std::function<ui::ViewControllerRef()> presenter;
        // Runs before the page is presented (the issuers that present from their own screen ask
        // the in-store root to hide its menus here).
        std::function<void()> beforePresent;
        // Replaces the loading overlay with the issuer's own busy view (the search screen's cover).
        std::function<void(bool busy)> busyView;
        // Runs in the result handler before the page is made (the scanner ends its pending read).
        std::function<void()> onResult;
        // Runs in the failure handler before the alert (the scanner ends its pending read).
        std::function<void()> onFailure;
    };

    static std::shared_ptr<ProductLookup> make(ProductLookupIssuer issuer, Hooks hooks);
    ProductLookup(ProductLookupIssuer issuer, Hooks hooks);
    ~ProductLookup() override;

    // Checks the code and type, starts the busy state for the issuer's own type and sends.
    void makeServerCallToGetPoductDetails(const std::string& code, int producutType);
    // Busy state: the overlay (and, for the busy-time style, the pair) on and off.
    void startIndicator();
    void stopIndicator();
    // The visible-time style's observation of the pair.
    void startObserving();
    void stopObserving();
    // The result and failure handlers.
    void productDetailResutls(const fnd::Notification& notification);
    void productDetailResutlsFailed(const fnd::Notification& notification);
    void showErrorDialog();
    // The issuer goes away: running lookups are cancelled and nothing is heard any more.
    void clear();

    const ProductLookupIssuer issuer;
    const ProductLookupTraits& traits;
    ServerCalls serverCalls;
    CustomActivityIndicatorViewRef customActivityIndicatorView;

private:
    void observePair();
    void ignorePair();
    // The product page for a reply, in its own new navigation controller.
    ui::ViewControllerRef productPageFor(const fnd::Value& response) const;

    Hooks hooks_;
    fnd::ObserverTokenRef success_, failure_;
};
using ProductLookupRef = std::shared_ptr<ProductLookup>;
