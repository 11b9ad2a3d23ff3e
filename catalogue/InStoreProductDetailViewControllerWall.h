// InStoreProductDetailViewControllerWall: the product page shown from the store's device wall. It
// is the store product page with the device-wall cards (its banner shows plan prices), a light
// grey bar background at the top, and a close button that closes only this page, back to the
// device wall.
//
// Made from storyboard "InStoreGetProductDetailsWall", identifier "inStoreProductDetailWall"; the
// device wall sets m_json to a mutable copy of the reply. Main thread only.
#pragma once

#include "catalogue/InStoreProductDetailViewController.h"

#include <memory>

class InStoreProductDetailViewControllerWall : public InStoreProductDetailViewController {
public:
    void viewWillAppear(bool animated) override;
    void pop() override;
    void setNavigationCotllerColor() override;

protected:
    void mapCard(InStoreCardMapper& mapper) override;
    void addCard(InStoreCardCollectionViewCell& cell) override;
    void applyLightStyle(ui::NavigationBar& bar) override;
    void becomeCurrentPage() override;
};
using InStoreProductDetailViewControllerWallRef = std::shared_ptr<InStoreProductDetailViewControllerWall>;
