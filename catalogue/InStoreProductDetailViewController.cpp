/*
 * Runs the product page: it turns a reply with rows of cards into sections of a collection view,
 * keeps the shared current-product state matched to the page on top, and drives the cart button
 * and navigation bar. viewDidLoad installs a fresh state before calculate fills the row tables
 * that the data source methods read. A page that gets covered saves the state and puts it back
 * when it shows again, while closing_ keeps a page on its way out from doing so. The first cell
 * built in the last section ends the load.
 */
#include "catalogue/InStoreProductDetailViewController.h"

#include "checkout/CartList.h"
#include "instore/InStoreCartButton.h"
#include "instore/InStoreStyle.h"
#include "services/InStoreGlobals.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/HTMLText.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"

#include "platform/device/Application.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"

#include <cmath>

namespace {

constexpr double kBarButtonSize = 25;
constexpr double kBarAnimationDuration = 1.0;

void setStatusBar(dev::StatusBarStyle style) { dev::Application::sharedApplication().setStatusBarStyle(style); }

}  // namespace

ui::ColorRef InStoreProductDetailViewController::carrierRed() { return ui::Color::colorWithRed(0.929, 0.110, 0.141, 1); }
ui::ColorRef InStoreProductDetailViewController::darkGrey() { return ui::Color::colorWithRed(0.345, 0.353, 0.361, 1); }
ui::ColorRef InStoreProductDetailViewController::lightGrey() { return ui::Color::colorWithRed(0.918, 0.933, 0.937, 1); }
ui::ColorRef InStoreProductDetailViewController::borderGrey() { return ui::Color::colorWithRed(0.714, 0.714, 0.714, 1); }

InStoreProductDetailViewController::InStoreProductDetailViewController() = default;

// Another page may have installed its own state since, and that must survive this page's end, so
// the shared state is cleared only while it still belongs to this one.
InStoreProductDetailViewController::~InStoreProductDetailViewController() {
    Utils::clearServerCalls(serverCalls);
    if (ownsCurrentState()) CurrentProductState::clear();
}

ui::NavigationBarRef InStoreProductDetailViewController::bar() const {
    auto navigation = navigationController();
    return navigation ? navigation->navigationBar() : nullptr;
}

bool InStoreProductDetailViewController::ownsCurrentState() const {
    // The SKU cache serves as the mark of ownership: the shared state is this page's while the
    // global cache is the same one as in ownState_. A page whose own cache is not a dictionary
    // owns nothing.
    return ownState_.skuCardCache.isDictionary() && gSkuCardCache.sameAs(ownState_.skuCardCache);
}

// Starts from this page's own banner card, not the global one, which another page may have
// replaced.
fnd::Value InStoreProductDetailViewController::currentSku() const { return currentSkuOf(ownState_.productBannerCard); }

void InStoreProductDetailViewController::becomeCurrentPage() {
    gProductDetailController = selfAs<InStoreProductDetailViewController>();
}

void InStoreProductDetailViewController::viewDidLoad() {
    InStoreRotationController::viewDidLoad();
    // A page opened over another keeps that one alive and its state aside: the other page puts
    // its own state back when it shows again.
    becomeCurrentPage();
    // Has to come before calculate, which writes the banner card into this state and into the
    // global one.
    ownState_ = CurrentProductState::fresh();
    ownState_.install();
    setStatusBar(dev::StatusBarStyle::Default);

    // Stays disabled until enableButtonAddToCart(true) is called.
    if (auto add = addToCartButton.lock()) add->setEnabled(false);
    serverCalls.clear();
    // Both flags must be down before calculate reloads the collection view, as building the last
    // section's cell raises them.
    reloaded = false;
    isScreenShowedPushed = false;

    customNavigationBackButton(currentPageShowing);
    setNavigationCotllerColor();
    gSelectedSkuIndex = 0;
    calculate(m_json);
}

void InStoreProductDetailViewController::viewWillAppear(bool animated) {
    InStoreRotationController::viewWillAppear(animated);
    pageWillAppear();
}

void InStoreProductDetailViewController::pageWillAppear() {
    // Empty on the first appearance, when viewDidLoad has just installed the state. After a cover
    // it is put back once and dropped, and the page becomes the current one again.
    if (coveredState_) {
        coveredState_->install();
        coveredState_.reset();
        becomeCurrentPage();
    }
    if (!cartBtn) {
        cartBtn = ui::Button::buttonWithType(ui::ButtonType::System);
        cartBtn->setFrame({0, 0, kBarButtonSize, kBarButtonSize});
    }
    setNavigationBar(currentPageShowing);
    customNavigationBackButton(currentPageShowing);
    // The cart may have changed while the page was covered, so the add button is worked out again.
    // Before the first load has ended, the last section's cell takes care of it.
    if (isScreenShowedPushed) onCollectionViewReloadFinished();
}

void InStoreProductDetailViewController::viewWillDisappear(bool animated) {
    InStoreRotationController::viewWillDisappear(animated);
    // A closing page does not come back, and pop has already cleared the shared state by now, so
    // there is nothing to keep.
    if (closing_) return;
    // While the shared state is still this page's, its present values are saved, including changes
    // made since loading. If another page has already installed its own, this page's copy is kept
    // instead.
    coveredState_ = ownsCurrentState() ? CurrentProductState::current() : ownState_;
}

// Laying out.

void InStoreProductDetailViewController::calculate(const fnd::Value& reply) {
    // viewDidLoad passes m_json itself, which works because the new value is complete before it is
    // assigned. Anything but a dictionary becomes an empty one and ends in the error dialog below.
    m_json = reply.isDictionary() ? reply.mutableCopy() : fnd::Value::dictionary();
    cardsPerRow.clear();
    cardTypesRow.clear();
    const fnd::Value rows = m_json["cards"];
    const std::vector<fnd::Value> rowList = rows.isArray() ? rows.elements() : std::vector<fnd::Value>{};
    // The section count, held as a float and cast back to long where it is used.
    userActionCount = static_cast<float>(rowList.size());

    for (const fnd::Value& row : rowList) {
        const std::vector<fnd::Value> cards = row.isArray() ? row.elements() : std::vector<fnd::Value>{};
        // A row that is not an array counts as empty but still gets its entries, so the index in
        // both tables stays equal to the section number.
        cardsPerRow.push_back(static_cast<long>(cards.size()));
        std::string rowType;
        for (const fnd::Value& card : cards) {
            const std::string templateId = card["templateid"].stringValue();
            if (templateId == "productBannerCard" && card.isDictionary()) {
                // Stored twice: the global serves code outside this page, and the own copy serves
                // currentSku. If several banner cards come, the last one stays.
                gProductBannerCard = card;
                ownState_.productBannerCard = card;
            }
            // The last card's template id names the row, except that "banner" sticks once seen:
            // "a", "b" gives "b", but "banner", "a" gives "banner". An empty row gets an empty
            // type.
            if (rowType != "banner") rowType = templateId;
        }
        cardTypesRow.push_back(rowType);
    }

    if (!rowList.empty()) {
        if (mainCollectionView) mainCollectionView->reloadData();
        stopIndicator();
    } else {
        scannedResutlsFailed();
    }
}

fnd::Value InStoreProductDetailViewController::cardAt(const ui::IndexPath& indexPath) const {
    return m_json["cards"][indexPath.section][indexPath.row];
}

long InStoreProductDetailViewController::numberOfSectionsInCollectionView(ui::CollectionView&) {
    return static_cast<long>(userActionCount);
}

long InStoreProductDetailViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) {
    // A section outside the table has no items, so the vector is not read past its end.
    if (section < 0 || section >= static_cast<long>(cardsPerRow.size())) return 0;
    return cardsPerRow[section];
}

void InStoreProductDetailViewController::mapCard(InStoreCardMapper& mapper) {
    mapper.setCardForProductDetail(selfAs<InStoreProductDetailViewController>());
}

void InStoreProductDetailViewController::addCard(InStoreCardCollectionViewCell& cell) {
    cell.addCardBaseSubviewForProductDetail(selfAs<InStoreProductDetailViewController>());
}

ui::Size InStoreProductDetailViewController::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&,
                                                                                       ui::CollectionViewLayout&,
                                                                                       const ui::IndexPath& indexPath) {
    // Measured on a card built for the purpose, as the page has no other source of card sizes.
    auto mapper = std::make_shared<InStoreCardMapper>();
    mapper->cardInfoJson = cardAt(indexPath);
    mapCard(*mapper);
    // No view means the card could not be built, and its item takes no room. Other sizes are
    // rounded down: 319.6 by 120.9 becomes 319 by 120.
    if (!mapper->cardContentView) return {0, 0};
    ui::Rect bounds = mapper->cardContentView->bounds();
    return {std::floor(bounds.width()), std::floor(bounds.height())};
}

ui::EdgeInsets InStoreProductDetailViewController::collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView&,
                                                                                             ui::CollectionViewLayout&,
                                                                                             long section) {
    // A section without a recorded type gets the default insets, like a type not named below.
    const std::string type =
        section >= 0 && section < static_cast<long>(cardTypesRow.size()) ? cardTypesRow[section] : std::string();
    if (type == "banner") return {0, 0, 10, 0};
    if (type == "videoCard") return {15, 15, 15, 15};
    return {};
}

ui::CollectionViewCellRef InStoreProductDetailViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<InStoreCardCollectionViewCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(InStoreCardCollectionViewCell::kReuseIdentifier, indexPath));
    if (!cell) return collectionView.dequeueReusableCellWithReuseIdentifier("", indexPath);
    cell->cardJson = cardAt(indexPath);
    addCard(*cell);

    if (indexPath.section != 0) {
        // A height of 1 or less, like that of the placeholder for unknown cards, marks a cell with
        // nothing to show, so it gets no border or shadow.
        if (cell->frame().height() > 1) {
            auto layer = cell->layer();
            layer->setBorderColor(borderGrey());
            layer->setBorderWidth(0.5);
            layer->setShadowOffset({5, 5});
            layer->setShadowOpacity(0.1f);
            // The shadow falls outside the cell's bounds and would be cut off if the layer clipped
            // to them.
            layer->setMasksToBounds(false);
        } else {
            cell->setBackgroundColor(ui::Color::whiteColor());
        }
    }
    // Set again with each cell, so the constraint follows the content height as the layout now has
    // it.
    if (auto height = mainCollectionHeight.lock()) height->setConstant(collectionView.collectionViewContentSize().height);

    // With 4 rows this is section 3. The reloaded flag lets the first such cell through and holds
    // back later ones, for example when scrolling builds them again.
    if (indexPath.section == static_cast<long>(userActionCount) - 1 && !reloaded) {
        reloaded = true;
        onCollectionViewReloadFinished();
        isScreenShowedPushed = true;
    }
    fnd::log(fnd::format("SECTION NUMBER: %ld", indexPath.section));
    return cell;
}

// The cart.

void InStoreProductDetailViewController::onCollectionViewReloadFinished() {
    auto add = addToCartButton.lock();
    if (!add) return;
    if (gCartItems.isArray() && gCartItems.count() >= 1) {
        // ifExist gives -1 for an item that is not in the cart, so the button hides exactly when
        // the current SKU is already there.
        add->setHidden(CartList::ifExist(cartItemForSku(currentSku(), false)) != -1);
    } else {
        add->setHidden(false);
    }
}

void InStoreProductDetailViewController::callAddToCart() {
    // The button goes once the cart has taken the item; after a refusal it stays for another try.
    if (CartList::addToCart(cartItemForSku(currentSku()))) {
        if (auto add = addToCartButton.lock()) add->setHidden(true);
    }
}

void InStoreProductDetailViewController::addtoCart(ui::Control&) {
    callAddToCart();
    // The page number is unchanged; the call is made because its completion builds the cart button
    // and badge anew after the cart has changed.
    setNavigationBar(currentPageShowing);
}

void InStoreProductDetailViewController::editToCart(ui::Control&) { forward(); }

void InStoreProductDetailViewController::forward() {
    setStatusBar(dev::StatusBarStyle::LightContent);
    InStoreCartButton::presentCart(*this);
}

void InStoreProductDetailViewController::enableButtonAddToCart(bool enable) {
    if (auto add = addToCartButton.lock()) add->setEnabled(enable);
    // The edit button stops taking touches but is not disabled, so it keeps its normal look.
    if (auto edit = editToCartButton.lock()) edit->setUserInteractionEnabled(enable);
}

void InStoreProductDetailViewController::hideAddToCartButtoniFSKUExist() {
    if (auto add = addToCartButton.lock()) add->setHidden(true);
    if (isViewLoaded()) view()->setNeedsDisplay();
}

void InStoreProductDetailViewController::shotAddToCartButtoniFSKUDoesNotExist() {
    if (auto add = addToCartButton.lock()) add->setHidden(false);
    if (isViewLoaded()) view()->setNeedsDisplay();
}

// Closing.

void InStoreProductDetailViewController::resetOnClose() {
    // Raised first, because viewWillDisappear reads it once the dismissal starts and would
    // otherwise save the state cleared here.
    closing_ = true;
    gScannedProductCode = std::string();
    gSelectedSkuIndex = 0;
    Utils::clearServerCalls(serverCalls);
    if (ownsCurrentState()) CurrentProductState::clear();
    // Another page may have become the current one, and its pointer has to stay.
    if (gProductDetailController.lock().get() == this) gProductDetailController.reset();
}

void InStoreProductDetailViewController::pop() {
    // Held until the dismissal has started, whatever it releases.
    auto self = selfAs<InStoreProductDetailViewController>();
    resetOnClose();
    // Dismissing from the window's root takes down whatever is presented above it, not just this
    // page.
    if (auto window = ui::Window::keyWindow())
        if (auto root = window->rootViewController()) root->dismissViewControllerAnimated(true);
    setStatusBar(dev::StatusBarStyle::LightContent);
}

void InStoreProductDetailViewController::dismissPage() {
    auto navigation = navigationController();
    ui::ViewController* shown = navigation ? static_cast<ui::ViewController*>(navigation.get()) : this;
    // With a navigation controller, that is what gets dismissed, so it is the one to ask. A second
    // request during the dismissal, such as a tap on close followed by the alert's Cancel, is
    // dropped.
    if (shown->isBeingDismissed()) return;
    // Keeps viewWillDisappear from saving state. Unlike pop, this path leaves the clearing of
    // calls and shared state to the destructor.
    closing_ = true;
    dismissViewControllerAnimated(true);
}

void InStoreProductDetailViewController::goBack(ui::Control&) {
    gScannedProductCode.reset();
    dismissPage();
}

void InStoreProductDetailViewController::scannedResutlsFailed() {
    fnd::log("==========Get Scanned Result Failed===========");
    stopIndicator();
    gScannedProductCode.reset();
    showErrorDialog();
}

void InStoreProductDetailViewController::showErrorDialog() {
    auto alert = std::make_shared<ui::AlertView>("", "Unable to process your request",
                                                 selfAs<InStoreProductDetailViewController>(), "Cancel");
    alert->show();
}

void InStoreProductDetailViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) {
    if (alertView.buttonTitleAtIndex(buttonIndex) == "Cancel") dismissPage();
}

void InStoreProductDetailViewController::startIndicator() {
    // An overlay still showing is removed first, since the member can hold just one and
    // stopIndicator would miss the older.
    if (customActivityIndicatorView) Utils::removeLoadingView(customActivityIndicatorView, nullptr);
    customActivityIndicatorView = Utils::addLoadingViewandTheViewToShowIn(view());
}

void InStoreProductDetailViewController::stopIndicator() {
    if (!customActivityIndicatorView) return;
    // view() could load a view merely to take an overlay off it, so null is passed when none is
    // loaded.
    Utils::removeLoadingView(customActivityIndicatorView, isViewLoaded() ? view() : nullptr);
    customActivityIndicatorView = nullptr;
}

// The navigation bar.

void InStoreProductDetailViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // Rounds to the nearest page: 0.4 of a page gives 0 and 0.5 gives 1, so the bar changes
    // halfway.
    const long page = std::lround(scrollView.contentOffset().y / kScrollPageHeight);
    // Scroll callbacks come in quick succession, so the animation starts on a change of page and
    // not with each one.
    if (page != deltaPage) setNavigationBar(page);
    deltaPage = page;
}

void InStoreProductDetailViewController::applyRedStyle(ui::NavigationBar& navigationBar) {
    navigationBar.setTintColor(ui::Color::whiteColor());
    navigationBar.setBarTintColor(carrierRed());
    navigationBar.setBackgroundColor(carrierRed());
    navigationBar.setTitleTextAttributes(InStoreStyle::whiteTitleAttributes());
    navigationBar.setTranslucent(false);
    // A page without a banner has no name to show, rather than "(null)".
    const fnd::Value name = currentSku()["itemname"];
    setTitle(name.isAbsent() || name.isNull() ? std::string() : ui::plainTextFromHTML(fnd::format("%@", name)));
    setStatusBar(dev::StatusBarStyle::LightContent);
}

void InStoreProductDetailViewController::applyLightStyle(ui::NavigationBar& navigationBar) {
    navigationBar.setTintColor(darkGrey());
    navigationBar.setBarTintColor(lightGrey());
    navigationBar.setTranslucent(false);
    navigationBar.setTitleTextAttributes(InStoreStyle::whiteTitleAttributes());
    navigationBar.setBackgroundColor(ui::Color::clearColor());
    setTitle("");
    setStatusBar(dev::StatusBarStyle::Default);
}

void InStoreProductDetailViewController::setNavigationBar(long page) {
    currentPageShowing = page;
    auto navigationBar = bar();
    const bool red = page != 0;
    // The completion runs after the animation, when the page may already be gone. The weak
    // reference lets it end without keeping the page alive.
    std::weak_ptr<InStoreProductDetailViewController> weak = selfAs<InStoreProductDetailViewController>();
    ui::View::animateWithDuration(
        kBarAnimationDuration,
        [weak, navigationBar, red] {
            auto self = weak.lock();
            if (!self || !navigationBar) return;
            if (red) self->applyRedStyle(*navigationBar);
            else self->applyLightStyle(*navigationBar);
        },
        [weak, navigationBar, red](bool) {
            auto self = weak.lock();
            if (!self) return;
            if (navigationBar) navigationBar->setShadowImage(ui::Image::named(red ? "nav_red_line_1" : "nav_gray_line_1"));
            self->customNavigationForwardButton(red);
            self->customNavigationBackButton(self->currentPageShowing);
        });
}

void InStoreProductDetailViewController::setNavigationCotllerColor() {
    auto empty = ui::Image::imageWithSize({1, 1});
    // One lambda serves two targets: the appearance proxy, which styles bars shown later, and the
    // bar already on screen, which the proxy does not restyle.
    auto style = [&](auto& target) {
        target.setTintColor(darkGrey());
        target.setBarTintColor(lightGrey());
        target.setTitleTextAttributes(InStoreStyle::whiteTitleAttributes());
        target.setShadowImage(empty);
        target.setBackgroundImage(empty, ui::BarMetrics::Default);
    };
    style(ui::NavigationBar::appearance());
    if (auto navigationBar = bar()) {
        style(*navigationBar);
        navigationBar->setTranslucent(false);
        navigationBar->setBackgroundColor(ui::Color::clearColor());
    }
}

void InStoreProductDetailViewController::customNavigationBackButton(long redBar) {
    auto close = ui::Button::buttonWithType(ui::ButtonType::System);
    close->setFrame({0, 0, kBarButtonSize, kBarButtonSize});
    close->setImage(ui::Image::named("Header-Icon-Close-Grey-24-Normal"));
    // White stands out on the red bar, grey on the light one; page 0 is the light one.
    close->setTintColor(redBar != 0 ? ui::Color::whiteColor() : ui::Color::darkGrayColor());
    close->accessibilityIdentifier = "productPageClose";
    close->addTarget(selfAs<InStoreProductDetailViewController>(), &InStoreProductDetailViewController::pop,
                     ui::ControlEvent::TouchUpInside);
    navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(close));
}

void InStoreProductDetailViewController::customNavigationForwardButton(bool redBar) {
    // One badge per bar style; the one of the other style goes.
    for (ui::BadgeViewRef* badge : {&redBarBadge, &lightBarBadge}) {
        if (*badge) (*badge)->removeFromSuperview();
        badge->reset();
    }
    const InStoreCartButton::Look look =
        redBar ? InStoreCartButton::onRedBar(InStoreCartButton::kEmptyGreyImage, carrierRed())
               : InStoreCartButton::Look{InStoreCartButton::kEmptyImage, ui::Color::darkGrayColor(),
                                         ui::Color::whiteColor(), darkGrey(), darkGrey()};
    // The old item is taken off before InStoreCartButton::show sets up the button again in the
    // look chosen above.
    navigationItem()->setRightBarButtonItem(nullptr);
    InStoreCartButton::show(*this, &InStoreProductDetailViewController::forward, cartBtn,
                            redBar ? redBarBadge : lightBarBadge, look);
    cartBtn->accessibilityIdentifier = "productPageCart";
}
