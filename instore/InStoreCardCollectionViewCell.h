// The collection-view cell of the card screens (reuse identifier "cell"): it hosts one card mapper
// for its card dictionary. Configuring the cell again replaces the mapper it hosts. Main thread
// only.
#pragma once

#include "instore/InStoreCardMapper.h"

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ViewController.h"

#include "platform/foundation/Value.h"

#include <memory>

class InStoreCardCollectionViewCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "cell";
    using ui::CollectionViewCell::CollectionViewCell;

    // A home card (the mapper gets parentViewController).
    void addCardBaseSubview();
    // A card of the store product page, or of the device-wall product page.
    void addCardBaseSubviewForProductDetail(const ui::ViewControllerRef& detail);
    void addCardBaseSubviewForProductDetailWall(const ui::ViewControllerRef& detail);

    fnd::Value cardJson;
    // The hosting screen.
    std::weak_ptr<ui::ViewController> parentViewController;
    // The mapper hosted now; none before the first configuration.
    InStoreCardMapperRef cardMapper;

private:
    // Replaces the hosted mapper by a new one for cardJson, sized to the cell.
    InStoreCardMapper& newMapper();
};
