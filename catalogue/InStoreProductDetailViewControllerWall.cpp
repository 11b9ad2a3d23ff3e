/*
 * Adapts the product page to the device wall by overriding the base page's hooks. Cards are mapped
 * and added through wall-specific calls that receive this page, and the light bar style is
 * replaced outright, not extended. The page registers itself in gProductDetailControllerWall when
 * it becomes current, and closing clears that entry before dismissing this page alone.
 */
#include "catalogue/InStoreProductDetailViewControllerWall.h"

#include "instore/InStoreStyle.h"

#include "platform/ui/Font.h"

#include "platform/device/Application.h"

void InStoreProductDetailViewControllerWall::becomeCurrentPage() {
    gProductDetailControllerWall = selfAs<InStoreProductDetailViewControllerWall>();
}

void InStoreProductDetailViewControllerWall::viewWillAppear(bool animated) {
    // The page's own steps come before the base's appearance handling here.
    pageWillAppear();
    InStoreRotationController::viewWillAppear(animated);
}

void InStoreProductDetailViewControllerWall::mapCard(InStoreCardMapper& mapper) {
    mapper.setCardForProductDetailWall(selfAs<InStoreProductDetailViewControllerWall>());
}

void InStoreProductDetailViewControllerWall::addCard(InStoreCardCollectionViewCell& cell) {
    cell.addCardBaseSubviewForProductDetailWall(selfAs<InStoreProductDetailViewControllerWall>());
}

void InStoreProductDetailViewControllerWall::setNavigationCotllerColor() {
    InStoreProductDetailViewController::setNavigationCotllerColor();
    // Runs after the base's styling so that this background is the one that stays; without a bar
    // there is nothing to colour.
    if (auto navigationBar = bar()) navigationBar->setBackgroundColor(lightGrey());
}

void InStoreProductDetailViewControllerWall::applyLightStyle(ui::NavigationBar& navigationBar) {
    navigationBar.setTintColor(ui::Color::darkGrayColor());
    navigationBar.setBarTintColor(lightGrey());
    navigationBar.setBackgroundColor(lightGrey());
    navigationBar.setTranslucent(false);
    navigationBar.setTitleTextAttributes(InStoreStyle::whiteTitleAttributes());
    setTitle("");
    dev::Application::sharedApplication().setStatusBarStyle(dev::StatusBarStyle::Default);
}

void InStoreProductDetailViewControllerWall::pop() {
    // Keeps the page alive to the end of the method, even if the dismissal drops the last other
    // reference.
    auto self = selfAs<InStoreProductDetailViewControllerWall>();
    resetOnClose();
    // Cleared only when it still points here, so closing this page cannot unregister another one
    // that has since become current.
    if (gProductDetailControllerWall.lock().get() == this) gProductDetailControllerWall.reset();
    // Only this page closes: the user is back on the device wall.
    dismissViewControllerAnimated(true);
    dev::Application::sharedApplication().setStatusBarStyle(dev::StatusBarStyle::LightContent);
}
