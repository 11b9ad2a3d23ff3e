/*
 * Fills a stack card from the first SKU of its item and sends taps on the details button to a
 * ProductLookup. initCard has to run first, as it creates the lookup and stores the SKU; until
 * then, taps and the indicator calls do nothing. The lookup's loading view replaces the one the
 * base class puts over the card's container.
 */
#include "instore/InStoreCardStackProductView.h"

#include "catalogue/StarRatingView.h"
#include "instore/InStoreViewController.h"
#include "instore/InStoreVisit.h"
#include "services/WebServiceManager.h"

#include "platform/foundation/Format.h"

namespace {

const ui::Rect kRatingFrame{0, 5, 81, 15};

// A rating above 5 is on a scale of 10; the bar takes a percentage.
int ratingPercent(float rating) { return static_cast<int>((rating <= 5 ? 2 * rating : rating) * 10); }

}  // namespace

InStoreCardStackProductView::~InStoreCardStackProductView() {
    // Null if initCard never ran.
    if (lookup) lookup->clear();
}

void InStoreCardStackProductView::initCard() {
    lookup = ProductLookup::make(ProductLookupIssuer::ZoneStackCard,
                                 {.busyHost = []() -> ui::ViewRef {
                                      // The root is locked afresh at each call, so the lookup
                                      // neither keeps the in-store screen alive nor holds a
                                      // pointer to this card.
                                      auto root = gInStoreRootController.lock();
                                      return root ? root->view() : nullptr;
                                  },
                                  .presenter = []() -> ui::ViewControllerRef { return gInStoreRootController.lock(); },
                                  .beforePresent = nullptr,
                                  .busyView = nullptr,
                                  .onResult = nullptr,
                                  .onFailure = nullptr});

    const fnd::Value first = cardJson["skus"][0];
    // An item without SKUs keeps an empty card; it must not stop the stack.
    if (!first.isDictionary()) return;

    // Ratings up to 5 are doubled first: 4.5 becomes 9 and then 90 percent, while 8 becomes 80
    // percent directly.
    auto rating = StarRatingView::initWithFrame(kRatingFrame, ratingPercent(first["rating"].floatValue()), false, true);
    if (auto container = starRatingContainer.lock()) container->addSubview(rating);

    const fnd::Value urls = first["itemurl"];
    // Set before the download starts, so the arriving image matches this card's URL. Without an
    // item URL, the one the stack assigned stays in use.
    if (urls.isArray() && urls.count() > 0) setImageUrl(fnd::format("%@", urls[0]));
    WebServiceManager::sharedWebServiceManager().downloadImageWithURLString(imageUrl());

    // A missing or null value shows as empty text, and a card without a SKU looks nothing up.
    const std::string netprice = first["netprice"].stringValue();
    // The price text is shown as delivered, so "19.99" reads "$19.99"; an empty price gets no lone
    // dollar sign.
    if (auto price = priceLabel.lock()) price->setText(netprice.empty() ? std::string() : "$" + netprice);
    if (auto name = productNameLabel.lock()) name->setText(first["productname"].stringValue());
    sku = first["sku"].stringValue();
}

void InStoreCardStackProductView::viewProductDetails(ui::Button& /*sender*/) {
    if (!sku.empty()) makeServerCallToGetPoductDetails(sku, ProductLookup::kSkuType);
}

void InStoreCardStackProductView::makeServerCallToGetPoductDetails(const std::string& code, int producutType) {
    if (lookup) lookup->makeServerCallToGetPoductDetails(code, producutType);
}

void InStoreCardStackProductView::startIndicator() {
    if (lookup) lookup->startIndicator();
}

void InStoreCardStackProductView::stopIndicator() {
    if (lookup) lookup->stopIndicator();
}
