/*
 * Fetches missing thumbnails for the items in a list and hands each picture to its item and to the
 * cell showing it. Scroll callbacks ask for the visible rows, each request is checked against the
 * table of running downloads, and the completion removes its entry before it delivers the picture.
 * Repeated calls are therefore cheap and do not start a second download while one is still
 * connected.
 */
#include "checkout/CartItemImageDownloads.h"

#include "checkout/CartProductCollectionCell.h"

#include <utility>

CartItemImageDownloads::CartItemImageDownloads(std::weak_ptr<ui::CollectionView> list, std::function<fnd::Value()> items)
    : list_(std::move(list)), items_(std::move(items)) {}

void CartItemImageDownloads::startIconDownload(const CartObjectRef& item, const ui::IndexPath& /*forIndexPath*/) {
    if (!item || item->icon) return;
    const fnd::Value url = item->itemurls.firstObject();
    if (!url.isString() || url.str().empty()) return;
    // A weak key does not keep a removed item alive, and ordering by owner keeps the key findable
    // in the map even after the item is gone.
    std::weak_ptr<CartObject> key = item;
    auto running = downloads_.find(key);
    // A download that ended without its completion (a failed connection) no longer counts.
    if (running != downloads_.end() && running->second->imageConnection) return;

    auto downloader = std::make_shared<IconDownloader>();
    downloader->imageURLString = url.str();
    // The table owns the downloader and the downloader owns its handler, so strong captures here
    // would form a cycle that keeps them alive.
    std::weak_ptr<CartItemImageDownloads> weakSelf =
        std::static_pointer_cast<CartItemImageDownloads>(shared_from_this());
    std::weak_ptr<IconDownloader> weakDownloader = downloader;
    downloader->completionHandler = [weakSelf, weakDownloader, key] {
        auto self = weakSelf.lock();
        auto downloader = weakDownloader.lock();
        auto item = key.lock();
        // Runs before the checks below, so the entry goes even when no image came or the item no
        // longer exists. The local reference keeps the downloader alive for reading its image.
        if (self) self->finished(key);
        if (!self || !downloader || !item || !downloader->image) return;
        item->icon = downloader->image;
        auto list = self->list_.lock();
        // Looked up only now, because rows may have moved since the request. The icon is already
        // stored, so an item without a visible cell shows it when its row is next filled.
        const long row = self->items_ ? self->items_().indexOfObject(fnd::Value(item)) : -1;
        if (!list || row < 0) return;
        auto cell = std::dynamic_pointer_cast<CartProductCollectionCell>(
            list->cellForItemAtIndexPath(ui::IndexPath::indexPathForItem(row, 0)));
        if (cell)
            if (auto thumbnail = cell->thumbnailImageView.lock()) thumbnail->setImage(item->icon);
    };
    // Stored before the start, so that the completion finds its entry to erase however early it
    // runs. This also replaces an entry left by a failed connection.
    downloads_[key] = downloader;
    downloader->startDownload();
}

void CartItemImageDownloads::finished(const std::weak_ptr<CartObject>& item) {
    // Kept alive by the caller's own reference while its completion runs.
    downloads_.erase(item);
}

void CartItemImageDownloads::loadImagesForOnscreenRows() {
    auto list = list_.lock();
    if (!list || !items_) return;
    const fnd::Value items = items_();
    if (items.count() == 0) return;
    for (const ui::IndexPath& path : list->indexPathsForVisibleItems()) {
        auto item = items[path.item()].objectAs<CartObject>();
        if (item && !item->icon) startIconDownload(item, path);
    }
}

void CartItemImageDownloads::cancelAll() {
    for (auto& [item, downloader] : downloads_) downloader->cancelDownload();
    downloads_.clear();
}

void CartItemListScrolling::scrollViewDidScroll(ui::ScrollView&) {
    if (imageDownloadsInProgress) imageDownloadsInProgress->loadImagesForOnscreenRows();
}

void CartItemListScrolling::scrollViewWillBeginDragging(ui::ScrollView&) {
    if (imageDownloadsInProgress) imageDownloadsInProgress->loadImagesForOnscreenRows();
}

void CartItemListScrolling::scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) {
    // When the list goes on decelerating, the end of that movement makes the call instead.
    if (!willDecelerate && imageDownloadsInProgress) imageDownloadsInProgress->loadImagesForOnscreenRows();
}

void CartItemListScrolling::scrollViewDidEndDecelerating(ui::ScrollView&) {
    if (imageDownloadsInProgress) imageDownloadsInProgress->loadImagesForOnscreenRows();
}
