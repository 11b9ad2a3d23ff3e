/*
 * Draws a product's banner card and runs its colour switch. drawRect fills the labels, rating and
 * swatches from productCard(), and the collection view callbacks read the same data. A tap on a
 * swatch sets a token, moves the highlight and then either posts the cached card or sends a
 * lookup; both come back through the banner notifications to scannedResutls, which writes the new
 * SKUs into the product and redraws. While the token is set, further taps are ignored, so each way
 * out of a switch has to clear it.
 */
#include "catalogue/InStoreProductBannerView.h"

#include "catalogue/CurrentProduct.h"
#include "catalogue/InStoreProductDetailViewController.h"
#include "checkout/CartList.h"
#include "instore/InStoreCardMapper.h"
#include "services/InStoreGlobals.h"
#include "services/WebServiceManager.h"

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/HTMLText.h"
#include "platform/ui/Image.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr const char* kSwatchYes = "yes";
constexpr const char* kSwatchNo = "no";
constexpr double kSwatchHeight = 34;
constexpr const char* kPriceFont = "OrvaneSorel-Bold";
constexpr const char* kEmptySkuLine = "=========== SKU OR UPC IS EMPTY CANT MAKE SERVER CALL";

// Tokens that tell one card's switch replies from another's.
std::int64_t nextSwitchToken() {
    // Main thread only, hence no lock. The count is shared by all cards and starts at 1, so two
    // cards never wait on the same token.
    static std::int64_t next = 0;
    return ++next;
}

std::string shown(const fnd::Value& v) { return fnd::format("%@", v); }

}  // namespace

// Hands over the calls still in the list and takes down a loading view that a switch left up; no
// page view is passed, as the page may already be gone.
InStoreProductBannerView::~InStoreProductBannerView() {
    Utils::clearServerCalls(serverCalls);
    if (customActivityIndicatorView) Utils::removeLoadingView(customActivityIndicatorView, nullptr);
}

void InStoreProductBannerView::setInStoreProductDetailViewController(const ui::ViewControllerRef& controller) {
    // A controller of another type leaves the pointer empty; host() then gives null and the steps
    // that concern the page are skipped.
    inStoreProductDetailViewController = std::dynamic_pointer_cast<InStoreProductDetailViewController>(controller);
}

fnd::Value InStoreProductBannerView::productCard() const {
    return cardJson.isDictionary() ? cardJson : gProductBannerCard;
}

fnd::Value InStoreProductBannerView::currentSku() const { return currentSkuOf(productCard()); }

fnd::Value InStoreProductBannerView::ifSKUAlreadyExistInCache(const std::string& sku) const {
    return skuCardCache_[sku];
}

// Stores the product under the SKU it shows at this moment, so after a switch it must run once the
// new SKUs are in place. The copy is deep because a later switch writes other SKUs into the same
// product and would otherwise change the cached entry too.
void InStoreProductBannerView::cacheProductUnderCurrentSku() {
    const fnd::Value sku = currentSku()["sku"];
    if (!sku.isString() || sku.str().empty() || !skuCardCache_.isDictionary()) return;
    skuCardCache_.set(sku.str(), productCard().deepCopy());
}

void InStoreProductBannerView::awakeFromNib() {
    ui::View::awakeFromNib();
    // The page that is laying the card out has its state in force now.
    skuCardCache_ = gSkuCardCache;
    if (gSelectedSkuIndexPath) selectedRow_ = gSelectedSkuIndexPath->row;
    // Caches the product the card opens with, so switching away and back to its colour needs no
    // request.
    cacheProductUnderCurrentSku();
    serverCalls.clear();
}

void InStoreProductBannerView::observe() {
    // The handlers hold the card weakly: a strong reference kept by the centre would keep the card
    // alive, and its destructor would never run.
    std::weak_ptr<InStoreProductBannerView> weak = weakSelf<InStoreProductBannerView>();
    auto& center = fnd::NotificationCenter::defaultCenter();
    observers_.push_back(center.addObserver(WebServiceManager::kImageDownloadSuccess, [weak](const fnd::Notification& n) {
        if (auto self = weak.lock()) self->returnedNewImage(n);
    }));
    observers_.push_back(center.addObserver(kBannerSuccess, [weak](const fnd::Notification& n) {
        if (auto self = weak.lock()) self->scannedResutls(n);
    }));
    observers_.push_back(center.addObserver(kBannerFailure, [weak](const fnd::Notification& n) {
        if (auto self = weak.lock()) self->scannedResutlsFailed(n);
    }));
}

void InStoreProductBannerView::setFontSize(const ui::LabelRef& label, double size) {
    if (!label) return;
    ui::FontRef font = label->effectiveFont();
    if (!font) return;
    ui::FontRef resized = font->fontWithSize(size);
    // An attributed text carries its own font, so the new size is set over the whole range of a
    // copy; other attributes, such as the strike-through of the old price, stay.
    if (auto attributed = label->attributedText()) {
        auto copy = std::make_shared<ui::AttributedString>(*attributed);
        copy->addAttribute(ui::kFontAttributeName, fnd::Value(resized), {0, copy->length()});
        label->setAttributedText(copy);
    }
    label->setFont(resized);
}

void InStoreProductBannerView::resizeLabels(float scale) {
    setFontSize(skuCompanyNameLable, 10 * scale);
    setFontSize(skuDiscountLable, 14 * scale);
    setFontSize(skuInStockLable, 11 * scale);
    setFontSize(skuNameLable, 14 * scale);
    setFontSize(skuPriceLable, 14 * scale);
}

void InStoreProductBannerView::drawRect(const ui::Rect&) {
    // drawRect runs again after every redraw request; the flag keeps the card from registering
    // twice and handling each reply twice.
    if (!NSNotificationSetOnce) {
        NSNotificationSetOnce = true;
        observe();
    }
    const fnd::Value product = productCard();
    const fnd::Value item = product["iteminfo"][0];

    // Ratings up to 5 are on a five-point scale, above it on a ten-point one.
    const float r = fnd::Value(shown(item["rating"])).floatValue();
    // Brings both scales to a percentage: a rating of 4.5 gives 4.5 * 2 * 10 = 90, and a rating of
    // 8 gives 8 * 10 = 80. Exactly 5 counts as the top of the five-point scale, 100.
    const int percent = static_cast<int>(r <= 5 ? r * 2 * 10 : r * 10);
    if (ratingView) {
        // One bar at a time: a redraw replaces the bar rather than stacking another on it.
        if (ratingBar_) ratingBar_->removeFromSuperview();
        ratingBar_ = StarRatingView::initWithFrame({0, 5, 81, 15}, percent, false, true);
        ratingView->addSubview(ratingBar_);
    }
    if (skuCompanyNameLable) skuCompanyNameLable->setText(ui::plainTextFromHTML(shown(item["manufacturer"])));
    loadCurrentSelectedSKUData();
    if (auto page = host()) page->enableButtonAddToCart(currentSku()["instockqty"].intValue() >= 1);

    const std::size_t swatches = product["moresku"].isArray() ? product["moresku"].count() : 0;
    // Rebuilt on each draw from the swatch count; a selected row outside the list leaves every
    // entry at "no".
    selectedSKU.assign(swatches, kSwatchNo);
    if (!selectedSKU.empty() && selectedRow_ >= 0 && selectedRow_ < static_cast<long>(swatches))
        selectedSKU[selectedRow_] = kSwatchYes;
    // With fewer than two colours there is nothing to switch to, so the strip is hidden.
    if (SKUCollectionView) SKUCollectionView->setHidden(swatches < 2);
    if (skuInStockLable) skuInStockLable->setText(shown(currentSku()["instockdisplaymsg"]));
    if (SKUCollectionView) SKUCollectionView->reloadData();

    // Has to follow loadCurrentSelectedSKUData, which sets the price fonts to a fixed 12 points.
    // With a scale of 1.25 the pager becomes 325 * 1.25 = 406.25 high and the price font 17.5.
    const float s = Utils::uiScreenPercentage(320);
    if (auto height = collectionViewHeight.lock()) height->setConstant(kPagerHeight * s);
    resizeLabels(s);
}

void InStoreProductBannerView::loadCurrentSelectedSKUData() {
    const fnd::Value sku = currentSku();
    if (skuNameLable) skuNameLable->setText(ui::plainTextFromHTML(shown(sku["itemname"])));
    if (!skuPriceLable) return;
    skuPriceLable->setText(fnd::format("$%@", sku["originalcost"]));
    // With an original cost of 100, a discount of 20 and a net price of 80, the price label shows
    // "$100" in struck-through grey and the discount label shows "$80": the discount only decides
    // the layout, its amount is not displayed.
    if (fnd::Value(shown(sku["discount"])).floatValue() != 0) {
        auto struck = ui::AttributedString::make(skuPriceLable->text());
        const ui::TextRange all{0, struck->length()};
        struck->addAttribute(ui::kStrikethroughStyleAttributeName, fnd::Value(ui::kUnderlineStyleSingle), all);
        struck->addAttribute(ui::kForegroundColorAttributeName,
                             fnd::Value(ui::Color::colorWithRed(0.651, 0.651, 0.651, 1)), all);
        struck->addAttribute(ui::kFontAttributeName, fnd::Value(ui::Font::fontWithName(kPriceFont, 12)), all);
        skuPriceLable->setAttributedText(struck);
        if (skuDiscountLable) {
            skuDiscountLable->setText(fnd::format("$%@", sku["netprice"]));
            skuDiscountLable->setFont(ui::Font::fontWithName(kPriceFont, 12));
            skuDiscountLable->setTextColor(ui::Color::colorWithRed(0.2, 0.2, 0.2, 1));
            skuDiscountLable->setHidden(false);
        }
    } else {
        skuPriceLable->setFont(ui::Font::fontWithName(kPriceFont, 12));
        skuPriceLable->setTextColor(ui::Color::colorWithRed(0.2, 0.2, 0.2, 1));
        // The label may still show the previous colour's net price, so it is hidden again for a
        // SKU without a discount.
        if (skuDiscountLable) skuDiscountLable->setHidden(true);
    }
}

// The pager and the swatch strip.

long InStoreProductBannerView::numberOfSectionsInCollectionView(ui::CollectionView&) { return 1; }

// Serves both collection views, told apart by address. For the pager it also brings the page
// control up to date, so reloading the pager after a switch is what gives the control the new
// image count.
long InStoreProductBannerView::collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, long) {
    if (&collectionView == bannerCollectionView.get()) {
        const fnd::Value urls = currentSku()["itemurl"];
        const long count = urls.isArray() ? static_cast<long>(urls.count()) : 0;
        if (auto control = pageControl.lock()) {
            control->setNumberOfPages(count);
            // Once hidden it stays hidden for the life of the card.
            if (count < 2) control->setHidden(true);
        }
        return count;
    }
    const fnd::Value more = productCard()["moresku"];
    return more.isArray() ? static_cast<long>(more.count()) : 0;
}

ui::Size InStoreProductBannerView::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                             ui::CollectionViewLayout&,
                                                                             const ui::IndexPath&) {
    // A pager page fills the whole pager, which is what lets scrollViewDidScroll and pageChange
    // convert between offset and page by the pager's width.
    if (&collectionView == bannerCollectionView.get()) return collectionView.bounds().size;
    return {collectionView.bounds().width(), kSwatchHeight};
}

ui::CollectionViewCellRef InStoreProductBannerView::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    ui::CollectionViewCellRef cell = collectionView.dequeueReusableCellWithReuseIdentifier("cell", indexPath);
    if (&collectionView == bannerCollectionView.get()) {
        auto page = std::dynamic_pointer_cast<InStoreProductBannerCell>(cell);
        if (!page || !page->backgroundImage) return cell;
        // Cells are reused, so the loading image first replaces whatever picture the cell showed
        // before.
        page->backgroundImage->setImage(ui::Image::named("trivo_loading_asset"));
        // View and address are noted before the download is requested, so that even an image
        // arriving at once finds the address it is compared with.
        currentCellImageView = page->backgroundImage;
        currentCellImageUrl = currentSku()["itemurl"][indexPath.row].stringValue();
        WebServiceManager::sharedWebServiceManager().downloadImageWithURLString(currentCellImageUrl);
        return cell;
    }
    auto swatch = std::dynamic_pointer_cast<InStoreSKUCollectionCell>(cell);
    if (!swatch) return cell;
    // The bounds check matters during a tap, when selectedSKU is empty for a moment; a row without
    // an entry is drawn without highlight.
    const bool highlighted = indexPath.row >= 0 && indexPath.row < static_cast<long>(selectedSKU.size()) &&
                             selectedSKU[indexPath.row] == kSwatchYes;
    if (swatch->selecteView) {
        auto layer = swatch->selecteView->layer();
        layer->setBorderColor(highlighted ? StarRatingView::fillColor() : ui::Color::clearColor());
        // Both cases set colour and width, because a reused cell may still carry the border of a
        // highlighted swatch.
        layer->setBorderWidth(highlighted ? 2 : 0);
        swatch->selecteView->setBackgroundColor(ui::Color::clearColor());
    }
    if (!swatch->backgroundView()) swatch->setBackgroundView(std::make_shared<ui::View>());
    swatch->backgroundView()->setBackgroundColor(
        Utils::colorFromHexString(productCard()["moresku"][indexPath.row]["color"].stringValue()));
    return swatch;
}

void InStoreProductBannerView::returnedNewImage(const fnd::Notification& notification) {
    // Only the page configured last takes its picture; earlier pages keep the loading image.
    const fnd::Value url = notification.object["imageURL"];
    // The address check also drops images that were requested elsewhere, since the notification is
    // not addressed to one card.
    if (!url.isString() || url.str() != currentCellImageUrl || !currentCellImageView) return;
    currentCellImageView->setImage(notification.object["image"].objectAs<ui::Image>());
}

void InStoreProductBannerView::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (&scrollView != bannerCollectionView.get()) return;
    auto control = pageControl.lock();
    const double width = scrollView.frame().width();
    // Rounds to the nearest page: at a width of 320, an offset of 450 gives page 1 and 500 gives
    // page 2. The width check avoids dividing by zero before layout.
    if (control && width > 0) control->setCurrentPage(std::lround(scrollView.contentOffset().x / width));
}

void InStoreProductBannerView::pageChange(ui::Control&) {
    auto control = pageControl.lock();
    if (!control || !bannerCollectionView) return;
    const ui::Rect frame = bannerCollectionView->frame();
    // The inverse of scrollViewDidScroll: page 2 at a width of 320 scrolls to x = 640.
    bannerCollectionView->scrollRectToVisible({frame.width() * control->currentPage(), 0, frame.width(), frame.height()},
                                              true);
}

// The colour switch.

void InStoreProductBannerView::collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                                      const ui::IndexPath& indexPath) {
    // A set token means a switch is still under way; taking a second tap would replace the token
    // and orphan the first reply.
    if (&collectionView != SKUCollectionView.get() || switchToken_) return;
    const fnd::Value more = productCard()["moresku"];
    const std::string sku = more[indexPath.row]["sku"].stringValue();
    // A swatch without a SKU cannot be switched to; the card is left as it was.
    if (sku.empty()) {
        fnd::log(fnd::format("%@", kEmptySkuLine));
        return;
    }
    // Touches come back in refreshAfterSwitch on success and in endSwitchWithFailure otherwise.
    if (stopsTouchesWhileSwitching()) setUserInteractionEnabled(false);
    if (auto control = pageControl.lock()) control->setCurrentPage(0);
    if (bannerCollectionView) {
        const ui::Rect frame = bannerCollectionView->frame();
        bannerCollectionView->scrollRectToVisible({0, 0, frame.width(), frame.height()}, false);
    }
    gSelectedSkuIndexPath = indexPath;
    selectedRow_ = indexPath.row;
    // Set before the batch update, so a tap during the animation is already refused and
    // switchToSwatch finds the switch active.
    switchToken_ = fnd::Value(nextSwitchToken());

    selectedSKU.clear();
    std::weak_ptr<InStoreProductBannerView> weak = weakSelf<InStoreProductBannerView>();
    const long row = indexPath.row;
    const std::size_t swatches = more.count();
    // The highlight changes inside the update and the switch starts only in its completion. Both
    // blocks hold the card weakly, as it may be freed in between.
    SKUCollectionView->performBatchUpdates(
        [weak, row, swatches] {
            auto self = weak.lock();
            if (!self) return;
            self->selectedSKU.assign(swatches, kSwatchNo);
            if (row >= 0 && row < static_cast<long>(swatches)) self->selectedSKU[row] = kSwatchYes;
        },
        [weak, row](bool) {
            if (auto self = weak.lock()) self->switchToSwatch(row);
        });
}

void InStoreProductBannerView::switchToSwatch(long row) {
    if (!switchToken_) return;   // the switch ended meanwhile
    if (SKUCollectionView) SKUCollectionView->reloadData();
    const std::string sku = productCard()["moresku"][row]["sku"].stringValue();
    // Raised before the cached card is posted: if the handler runs within the post it clears the
    // flag, and raising it afterwards would leave it set.
    gSkuSwitchPending = true;
    // A cache hit is posted as the same notification, with the same token, that a server reply
    // would bring, so scannedResutls handles both. An entry wrapped in "response" is unwrapped
    // first.
    const fnd::Value cached = ifSKUAlreadyExistInCache(sku);
    if (cached) {
        const fnd::Value object = cached.contains("response") ? cached["response"] : cached;
        fnd::NotificationCenter::defaultCenter().post(
            kBannerSuccess, object, fnd::Value::dictionary({{WebServiceManager::kRequestTokenKey, switchToken_}}));
        return;
    }
    makeServerCallToGetPoductDetails(sku);
}

void InStoreProductBannerView::makeServerCallToGetPoductDetails(const std::string& sku) {
    if (sku.empty()) {
        fnd::log(fnd::format("%@", kEmptySkuLine));
        return;
    }
    startIndicator();
    auto operation =
        WebServiceManager::sharedWebServiceManager().getDetailsForProductBannerWithUPC(sku, 111, switchToken_);
    // Kept so that the destructor can hand calls still in the list to Utils::clearServerCalls.
    if (operation) serverCalls.push_back(operation);
}

bool InStoreProductBannerView::isOwnSwitchReply(const fnd::Notification& notification) const {
    // The token must be present as well as equal; otherwise a card with no switch under way could
    // match a notification that carries no token.
    return switchToken_ && notification.userInfo[WebServiceManager::kRequestTokenKey] == switchToken_;
}

void InStoreProductBannerView::scannedResutls(const fnd::Notification& notification) {
    if (!isOwnSwitchReply(notification)) {
        // Another card's switch: a card with none of its own under way redraws from its own
        // product; one waiting for its reply keeps waiting.
        if (!switchToken_) refreshAfterSwitch();
        return;
    }
    // Holds the card for the rest of the method, since the calls into the page below could release
    // it.
    auto keep = selfAs<InStoreProductBannerView>();
    stopIndicator();
    gSkuSwitchPending = false;
    switchToken_ = {};
    m_json = notification.object.mutableCopy();

    // A reply holds the banner as its first card; a cached entry is a banner card itself.
    fnd::Value skus = m_json["cards"][0][0]["iteminfo"][0]["skus"];
    if (!skus.isArray() || skus.count() == 0) skus = m_json["iteminfo"][0]["skus"];
    fnd::Value item = productCard()["iteminfo"][0];
    if (!skus.isArray() || skus.count() == 0 || !item.isDictionary()) {
        // Nothing to show: the product stays as it was.
        endSwitchWithFailure();
        return;
    }
    // Writes into the product's own item rather than a copy, so everything that shares this
    // product sees the new SKUs. Only "skus" is replaced; the maker, the rating and the swatch
    // list stay. The caching that follows then files the product under the new SKU.
    item.set("skus", skus);
    cacheProductUnderCurrentSku();

    CartObjectRef cartItem = cartItemForSku(skus[0]);
    if (auto page = host()) {
        // A result of -1 means the SKU is not in the cart, so the add button is shown; otherwise
        // it is hidden. Whether it is enabled depends on stock alone.
        if (CartList::ifExist(cartItem) == -1) page->shotAddToCartButtoniFSKUDoesNotExist();
        else page->hideAddToCartButtoniFSKUExist();
        page->enableButtonAddToCart(cartItem->instockqty > 0);
    }
    if (skuInStockLable) skuInStockLable->setText(shown(currentSku()["instockdisplaymsg"]));
    refreshAfterSwitch();
}

// Also reached when another card's switch succeeds, so it uses only the card's own product.
// loadCurrentSelectedSKUData leaves the price fonts at 12 points; the redraw requested last scales
// them again.
void InStoreProductBannerView::refreshAfterSwitch() {
    if (bannerCollectionView) bannerCollectionView->reloadData();
    loadCurrentSelectedSKUData();
    if (SKUCollectionView) SKUCollectionView->reloadData();
    stopIndicator();
    setUserInteractionEnabled(true);
    displayNow(true);
}

void InStoreProductBannerView::displayNow(bool withHost) {
    setNeedsDisplay();
    if (!withHost) return;
    if (auto page = host())
        if (page->isViewLoaded()) page->view()->setNeedsDisplay();
}

void InStoreProductBannerView::scannedResutlsFailed(const fnd::Notification& notification) {
    if (!isOwnSwitchReply(notification)) return;
    endSwitchWithFailure();
}

// Shared by a failed request and a reply without usable SKUs. The token is cleared before the
// dialog appears, so the next tap can start a new switch.
void InStoreProductBannerView::endSwitchWithFailure() {
    stopIndicator();
    gSkuSwitchPending = false;
    switchToken_ = {};
    setUserInteractionEnabled(true);
    showErrorDialog();
}

void InStoreProductBannerView::startIndicator() {
    auto page = host();
    if (!page) return;
    // An earlier loading view is taken down first; overwriting the pointer would leave it on the
    // page with nothing left to remove it.
    if (customActivityIndicatorView) Utils::removeLoadingView(customActivityIndicatorView, nullptr);
    customActivityIndicatorView = Utils::addLoadingViewandTheViewToShowIn(page->view());
}

void InStoreProductBannerView::stopIndicator() {
    // Makes a second call harmless: a successful switch stops the indicator in scannedResutls and
    // again in refreshAfterSwitch.
    if (!customActivityIndicatorView) return;
    auto page = host();
    Utils::removeLoadingView(customActivityIndicatorView, page && page->isViewLoaded() ? page->view() : nullptr);
    customActivityIndicatorView = nullptr;
}

void InStoreProductBannerView::showErrorDialog() {
    auto alert = std::make_shared<ui::AlertView>("", "Unable to process your request",
                                                 selfAs<InStoreProductBannerView>(), "Cancel");
    alert->show();
}
