/*
 * Keeps the view's entry in the arrivals index in step with its own URL, and shows an arriving
 * image only if it is for that URL.
 */
#include "services/InStoreWebImageView.h"

#include "services/ImageArrivalIndex.h"

#include "platform/ui/Image.h"

InStoreWebImageView::~InStoreWebImageView() { ImageArrivalIndex::shared().remove(this); }

void InStoreWebImageView::awakeFromNib() {
    ui::ImageView::awakeFromNib();
    ImageArrivalIndex& index = ImageArrivalIndex::shared();
    index.addReceiver(selfAs<InStoreWebImageView>());
    // A URL set before the view was added was ignored by the index, so it is handed over again
    // here.
    index.setURL(this, currentImageUrl_);
}

void InStoreWebImageView::setCurrentImageUrl(std::string url) {
    currentImageUrl_ = std::move(url);
    ImageArrivalIndex::shared().setURL(this, currentImageUrl_);
}

void InStoreWebImageView::returnedNewImage(const fnd::Notification& notification) {
    // A failed download carries no URL, so it matches no view.
    fnd::Value url = notification.object["imageURL"];
    if (!url.isString() || url.str() != currentImageUrl_) return;
    setImage(notification.object["image"].objectAs<ui::Image>());
}
