/*
 * Turns a strip's scroll offset into a page number and filters image arrivals by URL for the one
 * view still waiting.
 */
#include "instore/InStorePagedCards.h"

#include "platform/ui/Image.h"

#include <cmath>

namespace pagedcards {

void followScrollPosition(ui::PageControl& pageControl, const ui::ScrollView& strip) {
    const double width = strip.frame().width();
    // A strip without width has no pages to divide by. At width 320, offset 159 gives page 0 and
    // 160 gives 1.
    if (width <= 0) return;
    pageControl.setCurrentPage(std::lround(strip.contentOffset().x / width));
}

void showPendingImage(const fnd::Notification& notification, const std::string& url,
                      const std::weak_ptr<ui::ImageView>& view) {
    // A failed download names no URL, so it matches no page.
    const fnd::Value arrived = notification.object["imageURL"];
    if (!arrived.isString() || arrived.str() != url) return;
    if (auto imageView = view.lock()) imageView->setImage(notification.object["image"].objectAs<ui::Image>());
}

}  // namespace pagedcards
