#include "services/InStoreWebImageView.h"

#include "services/WebServiceManager.h"

#include "platform/ui/Image.h"

void InStoreWebImageView::awakeFromNib() {
    ui::ImageView::awakeFromNib();
    std::weak_ptr<InStoreWebImageView> weak = weakSelf<InStoreWebImageView>();
    fnd::NotificationCenter::defaultCenter().addObserver(
        selfAs<InStoreWebImageView>(), WebServiceManager::kImageDownloadSuccess, fnd::Value(),
        [weak](const fnd::Notification& n) {
            if (auto self = weak.lock()) self->returnedNewImage(n);
        });
}

void InStoreWebImageView::returnedNewImage(const fnd::Notification& notification) {
    // A failed download carries no URL, so it matches no view.
    fnd::Value url = notification.object["imageURL"];
    if (!url.isString() || url.str() != currentImageUrl) return;
    setImage(notification.object["image"].objectAs<ui::Image>());
}
