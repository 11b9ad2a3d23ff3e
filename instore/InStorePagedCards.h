// What the paged strips of the store home share: a page control that follows its strip's scroll
// position, and the one pending picture of a strip (the background of the page configured last).
// Main thread only.
#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"

#include "platform/foundation/NotificationCenter.h"

#include <memory>
#include <string>

namespace pagedcards {

// The current page: the horizontal offset over the strip's width, to the nearest whole page.
void followScrollPosition(ui::PageControl& pageControl, const ui::ScrollView& strip);

// An image arrival ({"imageURL", "image"}) shows in `view` only when it is for `url`.
void showPendingImage(const fnd::Notification& notification, const std::string& url,
                      const std::weak_ptr<ui::ImageView>& view);

}  // namespace pagedcards
