// The thumbnails of the item lists (cart, order review, receipt). One download runs per item that
// has no icon yet; it is forgotten when it ends, so a failed one is tried again at the next layout
// or scroll. A picture goes into its item's icon and into whatever row shows that item when it
// arrives, wherever the item has moved meanwhile (or nowhere, once it left the list).
//
// Main thread only: IconDownloader completes there.
#pragma once

#include "checkout/CartObject.h"
#include "services/IconDownloader.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"

#include "platform/foundation/Value.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>

class CartItemImageDownloads : public fnd::Object {
public:
    // `items` answers the list the rows show now (it may be replaced or shrink between calls).
    CartItemImageDownloads(std::weak_ptr<ui::CollectionView> list, std::function<fnd::Value()> items);

    // Starts the download of the item's first picture, unless it has none or one is running for
    // it. The position is where the item showed when it was asked for; the picture looks its row
    // up again when it comes.
    void startIconDownload(const CartObjectRef& item, const ui::IndexPath& forIndexPath);
    // Starts a download for each visible row whose item has no icon.
    void loadImagesForOnscreenRows();
    // Cancels and forgets every running download (a memory warning).
    void cancelAll();
    std::size_t runningCount() const { return downloads_.size(); }

private:
    void finished(const std::weak_ptr<CartObject>& item);

    std::weak_ptr<ui::CollectionView> list_;
    std::function<fnd::Value()> items_;
    std::map<std::weak_ptr<CartObject>, IconDownloaderRef, std::owner_less<std::weak_ptr<CartObject>>> downloads_;
};
using CartItemImageDownloadsRef = std::shared_ptr<CartItemImageDownloads>;

// The scroll callbacks of the item lists: after each movement, the start and end of a drag and
// the end of a deceleration, the rows in view fetch their missing pictures.
class CartItemListScrolling : public virtual ui::ScrollViewDelegate {
public:
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

    CartItemImageDownloadsRef imageDownloadsInProgress;
};
