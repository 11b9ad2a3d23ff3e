/*
 * Takes a product code through checks, request and reply to a presented page or an alert, with one
 * row of the traits table deciding how issuers differ. The reply comes back as a notification, so
 * the pair has to be observed before the request is sent. In the busy-time style startIndicator
 * and stopIndicator switch that observation along with the busy state; in the visible-time style
 * startObserving and stopObserving do it, and a non-empty serverCalls is what marks a reply as the
 * issuer's own.
 */
#include "catalogue/ProductLookup.h"

#include "catalogue/CurrentProduct.h"
#include "catalogue/InStoreProductDetailViewController.h"
#include "catalogue/InStoreProductDetailViewControllerWall.h"
#include "services/WebServiceManager.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"

namespace {

constexpr const char* kScannedResult = "==========Get Scanned Result Sucess===========";
constexpr const char* kScannedFailed = "==========Get Scanned Result Failed===========";
constexpr const char* kDetailResult = "==========Get productDetailResutls  Sucess===========";
constexpr const char* kDetailFailed = "==========Get productDetailResutlsFailed  Failed===========";

// Scanner, search, zone stack card, promotions card, cart, device wall.
const ProductLookupTraits kTraits[] = {
    {ProductLookup::kUpcType, false, false, false, false, kScannedResult, kScannedFailed},
    {ProductLookup::kProductIdType, true, true, true, false, kDetailResult, kDetailFailed},
    {ProductLookup::kSkuType, false, true, true, false, kDetailResult, kDetailFailed},
    {ProductLookup::kSkuType, false, false, false, false, kScannedResult, kScannedFailed},
    {ProductLookup::kSkuType, true, true, true, false, kDetailResult, kDetailFailed},
    {ProductLookup::kProductIdType, false, true, false, true, kScannedResult, kScannedFailed},
};

bool isLookupType(int type) {
    return type == ProductLookup::kSkuType || type == ProductLookup::kUpcType || type == ProductLookup::kProductIdType;
}

}  // namespace

const ProductLookupTraits& ProductLookupTraits::of(ProductLookupIssuer issuer) {
    // Rows are picked by enumerator value, so kTraits must keep the order of ProductLookupIssuer:
    // DeviceWall has the value 5 and takes the sixth row. The table is static, so the reference
    // held in traits stays valid for the lookup's whole life.
    return kTraits[static_cast<int>(issuer)];
}

std::shared_ptr<ProductLookup> ProductLookup::make(ProductLookupIssuer issuer, Hooks hooks) {
    // Shared ownership is required: observePair, both reply handlers and showErrorDialog get a
    // pointer to the lookup from its owning shared_ptr.
    return std::make_shared<ProductLookup>(issuer, std::move(hooks));
}

ProductLookup::ProductLookup(ProductLookupIssuer issuer, Hooks hooks)
    : issuer(issuer), traits(ProductLookupTraits::of(issuer)), hooks_(std::move(hooks)) {}

ProductLookup::~ProductLookup() { Utils::clearServerCalls(serverCalls); }

void ProductLookup::makeServerCallToGetPoductDetails(const std::string& code, int producutType) {
    if (traits.deviceWall) {
        // The wall drops type 222 here without a log line, and no path through this function
        // resets gScannedProductCode for it.
        if (producutType != kProductIdType && producutType != kSkuType) return;
        if (code.empty()) {
            fnd::log(fnd::format("%@", "=========== SKU OR UPC IS EMPTY CANT MAKE SERVER CALL"));
            return;
        }
    } else {
        if (code.empty()) {
            fnd::log(fnd::format("%@", "=========== SKU OR UPC IS EMPTY CANT MAKE SERVER CALL"));
            gScannedProductCode.reset();
            return;
        }
        if (!isLookupType(producutType)) {
            gScannedProductCode.reset();
            return;
        }
    }
    // The busy state comes before the send, so a busy-time issuer is already observing when the
    // reply is posted. The scanner's own type is 222, so 222 turns it on while 111 and 333 do not.
    if (producutType == traits.ownType) startIndicator();
    auto operation = WebServiceManager::sharedWebServiceManager().getDetailsForProductWithUPC(code, producutType);
    // Both visible-time rows set keepsOperations, and they depend on it: their handlers return
    // early when serverCalls is empty.
    if (traits.keepsOperations && operation) serverCalls.push_back(operation);
    if (!traits.deviceWall) gScannedProductCode.reset();
}

void ProductLookup::startIndicator() {
    if (!traits.observesWhileVisible) observePair();
    if (hooks_.busyView) {
        hooks_.busyView(true);
        return;
    }
    // A second start while an overlay is up takes the old one down first; otherwise its reference
    // would be overwritten and stopIndicator could no longer remove it.
    if (customActivityIndicatorView) Utils::removeLoadingView(customActivityIndicatorView, nullptr);
    customActivityIndicatorView = Utils::addLoadingViewandTheViewToShowIn(hooks_.busyHost ? hooks_.busyHost() : nullptr);
}

void ProductLookup::stopIndicator() {
    if (!traits.observesWhileVisible) ignorePair();
    if (hooks_.busyView) {
        hooks_.busyView(false);
        return;
    }
    // This can run with no overlay up, for example when clear follows a finished lookup, so a
    // missing overlay is skipped.
    if (customActivityIndicatorView) {
        Utils::removeLoadingView(customActivityIndicatorView, hooks_.busyHost ? hooks_.busyHost() : nullptr);
        customActivityIndicatorView = nullptr;
    }
}

void ProductLookup::startObserving() {
    if (traits.observesWhileVisible) observePair();
}

void ProductLookup::stopObserving() {
    if (traits.observesWhileVisible) ignorePair();
}

void ProductLookup::observePair() {
    // The observers hold a weak pointer because the lookup owns their tokens; a strong one could
    // keep it alive through its own observation. Observing again replaces both tokens, so one pair
    // is held at a time.
    std::weak_ptr<ProductLookup> weak = weak_from_this();
    auto& center = fnd::NotificationCenter::defaultCenter();
    success_ = center.addObserver(kSuccess, [weak](const fnd::Notification& n) {
        if (auto self = weak.lock()) self->productDetailResutls(n);
    });
    failure_ = center.addObserver(kFailure, [weak](const fnd::Notification& n) {
        if (auto self = weak.lock()) self->productDetailResutlsFailed(n);
    });
}

void ProductLookup::ignorePair() {
    success_.reset();
    failure_.reset();
}

void ProductLookup::productDetailResutls(const fnd::Notification& notification) {
    // Keeps this lookup alive while the page is presented, whatever the handlers do to its issuer.
    auto self = shared_from_this();
    stopIndicator();
    if (traits.observesWhileVisible) {
        // The notification names are shared by all issuers, so with no outstanding call this reply
        // belongs to another screen. Going on would present a second page.
        if (serverCalls.empty()) return;
        Utils::clearServerCalls(serverCalls);
    }
    fnd::log(traits.resultLine);
    if (traits.clearsCodeOnResult) gScannedProductCode.reset();
    if (hooks_.onResult) hooks_.onResult();

    ui::ViewControllerRef page = productPageFor(notification.object);
    ui::ViewControllerRef presenter = hooks_.presenter ? hooks_.presenter() : nullptr;
    // Both are checked before beforePresent runs, so the menus are not hidden when there is no
    // page to show. By then the busy state has ended and onResult has run.
    if (!page || !presenter) return;
    if (hooks_.beforePresent) hooks_.beforePresent();
    presenter->presentViewController(page, true);
}

// Gives null when the storyboard is missing or its controller is of another class. The reply is
// stored in m_json before the page is returned, so it is in place before presentation.
ui::ViewControllerRef ProductLookup::productPageFor(const fnd::Value& response) const {
    ui::ViewControllerRef page;
    if (traits.deviceWall) {
        auto board = ui::Storyboard::storyboardWithName("InStoreGetProductDetailsWall");
        auto wall = board ? std::dynamic_pointer_cast<InStoreProductDetailViewControllerWall>(
                                board->instantiateViewControllerWithIdentifier("inStoreProductDetailWall"))
                          : nullptr;
        if (wall) wall->m_json = response.mutableCopy();
        page = wall;
    } else {
        auto board = ui::Storyboard::storyboardWithName("InStoreGetProductDetails");
        auto store = board ? std::dynamic_pointer_cast<InStoreProductDetailViewController>(
                                 board->instantiateViewControllerWithIdentifier("inStoreProductDetail"))
                           : nullptr;
        if (store) store->m_json = response;
        page = store;
    }
    if (!page) return nullptr;
    return std::make_shared<ui::NavigationController>(page);
}

void ProductLookup::productDetailResutlsFailed(const fnd::Notification& /*notification*/) {
    // onFailure may make the issuer release this lookup, and showErrorDialog still needs a live
    // shared owner afterwards.
    auto self = shared_from_this();
    fnd::log(traits.failureLine);
    if (traits.observesWhileVisible) {
        // As in the result handler, an empty list means the failure is not this issuer's, so
        // neither its busy state nor an alert is touched.
        if (serverCalls.empty()) return;
        Utils::clearServerCalls(serverCalls);
    }
    stopIndicator();
    if (!traits.deviceWall) gScannedProductCode.reset();
    if (hooks_.onFailure) hooks_.onFailure();
    showErrorDialog();
}

void ProductLookup::showErrorDialog() {
    auto alert = std::make_shared<ui::AlertView>("", kFailureMessage, shared_from_this(), "Cancel");
    alert->show();
}

void ProductLookup::clear() {
    // Observation ends before the calls are cancelled, so a notification posted during cancelling
    // does not reach the handlers. stopIndicator still calls the issuer's hooks, which must
    // therefore cope with a screen that is going away.
    ignorePair();
    Utils::clearServerCalls(serverCalls);
    stopIndicator();
}
