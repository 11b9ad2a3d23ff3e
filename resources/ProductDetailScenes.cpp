// Storyboards "InStoreGetProductDetails" (scene "inStoreProductDetail") and
// "InStoreGetProductDetailsWall" (scene "inStoreProductDetailWall"): the product pages. The rows
// of cards fill a collection view as tall as its content, inside a scroll view that the page
// hears as it scrolls; the add-to-cart and go-to-cart buttons sit in a bar at the bottom.
#include "catalogue/InStoreProductDetailViewController.h"
#include "catalogue/InStoreProductDetailViewControllerWall.h"
#include "instore/InStoreCardCollectionViewCell.h"

#include "platform/device/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Storyboard.h"

namespace {

// Taken off the scroll view's height and given to the buttons, in the first frames and again in
// the root's layout function, so the two areas meet without overlap.
constexpr double kButtonBarHeight = 50;

// Leaves the frame unset; the root's layout function gives each button its place in the bar.
ui::ButtonRef barButton(ui::NibLoader& loader, const std::string& title, ui::ColorRef background) {
    auto button = loader.make<ui::Button>();
    button->setTitle(title);
    button->setTitleColor(ui::Color::whiteColor());
    button->setBackgroundColor(std::move(background));
    button->titleLabel()->setFont(ui::Font::fontWithName("OrvaneSorel-Bold", 15));
    return button;
}

ui::ViewRef buildProductPage(ui::ViewController& controller, ui::NibLoader& loader) {
    // Both scenes use this builder, so the wall page is asked for as the store page's type as
    // well. If the result is empty, the views are still built but stay unwired.
    auto page = controller.selfAs<InStoreProductDetailViewController>();
    dev::Rect screen = dev::Screen::mainScreen().bounds();
    auto root = loader.make<ui::View>(ui::Rect{0, 0, screen.width, screen.height});
    root->setBackgroundColor(ui::Color::colorWithRed(0.918, 0.933, 0.937, 1));

    auto scroll = loader.make<ui::ScrollView>(ui::Rect{0, 0, screen.width, screen.height - kButtonBarHeight});
    root->addSubview(scroll);
    auto layout = ui::CollectionViewFlowLayout::layout();
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    auto collection = loader.make<ui::CollectionView>(scroll->bounds(), layout);
    collection->setBackgroundColor(ui::Color::clearColor());
    // The outer scroll view does the scrolling. If the list scrolled too, the two would compete
    // for the same drag.
    collection->setScrollEnabled(false);
    collection->registerClass<InStoreCardCollectionViewCell>(InStoreCardCollectionViewCell::kReuseIdentifier);
    scroll->addSubview(collection);
    // Starts at the height of the visible area. The page receives this constraint below and can
    // set its constant to the height of the content.
    auto height = loader.constraint(scroll, collection, ui::LayoutAttribute::Height, nullptr,
                                    ui::LayoutAttribute::NotAnAttribute, scroll->bounds().height(),
                                    "mainCollectionHeight");

    auto add = barButton(loader, "Add to Cart", InStoreProductDetailViewController::carrierRed());
    auto edit = barButton(loader, "Go to Cart", InStoreProductDetailViewController::darkGrey());
    root->addSubview(add);
    root->addSubview(edit);

    // The collection area is as tall as its content; the scroll view scrolls over it.
    std::weak_ptr<ui::CollectionView> weakCollection = collection;
    // The layout functions are stored in views of this same tree, so they hold the others weakly.
    // A scroll view that captured a strong reference to itself would never be freed; this one is
    // reached through the function's argument.
    std::weak_ptr<ui::LayoutConstraint> weakHeight = height;
    scroll->setLayoutFunction([weakCollection, weakHeight](ui::View& v) {
        auto list = weakCollection.lock();
        auto constraint = weakHeight.lock();
        // Without the list or its constraint there is no height to apply, so the last frame and
        // content size stay.
        if (!list || !constraint) return;
        auto& scrollView = static_cast<ui::ScrollView&>(v);
        // The constant is read on each pass, so a new height takes effect at the next layout. With
        // 1800 in a view 518 high, the list is 1800 tall and the scroll view can move by 1282.
        list->setFrame({0, 0, v.bounds().width(), constraint->constant()});
        scrollView.setContentSize({v.bounds().width(), constraint->constant()});
    });
    std::weak_ptr<ui::ScrollView> weakScroll = scroll;
    std::weak_ptr<ui::Button> weakAdd = add, weakEdit = edit;
    // For a root of 320 by 568, the scroll view gets 518 points of height and the buttons sit at y
    // 518, each 160 wide.
    root->setLayoutFunction([weakScroll, weakAdd, weakEdit](ui::View& v) {
        const double w = v.bounds().width(), h = v.bounds().height();
        if (auto s = weakScroll.lock()) s->setFrame({0, 0, w, h - kButtonBarHeight});
        if (auto a = weakAdd.lock()) a->setFrame({0, h - kButtonBarHeight, w / 2, kButtonBarHeight});
        if (auto e = weakEdit.lock()) e->setFrame({w / 2, h - kButtonBarHeight, w / 2, kButtonBarHeight});
    });

    if (page) {
        collection->setDataSource(page);
        collection->setDelegate(page);
        // The page is the delegate of the scroll view as well as of the list, since the list
        // itself does not scroll.
        scroll->setDelegate(page);
        add->addTarget(page, &InStoreProductDetailViewController::addtoCart, ui::ControlEvent::TouchUpInside);
        edit->addTarget(page, &InStoreProductDetailViewController::editToCart, ui::ControlEvent::TouchUpInside);
        page->mainCollectionView = collection;
        page->mainCollectionHeight = height;
        page->addToCartButton = add;
        page->editToCartButton = edit;
    }
    return root;
}

// Shares its builder with the wall scene below; a change in buildProductPage shows in both.
const ui::StoryboardRegistrar storePage(
    "InStoreGetProductDetails", "inStoreProductDetail",
    {[](ui::NibLoader& loader) { return loader.make<InStoreProductDetailViewController>(); }, buildProductPage, {}});

// Differs from the store scene only in its names and in the controller that the factory makes.
const ui::StoryboardRegistrar wallPage(
    "InStoreGetProductDetailsWall", "inStoreProductDetailWall",
    {[](ui::NibLoader& loader) { return loader.make<InStoreProductDetailViewControllerWall>(); }, buildProductPage, {}});

}  // namespace
