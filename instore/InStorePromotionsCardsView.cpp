/*
 * Builds the pages of a promotions carousel and handles the press of a page's button. Configuring
 * a cell stores the link's kind and the product's SKU in it, and onPressButton later acts on just
 * that stored state. A press either presents the protection screen or starts a product lookup,
 * both over the in-store root, because a cell cannot present screens itself. The view also keeps
 * one pending background picture, replaced with each configured page and checked when an image
 * arrives. Scrolling moves the page control, and the page control scrolls the carousel through
 * pageChange.
 */
#include "instore/InStorePromotionsCardsView.h"

#include "instore/InStorePagedCards.h"
#include "instore/InStoreViewController.h"
#include "instore/InStoreVisit.h"
#include "instore/PromotionProtectionController.h"
#include "services/Utils.h"
#include "services/ImageArrivalIndex.h"
#include "services/WebServiceManager.h"

#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>

namespace {

constexpr const char* kProtectionTitle = "Coverwell Mobile";

void hide(const std::weak_ptr<ui::View>& outlet, bool hidden) {
    if (auto view = outlet.lock()) view->setHidden(hidden);
}

void setConstant(const std::weak_ptr<ui::LayoutConstraint>& outlet, double constant) {
    if (auto constraint = outlet.lock()) constraint->setConstant(constant);
}

// The text as it comes; JSON null (or anything but a text) shows as empty.
void show(const std::weak_ptr<ui::Label>& outlet, const fnd::Value& text, const ui::ColorRef& color, double size) {
    auto label = outlet.lock();
    if (!label) return;
    label->setText(text.isString() ? text.str() : "");
    label->setTextColor(color);
    // The size is absolute, not a factor on the current font, so configuring a reused cell again
    // does not make its text grow.
    if (label->font()) label->setFont(label->font()->fontWithSize(size));
}

// The page's button: shown with the promotion's title on one line, shrunk to fit, or hidden.
void showButton(const std::weak_ptr<ui::Button>& outlet, const fnd::Value& title) {
    auto button = outlet.lock();
    if (!button) return;
    // A page without a link passes an empty value and ends here, so a reused cell does not keep
    // showing the last page's button.
    if (!title.isString()) {
        button->setHidden(true);
        return;
    }
    button->setHidden(false);
    button->setTitle(title.str());
    button->titleLabel()->setNumberOfLines(1);
    button->titleLabel()->adjustsFontSizeToFitWidth = true;
    button->titleLabel()->setLineBreakMode(ui::LineBreakMode::Clip);
}

}  // namespace

InStorePromotionsCardsCell::~InStorePromotionsCardsCell() {
    // The lookup exists only after a first product press, hence the check.
    if (productLookup) productLookup->clear();
}

void InStorePromotionsCardsCell::onPressButton(ui::Button& /*sender*/) {
    auto& service = WebServiceManager::sharedWebServiceManager();
    if (isCoverwell) {
        // The hit is counted before the screen is made, so a press counts even when nothing can be
        // presented.
        service.doCountHit("Coverwell");
        auto board = ui::Storyboard::storyboardWithName("InStorePromotionsCards");
        auto screen = std::dynamic_pointer_cast<PromotionProtectionController>(
            board ? board->instantiateViewControllerWithIdentifier("PromotionProtectionController") : nullptr);
        // The root is held weakly and may be gone, in which case the press opens nothing.
        auto root = gInStoreRootController.lock();
        if (!screen || !root) return;
        screen->displayTitle = kProtectionTitle;
        root->presentViewController(std::make_shared<ui::NavigationController>(screen), true);
        return;
    }
    service.doCountHit("promotions");
    const std::string sku = cartObject ? cartObject->sku.stringValue() : "";
    // A promotion without a SKU is counted above but starts no lookup.
    if (!sku.empty()) makeServerCallToGetPoductDetails(sku, ProductLookup::kSkuType);
}

void InStorePromotionsCardsCell::makeServerCallToGetPoductDetails(const std::string& code, int producutType) {
    if (!productLookup) {
        ProductLookup::Hooks hooks;
        // The hooks capture nothing and find the root each time they are called. The lookup, which
        // the cell owns, therefore keeps neither the cell nor the root alive, and it gets null
        // once the root is gone.
        hooks.busyHost = []() -> ui::ViewRef {
            auto root = gInStoreRootController.lock();
            return root ? root->view() : nullptr;
        };
        hooks.presenter = []() -> ui::ViewControllerRef { return gInStoreRootController.lock(); };
        productLookup = ProductLookup::make(ProductLookupIssuer::PromotionsCard, std::move(hooks));
    }
    productLookup->makeServerCallToGetPoductDetails(code, producutType);
}

InStorePromotionsCardsView::~InStorePromotionsCardsView() { ImageArrivalIndex::shared().remove(this); }

void InStorePromotionsCardsView::initPromotions() {
    ImageArrivalIndex& index = ImageArrivalIndex::shared();
    index.addReceiver(selfAs<InStorePromotionsCardsView>());
    index.setURL(this, currentCellImageUrl);
    uiBaseSize = 320;
    Utils::changeFontSizeFromScreenPercentage(titleLabel.lock(), uiBaseSize);
}

long InStorePromotionsCardsView::numberOfSectionsInCollectionView(ui::CollectionView& /*collectionView*/) { return 1; }

long InStorePromotionsCardsView::collectionViewNumberOfItemsInSection(ui::CollectionView& /*collectionView*/,
                                                                      long /*section*/) {
    const long pages = static_cast<long>(cardJson["content"].count());
    if (auto control = pageControl.lock()) {
        control->setNumberOfPages(pages);
        control->setHidden(pages < 2);
    }
    return pages;
}

ui::Size InStorePromotionsCardsView::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                                ui::CollectionViewLayout& /*layout*/,
                                                                                const ui::IndexPath& /*indexPath*/) {
    return collectionView.bounds().size;
}

ui::CollectionViewCellRef InStorePromotionsCardsView::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    auto dequeued = collectionView.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath);
    auto cell = std::dynamic_pointer_cast<InStorePromotionsCardsCell>(dequeued);
    if (!cell) return dequeued;
    // The sizes below are design values multiplied by this factor. With a factor of 1.25 the title
    // font becomes 18.75 and the right title's width 200.
    const double s = Utils::uiScreenPercentage(320);
    cell->btnIndex = indexPath.item();
    const fnd::Value page = cardJson["content"][indexPath.item()];
    const ui::ColorRef color = colorwithHexString(page["textattr"]["fontcolor"].str(), 1.0f);

    // A new product and a cleared flag at each configuration keep a reused cell from acting on the
    // SKU or link of the page it showed before.
    auto product = std::make_shared<CartObject>();
    fnd::Value buttonTitle;
    cell->isCoverwell = false;
    const fnd::Value link = page["linkaway"][0];
    if (page["linkaway"].count() > 0) {
        buttonTitle = link["value"];
        // Only the first link counts. If it is the protection link and also lists items, the SKU
        // is stored but not used, because onPressButton tests the flag first.
        cell->isCoverwell = link["url"].str() == InStorePromotionsCardsCell::kCoverwellLink;
        if (link["items"].count() > 0) product->sku = link["items"][0]["sku"];
    }
    cell->cartObject = product;

    const bool left = page["textattr"]["align"].intValue() == 1;
    hide(cell->leftLayout, !left);
    hide(cell->rightLayout, left);
    if (left) {
        show(cell->leftTitleLabel, page["displaytitle"], color, 15 * s);
        show(cell->leftTsubtitleLabel, page["displaysubtitle"], color, 17 * s);
        show(cell->leftDescriptionLabel, page["displaydescription"], color, 12 * s);
        showButton(cell->btnLeft, buttonTitle);
    } else {
        show(cell->titleLabel, page["displaytitle"], color, 15 * s);
        show(cell->subtitleLabel, page["displaysubtitle"], color, 17 * s);
        show(cell->descriptionLabel, page["displaydescription"], color, 12 * s);
        setConstant(cell->titleTrailing, 16 * s);
        setConstant(cell->titleWidth, 160 * s);
        showButton(cell->addToCartBtn, buttonTitle);
        // The button's size matters only when it is shown; showButton has hidden it when the title
        // is not a text.
        if (buttonTitle.isString()) {
            setConstant(cell->addToCartHeight, 37 * s);
            setConstant(cell->addToCartWidth, 104 * s);
        }
    }

    // The old picture is cleared first, so a reused cell does not show another promotion's
    // background while its own is loading. Clearing after the request could wipe out a picture
    // that had already arrived.
    if (auto background = cell->backgroundImage.lock()) background->setImage(nullptr);
    currentCellImageView = cell->backgroundImage;
    // The URL is recorded here and in the index before the download starts, so the arrival can be
    // matched.
    currentCellImageUrl = page["imageurl"].str();
    ImageArrivalIndex::shared().setURL(this, currentCellImageUrl);
    WebServiceManager::sharedWebServiceManager().downloadImageWithURLString(currentCellImageUrl);
    return cell;
}

void InStorePromotionsCardsView::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (auto control = pageControl.lock()) pagedcards::followScrollPosition(*control, scrollView);
}

void InStorePromotionsCardsView::pageChange(ui::PageControl& sender) {
    auto carousel = promoCollectionView.lock();
    if (!carousel) return;
    const ui::Rect f = carousel->frame();
    // The page step is the frame width, the same measure followScrollPosition divides by, so both
    // directions agree. In a carousel 320 wide, page 2 scrolls to x = 640.
    carousel->scrollRectToVisible({f.width() * static_cast<double>(sender.currentPage()), 0, f.width(), f.height()}, true);
}

void InStorePromotionsCardsView::returnedNewImage(const fnd::Notification& notification) {
    pagedcards::showPendingImage(notification, currentCellImageUrl, currentCellImageView);
}

// "#FF8000" gives red 255, green 128 and blue 0. There is no short form: "#FFF" is the number
// 0x000FFF, so red 0, green 15 and blue 255. Reading stops at the first character that is neither
// "#" nor a digit, and an empty text leaves 0, which is black.
ui::ColorRef InStorePromotionsCardsView::colorwithHexString(const std::string& hexString, float alpha) {
    // Leading hexadecimal digits after the "#"s, as one number; too many saturate.
    std::uint64_t n = 0;
    for (char c : hexString) {
        if (c == '#') continue;
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else break;
        // The value is at most 32 bits before each step, so multiplying by 16 cannot overflow the
        // 64-bit number before the limit applies. Once at the limit it stays there, so nine digits
        // with a leading F give white.
        n = std::min<std::uint64_t>(n * 16 + static_cast<std::uint64_t>(digit), std::numeric_limits<std::uint32_t>::max());
    }
    // Only the low 24 bits are used: of eight digits the first two have no effect, and opacity
    // comes from alpha alone.
    return ui::Color::colorWithRed(static_cast<double>((n >> 16) & 255) / 255.0, static_cast<double>((n >> 8) & 255) / 255.0,
                                   static_cast<double>(n & 255) / 255.0, alpha);
}
