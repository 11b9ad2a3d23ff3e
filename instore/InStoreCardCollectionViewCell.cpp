/*
 * Each configuration call drops the hosted mapper, builds a new one from cardJson at the cell's
 * current bounds, runs one mapping on it and then adds it to the content view.
 */
#include "instore/InStoreCardCollectionViewCell.h"

InStoreCardMapper& InStoreCardCollectionViewCell::newMapper() {
    if (cardMapper) cardMapper->removeFromSuperview();
    cardMapper = std::make_shared<InStoreCardMapper>();
    cardMapper->cardInfoJson = cardJson;
    cardMapper->setFrame({0, 0, bounds().width(), bounds().height()});
    return *cardMapper;
}

void InStoreCardCollectionViewCell::addCardBaseSubview() {
    InStoreCardMapper& mapper = newMapper();
    // Set before setCard, which locks this reference while its ParentController step runs.
    mapper.parentViewController = parentViewController;
    mapper.setCard();
    contentView()->addSubview(cardMapper);
}

void InStoreCardCollectionViewCell::addCardBaseSubviewForProductDetail(const ui::ViewControllerRef& detail) {
    newMapper().setCardForProductDetail(detail);
    contentView()->addSubview(cardMapper);
}

void InStoreCardCollectionViewCell::addCardBaseSubviewForProductDetailWall(const ui::ViewControllerRef& detail) {
    newMapper().setCardForProductDetailWall(detail);
    contentView()->addSubview(cardMapper);
}
