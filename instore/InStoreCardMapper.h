// The card mapper: a view that turns one card dictionary into its card view, by one of three
// tables (home cards by "cardname"; product-page cards by "templateid" and "cardname"; the
// device-wall variant of the product table). Card views come fresh from the nib or storyboard
// that the table names; an unknown card becomes an empty 320 x 1 placeholder.
//
// Set cardInfoJson (and parentViewController for home cards), then map once. The card view is
// also the mapper's subview and lives as long as the mapper. Main thread only.
#pragma once

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include "platform/foundation/Value.h"

#include <memory>
#include <string>

// The banner-card dictionary of the product on screen (a mutable dictionary). Every mapping of a
// product banner card replaces it; the product pages reset it. Main thread only.
extern fnd::Value gProductBannerCard;

class InStoreCardMapper : public ui::View {
public:
    using ui::View::View;

    // A home card, by "cardname".
    void setCard();
    // A card of the store product page `detail`, by "templateid" and "cardname".
    void setCardForProductDetail(const ui::ViewControllerRef& detail);
    // A card of the device-wall product page `detail`: the product table with the device-wall banner.
    void setCardForProductDetailWall(const ui::ViewControllerRef& detail);

    fnd::Value cardInfoJson;
    // The "cardname" of cardInfoJson, set by every mapping.
    std::string cardname;
    // The card view of the mapping, or none when it made none.
    ui::ViewRef cardContentView;
    // The screen that shows the card (handed to cards that present screens of their own).
    std::weak_ptr<ui::ViewController> parentViewController;

private:
    void mapProductCard(const ui::ViewControllerRef& detail, const char* bannerStoryboard);
};
using InStoreCardMapperRef = std::shared_ptr<InStoreCardMapper>;
