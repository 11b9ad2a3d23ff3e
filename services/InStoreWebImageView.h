// An image view that takes its picture from the image download's broadcast: its owner sets
// currentImageUrl, then asks WebServiceManager::downloadImageWithURLString with the same text.
// Only a broadcast for exactly that text changes the picture; the view hears only those, through
// the image arrivals' index. Main thread only.
#pragma once

#include "platform/ui/ImageView.h"

#include "platform/foundation/NotificationCenter.h"

#include <memory>
#include <string>

class InStoreWebImageView : public ui::ImageView {
public:
    using ui::ImageView::ImageView;
    ~InStoreWebImageView() override;

    // Starts listening for downloads; the observation ends with the view.
    void awakeFromNib() override;
    void returnedNewImage(const fnd::Notification& notification);

    // The URL whose image the view waits for.
    const std::string& currentImageUrl() const { return currentImageUrl_; }
    void setCurrentImageUrl(std::string url);

private:
    std::string currentImageUrl_;
};
using InStoreWebImageViewRef = std::shared_ptr<InStoreWebImageView>;
