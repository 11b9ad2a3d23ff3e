// Storyboard "InStoreCart", scene "cart": a navigation controller around the cart screen
// ("cartProducts"). The item list fills the screen above a bottom strip holding the scan button
// and the bar with the total and the checkout button; the empty view stands in for the list of an
// empty cart; the quantity picker sits at the bottom of a dimmed layer over everything.
#include "checkout/InStoreCarttProductViewController.h"
#include "instore/InStoreStyle.h"
#include "resources/CheckoutScenes.h"

#include "platform/ui/Color.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

namespace {

using namespace checkoutscenes;

constexpr const char* kStoryboard = "InStoreCart";
constexpr const char* kCartScene = "cartProducts";
// The picker panel's height is the sum of the last two, 44 + 216 = 260.
constexpr double kStripHeight = 60, kScanWidth = 90, kToolbarHeight = 44, kPickerHeight = 216;

// Builds the cart's view tree, then a layout function that places the parts for the current
// bounds, and last the connections to the controller. The order of the addSubview calls is also
// the stacking order that the screen relies on.
ui::ViewRef buildCart(ui::ViewController& controller, ui::NibLoader& loader) {
    auto cart = controller.selfAs<InStoreCarttProductViewController>();
    auto root = makeRoot(loader);
    const double w = root->bounds().width();

    auto list = makeItemList(loader, {0, 0, w, root->bounds().height() - kStripHeight});
    // An unchecked cast: makeItemList has to give the list a flow layout, or using this pointer is
    // undefined behaviour.
    auto layout = std::static_pointer_cast<ui::CollectionViewFlowLayout>(list->collectionViewLayout());
    layout->setSectionInset({kMargin, 0, kMargin, 0});
    root->addSubview(list);

    // Shares the list's frame and is added after it, so while it is visible it covers the list
    // entirely. It is not hidden here; the controller gets it as an outlet.
    auto empty = loader.make<ui::View>(list->frame());
    empty->setBackgroundColor(ui::Color::whiteColor());
    empty->addSubview(makeLabel(loader, {kMargin, 120, w - 2 * kMargin, 24}, "Your cart is empty", 16, true));
    root->addSubview(empty);

    // The zero origin is a placeholder, as it is for the bar and the panel below; the layout
    // function moves them to the bottom of the screen.
    auto scan = makeButton(loader, {0, 0, kScanWidth, kStripHeight}, "Scan");
    scan->setBackgroundColor(InStoreStyle::darkGrey());
    root->addSubview(scan);
    auto bar = loader.make<ui::View>(ui::Rect{0, 0, w - kScanWidth, kStripHeight});
    bar->setBackgroundColor(ui::Color::whiteColor());
    bar->addSubview(makeLabel(loader, {kMargin, 8, 80, 20}, "Total", 12));
    auto total = makeLabel(loader, {kMargin, 28, 100, 24}, "", 16, true);
    bar->addSubview(total);
    auto checkout = makeButton(loader, {bar->bounds().width() - 110, 8, 100, kButtonHeight}, "Checkout");
    checkout->setTitleColor(InStoreStyle::lightGrey(), ui::ControlStateBits::Disabled);
    bar->addSubview(checkout);
    root->addSubview(bar);

    // The dimmed layer with its background button and the picker panel.
    auto dimmed = loader.make<ui::View>(root->bounds());
    dimmed->setBackgroundColor(ui::Color::colorWithRed(0, 0, 0, 0.4));
    // Starts hidden, so the picker stays out of sight and the layer does not intercept touches
    // meant for the cart.
    dimmed->setHidden(true);
    // Added to the layer before the panel and therefore beneath it: a tap beside the panel reaches
    // this button, while a tap on the panel does not.
    auto backgroundTap = loader.make<ui::Button>(dimmed->bounds());
    dimmed->addSubview(backgroundTap);
    auto panel = loader.make<ui::View>(ui::Rect{0, 0, w, kToolbarHeight + kPickerHeight});
    panel->setBackgroundColor(ui::Color::whiteColor());
    auto done = loader.make<ui::Button>(ui::Rect{w - 80, 0, 80, kToolbarHeight});
    done->setTitle("Done");
    done->setTitleColor(InStoreStyle::red());
    panel->addSubview(done);
    auto picker = loader.make<ui::PickerView>(ui::Rect{0, kToolbarHeight, w, kPickerHeight});
    panel->addSubview(picker);
    dimmed->addSubview(panel);
    // Has to be the root's last subview so that it dims and blocks the list, the scan button and
    // the bar alike.
    root->addSubview(dimmed);

    // The root owns both its layout function and these views. Weak copies keep the function from
    // prolonging the life of a view that has been removed, and each one is checked on its own, so
    // the others are still placed.
    std::weak_ptr<ui::View> weakList = list, weakEmpty = empty, weakScan = scan, weakBar = bar, weakDimmed = dimmed,
                            weakTap = backgroundTap, weakPanel = panel, weakCheckout = checkout;
    root->setLayoutFunction([=](ui::View& v) {
        const double width = v.bounds().width(), height = v.bounds().height();
        // The clamp avoids a negative height when the root is shorter than the strip: a height of
        // 40 would give -20 and is set to 0.
        const ui::Rect content{0, 0, width, std::max(0.0, height - kStripHeight)};
        if (auto l = weakList.lock()) l->setFrame(content);
        if (auto e = weakEmpty.lock()) e->setFrame(content);
        if (auto s = weakScan.lock()) s->setFrame({0, height - kStripHeight, kScanWidth, kStripHeight});
        if (auto b = weakBar.lock()) b->setFrame({kScanWidth, height - kStripHeight, width - kScanWidth, kStripHeight});
        // This frame is in the bar's coordinates, so the bar's width, not the screen's, is the
        // base. On a 320-point screen the bar is 230 wide and the button starts at 120, ending 10
        // points before the bar's right edge.
        if (auto c = weakCheckout.lock()) c->setFrame({width - kScanWidth - 110, 8, 100, kButtonHeight});
        if (auto d = weakDimmed.lock()) d->setFrame(v.bounds());
        if (auto t = weakTap.lock()) t->setFrame({0, 0, width, height});
        // Anchors the panel to the bottom: at a height of 568 its top is 568 - 44 - 216 = 308.
        if (auto p = weakPanel.lock())
            p->setFrame({0, height - kToolbarHeight - kPickerHeight, width, kToolbarHeight + kPickerHeight});
    });

    // With a controller of another type the view is still returned, but without data sources,
    // actions or outlets.
    if (cart) {
        list->setDataSource(cart);
        list->setDelegate(cart);
        picker->setDataSource(cart);
        picker->setDelegate(cart);
        scan->addTarget(cart, &InStoreCarttProductViewController::scanAndPay, ui::ControlEvent::TouchUpInside);
        checkout->addTarget(cart, &InStoreCarttProductViewController::checkOut, ui::ControlEvent::TouchUpInside);
        done->addTarget(cart, &InStoreCarttProductViewController::pickerDoneClicked, ui::ControlEvent::TouchUpInside);
        backgroundTap->addTarget(cart, &InStoreCarttProductViewController::pickerBackroundTapButton,
                                 ui::ControlEvent::TouchUpInside);
        cart->productTableView = list;
        cart->quantityPicketView = picker;
        cart->pickerBackroundView = dimmed;
        cart->pickerDoneButton = done;
        cart->pickerBackroundTapButtonOutlet = backgroundTap;
        cart->cartBackgrounEmptyView = empty;
        cart->bottomCheckoutView = bar;
        cart->totalPriceLabel = total;
        cart->checkOutButton = checkout;
    }
    return root;
}

const ui::StoryboardRegistrar cartScene(
    kStoryboard, kCartScene,
    {[](ui::NibLoader& loader) { return loader.make<InStoreCarttProductViewController>(); }, buildCart, {}});

// The scene that callers open. It wraps the cart screen in a navigation controller and needs no
// view builder of its own.
const ui::StoryboardRegistrar navigationScene(
    kStoryboard, "cart",
    {[](ui::NibLoader& loader) -> ui::ViewControllerRef {
         auto cart = loader.instantiate(kCartScene);
         // If the cart screen can't be instantiated, the null is passed on instead of a navigation
         // controller with no root.
         return cart ? std::make_shared<ui::NavigationController>(cart) : nullptr;
     },
     nullptr,
     {}});

}  // namespace
