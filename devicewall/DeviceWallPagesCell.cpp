/*
 * Fills the device tiles of one tab page and turns what happens in the grid into requests and
 * screens. Paging is driven by the grid's own demand for cells: building the tile at the last
 * index asks the list for more and raises the loading bar, and a later tile or a failure
 * notification lowers it again. The list owns the paging flags and the saved offsets, while the
 * compare tray, reached through the root, decides which tiles show as added. List and root are
 * locked anew at each use, and a step that needs a missing one is skipped.
 */
#include "devicewall/DeviceWallPagesCell.h"

#include "devicewall/DeviceWallDeviceCell.h"
#include "devicewall/DeviceWallDevicesViewController.h"
#include "devicewall/DeviceWallFilterViewController.h"
#include "devicewall/DeviceWallSplitViewController.h"
#include "instore/InStoreStyle.h"
#include "services/DeviceWallDeviceObject.h"
#include "services/Utils.h"
#include "services/WebServiceManager.h"

#include "platform/ui/Color.h"
#include "platform/ui/HTMLText.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Text.h"

namespace {

// The tile's size and the constraints inside it are multiplied by this one factor, so they keep
// their proportions: at 1.5 a tile of 290 by 120 becomes 435 by 180.
float screenScale() { return Utils::uiScreenPercentage(320); }

void setConstant(const std::weak_ptr<ui::LayoutConstraint>& weak, double value) {
    if (auto c = weak.lock()) c->setConstant(value);
}

template <class FontView>
void setFontSize(const std::shared_ptr<FontView>& view, double designSize) {
    // The size comes from the fixed design size, not from the font's present size, so a reused
    // tile does not grow each time it is filled.
    if (view && view->font()) view->setFont(view->font()->fontWithSize(designSize * screenScale()));
}

void outline(ui::Layer& layer) {
    const ui::ColorRef grey = ui::Color::colorWithRed(0.714, 0.714, 0.714, 1);
    layer.setBorderColor(grey);
    layer.setBorderWidth(0.5);
    layer.setShadowColor(grey);
    layer.setShadowOffset({1, 1});
    layer.setShadowOpacity(0.1f);
}

// The paging flags are kept as texts. Only the exact text "true" counts; an absent entry reads as
// false.
bool isTrue(const fnd::Value& flag) { return flag.isString() && flag.str() == "true"; }

// The price rows: as many of the device's price entries as the tile has rows for.
void fillPrices(DeviceWallDeviceCell& tile, const fnd::Value& prices) {
    // Tiles are reused, so all rows are hidden first. Otherwise a device with one price would
    // still show the second row of the device the tile held before.
    for (const auto& labels : {tile.priceLabels, tile.contractLabels})
        for (const auto& weak : labels)
            if (auto label = weak.lock()) label->setHidden(true);
    const std::vector<fnd::Value> entries = prices.elements();
    // The shortest of the three lists sets the limit: with three entries and two rows of labels,
    // two rows are filled and the third entry is left out.
    for (std::size_t k = 0; k < entries.size() && k < tile.priceLabels.size() && k < tile.contractLabels.size(); ++k) {
        auto price = tile.priceLabels[k].lock();
        auto contract = tile.contractLabels[k].lock();
        if (!price || !contract) continue;
        // The price passes through text first, so a number and a numeric text are handled alike;
        // 49.9 shows as "$49.90".
        price->setText(fnd::format("$%.2f", fnd::text::doubleValue(fnd::format("%@", entries[k]["price"]))));
        contract->setText(entries[k]["label"].stringValue());
        price->setHidden(false);
        contract->setHidden(false);
    }
}

}  // namespace

void DeviceWallPagesCell::drawRect(const ui::Rect& rect) {
    ui::CollectionViewCell::drawRect(rect);
    // A cell can be drawn many times. The kept token limits it to one registration, as a second
    // would run getDwFail twice for one failure. The block holds the cell weakly, so the
    // registration does not keep it alive.
    if (failureObserver_) return;
    std::weak_ptr<DeviceWallPagesCell> weak = weakSelf<DeviceWallPagesCell>();
    failureObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
        DeviceWallDevicesViewController::kFailure, [weak](const fnd::Notification& n) {
            if (auto self = weak.lock()) self->getDwFail(n);
        });
}

long DeviceWallPagesCell::collectionViewNumberOfItemsInSection(ui::CollectionView&, long) {
    return static_cast<long>(deviceObjectArray.count());
}

ui::Size DeviceWallPagesCell::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                         const ui::IndexPath&) {
    return {290 * screenScale(), 120 * screenScale()};
}

ui::CollectionViewCellRef DeviceWallPagesCell::collectionViewCellForItemAtIndexPath(ui::CollectionView& grid,
                                                                                   const ui::IndexPath& indexPath) {
    auto cell = grid.dequeueReusableCellWithReuseIdentifier("cell", indexPath);
    auto tile = std::dynamic_pointer_cast<DeviceWallDeviceCell>(cell);
    auto device = deviceObjectArray[indexPath.item()].objectAs<DeviceWallDeviceObject>();
    // The grid needs a cell for every index path, so the dequeued one is returned even when there
    // is no tile or device record to fill it with.
    if (!tile || !device) return cell;
    const float s = screenScale();
    // This has to come before the paging check further down: if this tile is also the last one,
    // that check raises the bar again for the page it asks for.
    if (grid.alpha() == 1) animateLoadingView(false);

    setConstant(tile->plusButtonHeight, 20 * s);
    setConstant(tile->plusButtonWidth, 20 * s);
    setConstant(tile->ratingHeight, 15 * s);
    setConstant(tile->ratingWidth, 90 * s);
    // Applies the button and rating sizes before updateStarRating runs; the pass at the end takes
    // in the constraints set after this point.
    tile->layoutIfNeeded();

    fillPrices(*tile, device->devicePrices);
    if (auto name = tile->deviceName.lock()) name->setText(ui::plainTextFromHTML(device->deviceName.stringValue()));
    if (auto picture = tile->image.lock()) {
        // Without this a reused tile would show the previous device's picture until the new one is
        // there. The address is stored on the picture first because the download call reads it
        // back from there.
        picture->setImage(nullptr);
        picture->setCurrentImageUrl(device->imageUrl.stringValue());
        WebServiceManager::sharedWebServiceManager().downloadImageWithURLString(picture->currentImageUrl());
    }
    tile->productId = device->deviceProductId.stringValue();
    if (auto stars = tile->starRating.lock()) stars->updateStarRating(device->deviceRating.floatValue());

    auto root = deviceWallSplitViewController.lock();
    // Tray entries and grid devices are different record types, so they are matched by the text of
    // their product ids. With no root the tile gets the plus image.
    bool inCompare = false;
    if (root)
        for (const auto& entry : root->returnArrayOfCompareDevices())
            if (entry && entry->productId.stringValue() == tile->productId) inCompare = true;
    if (auto plus = tile->plusButton.lock()) plus->setImage(ui::Image::named(inCompare ? kRemoveImage : kPlusImage));
    tile->setDeviceHasBeenAddedToCompare(inCompare);
    tile->setDeviceWallSplitViewController(root);

    setFontSize(tile->deviceName.lock(), 12);
    for (const auto& weak : tile->priceLabels) setFontSize(weak.lock(), 12);
    for (const auto& weak : tile->contractLabels) setFontSize(weak.lock(), 8);
    setConstant(tile->imageWidth, 70 * s);
    setConstant(tile->imageHeight, 100 * s);
    setConstant(tile->deviceNameTopSpacing, 12 * s);
    setConstant(tile->ratingTopSpacing, 10 * s);
    setConstant(tile->pricingTopSpacing, 10 * s);

    auto list = deviceWallDevicesViewController.lock();
    // With 20 devices the last tile is item 19, since 19 + 1 equals 20.
    const bool last = indexPath.item() + 1 == static_cast<long>(deviceObjectArray.count());
    // The last tile can be built again while a request is still running, for example after
    // scrolling away and back. The second flag prevents a duplicate request then, and the first
    // ends the asking once the tab has all its results.
    if (last && list && !isTrue(list->pageHasAllResults[pageTitle]) &&
        !isTrue(list->paginationIsHappeningForPage[pageTitle])) {
        list->makePaginationServerCall(searchTerm, pageTitle);
        killScroll(grid);
        animateLoadingView(true);
    }
    // The offset is noted whenever a tile is filled, not on each scroll step, so it is as recent
    // as the last tile built.
    if (list) list->pageOffsets.set(pageIndex, ui::valueWithPoint({0, grid.contentOffset().y}));

    outline(*tile->layer());
    tile->layoutIfNeeded();
    return cell;
}

void DeviceWallPagesCell::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
    auto device = deviceObjectArray[indexPath.item()].objectAs<DeviceWallDeviceObject>();
    makeServerCallToGetPoductDetailsWall(device ? device->deviceProductId.stringValue() : "", ProductLookup::kProductIdType);
}

void DeviceWallPagesCell::showFilterState(bool filtersActive) {
    auto button = filterBtn.lock();
    if (!button) return;
    outline(*button->layer());
    button->setBackgroundColor(filtersActive ? InStoreStyle::red() : ui::Color::whiteColor());
    button->setTitleColor(filtersActive ? ui::Color::whiteColor() : ui::Color::blackColor());
    button->setTitle(filtersActive ? "Clear Filters" : "Filter");
    // The longer title needs the wider button. Unlike the tile's constraints, these widths are not
    // scaled.
    setConstant(filterBtnWidth, filtersActive ? 95 : 75);
}

void DeviceWallPagesCell::presentFilterView() {
    auto root = deviceWallSplitViewController.lock();
    auto list = deviceWallDevicesViewController.lock();
    auto board = root ? root->storyboard() : nullptr;
    auto filters = board ? std::dynamic_pointer_cast<DeviceWallFilterViewController>(
                               board->instantiateViewControllerWithIdentifier("filters"))
                         : nullptr;
    // The list is both the presenter and the object the filter screen reports to, so nothing opens
    // without it. Leaving here also means the hit is counted only for a screen that was presented.
    if (!filters || !list) return;
    filters->setDeviceWallDevicesViewController(list);
    list->presentViewController(std::make_shared<ui::NavigationController>(filters), true);
    WebServiceManager::sharedWebServiceManager().doCountHit("DWFilters");
}

void DeviceWallPagesCell::animateLoadingView(bool show) {
    auto bar = loadingView.lock();
    auto constraint = loadingViewBottomConstraint.lock();
    if (!bar || !constraint) return;
    // For a bar 40 high, 0 brings it into view and -40 moves it out by exactly its own height.
    const double value = show ? 0 : -bar->bounds().height();
    std::weak_ptr<DeviceWallPagesCell> weak = weakSelf<DeviceWallPagesCell>();
    // The layout call inside the block is what makes the bar slide; with the constant alone
    // changed, the move would wait for the next layout pass and jump.
    ui::View::animateWithDuration(kLoadingDuration, [weak, constraint, value] {
        constraint->setConstant(value);
        if (auto self = weak.lock()) self->layoutIfNeeded();
    });
}

void DeviceWallPagesCell::killScroll(ui::ScrollView& scrollView) {
    // Setting the offset it already has, without animation, ends the momentum of a flick and
    // leaves the content in place.
    scrollView.setContentOffset(scrollView.contentOffset(), false);
}

// Built on first use and kept for later taps. The cell owns the lookup, so the hooks hold the cell
// weakly to avoid a cycle, and they fetch the list at each call, so they follow a change of list.
ProductLookupRef DeviceWallPagesCell::lookup() {
    if (lookup_) return lookup_;
    std::weak_ptr<DeviceWallPagesCell> weak = weakSelf<DeviceWallPagesCell>();
    auto list = [weak]() -> std::shared_ptr<DeviceWallDevicesViewController> {
        auto self = weak.lock();
        return self ? self->deviceWallDevicesViewController.lock() : nullptr;
    };
    ProductLookup::Hooks hooks;
    hooks.busyHost = [list]() -> ui::ViewRef {
        auto l = list();
        return l ? l->view() : nullptr;
    };
    hooks.presenter = [list]() -> ui::ViewControllerRef { return list(); };
    lookup_ = ProductLookup::make(ProductLookupIssuer::DeviceWall, std::move(hooks));
    return lookup_;
}

void DeviceWallPagesCell::makeServerCallToGetPoductDetailsWall(const std::string& code, int producutType) {
    lookup()->makeServerCallToGetPoductDetails(code, producutType);
}

// A failed request brings no new tile that would lower the bar, so it is lowered here.
void DeviceWallPagesCell::getDwFail(const fnd::Notification&) { animateLoadingView(false); }
