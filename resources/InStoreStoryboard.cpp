// Storyboard "InStore": the in-store root (the initial scene, also under "instore") with its main
// container, tab bar, minimised title bar and zone label; the navigation controller its embed
// segue puts in the container; the QA screen that enters a fixed store. The tab roots (the store
// home "InStoreHome" among them) are scenes of their own issues' builders. Also the tab images.
#include "instore/InStoreOnEntryNoBeaconViewController.h"
#include "instore/InStoreViewController.h"

#include "platform/device/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBar.h"

namespace {

// The in-store root view is built here and four scenes are registered. The view has three layers:
// the main container with the navigation container and tab bar, the red title bar above it, and
// the zone label in front. Autoresizing masks carry the main container and its two parts through a
// change of size, while a layout function places the zone label from a constraint's constant. When
// the controller's fields are filled, the loader embeds the navigation scene in its container by
// identifier.
constexpr double kTitleBarHeight = InStoreViewController::kMinimizedHeight;
constexpr double kZoneLabelWidth = 40, kZoneLabelHeight = 20;

// The device and view layers have separate rectangle types, so the fields are copied one by one.
// The bounds are read anew on each call, so a view gets the screen size at the time it is built.
ui::Rect screenBounds() {
    dev::Rect b = dev::Screen::mainScreen().bounds();
    return {b.x, b.y, b.width, b.height};
}

ui::ViewRef buildRootView(ui::ViewController& controller, ui::NibLoader& loader) {
    // Both root scenes use this builder, and rootScene pairs it with a function that makes an
    // InStoreViewController, which is what makes this unchecked cast valid.
    auto& root = static_cast<InStoreViewController&>(controller);
    auto view = loader.make<ui::View>(screenBounds());
    const double width = view->bounds().width(), height = view->bounds().height();

    auto main = loader.make<ui::View>(view->bounds());
    main->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    view->addSubview(main);
    auto navContainer = loader.make<ui::View>(ui::Rect{0, 0, width, height - ui::TabBar::kHeight});
    navContainer->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    main->addSubview(navContainer);
    auto tabBar = loader.make<ui::TabBar>(ui::Rect{0, height - ui::TabBar::kHeight, width, ui::TabBar::kHeight});
    // The bar keeps its height and stays at the bottom while the navigation container takes up the
    // change: if the view grows by 100 points, the container grows by 100 and the bar moves down
    // by 100.
    tabBar->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
    main->addSubview(tabBar);

    auto titleBar = loader.make<ui::View>(ui::Rect{0, 0, width, kTitleBarHeight});
    titleBar->setBackgroundColor(ui::Color::colorWithRed(0.929, 0.110, 0.141, 1));
    view->addSubview(titleBar);
    auto titleLabel = loader.make<ui::Label>(ui::Rect{10, 0, width - 20, kTitleBarHeight});
    titleLabel->setTextColor(ui::Color::whiteColor());
    titleLabel->setFont(ui::Font::fontWithName("OrvaneSorelMediumItalic-Regular", 16));
    titleBar->addSubview(titleLabel);
    // Added after the label and as large as the bar, so a tap on the text also lands on the
    // button. It uses the bar's bounds, not its frame, because a subview's frame is in its
    // parent's coordinates.
    auto titleButton = loader.make<ui::Button>(titleBar->bounds());
    titleButton->accessibilityIdentifier = "minimizedTitleBar";
    titleBar->addSubview(titleButton);
    titleButton->addTarget(root.selfAs<InStoreViewController>(), &InStoreViewController::hitMinimizedTitleBar,
                           ui::ControlEvent::TouchUpInside);

    auto zoneLabel = loader.make<ui::Label>(ui::Rect{width - kZoneLabelWidth, 0, kZoneLabelWidth, kZoneLabelHeight});
    zoneLabel->setFont(ui::Font::systemFontOfSize(9));
    view->addSubview(zoneLabel);
    // Puts the zone label under the navigation bar, whatever height the bar has.
    auto spacing = loader.constraint(view, zoneLabel, ui::LayoutAttribute::Top, view, ui::LayoutAttribute::Top, 0,
                                     "topMenuTopSpacing");
    std::weak_ptr<ui::Label> weakZone = zoneLabel;
    std::weak_ptr<ui::LayoutConstraint> weakSpacing = spacing;
    // The label stays against the right edge and takes its top from the constant: in a view 375
    // wide, a constant of 64 puts it at x 335, y 64. Weak pointers keep the function from owning
    // the label or the constraint.
    view->setLayoutFunction([weakZone, weakSpacing](ui::View& v) {
        auto label = weakZone.lock();
        auto top = weakSpacing.lock();
        if (!label || !top) return;
        label->setFrame({v.bounds().width() - kZoneLabelWidth, top->constant(), kZoneLabelWidth, kZoneLabelHeight});
    });

    root.mainContainerView = main;
    root.tabBar = tabBar;
    root.minimizedTitleBar = titleBar;
    root.minimizedTitleBarLabel = titleLabel;
    root.btypeLabel = zoneLabel;
    root.topMenuTopSpacing = spacing;
    // Comes after the fields are set, so whatever the embedding sets off in the root controller
    // finds them filled. The identifier must match the one navigationScene registers.
    loader.embed(navContainer, "InStoreNavigation", "embedNavigation");
    return view;
}

// Returns a new description on each call, so the two registrations below lead to the same kind of
// screen, and each run of the maker gives a separate controller.
ui::StoryboardScene rootScene() {
    return {[](ui::NibLoader& loader) { return loader.make<InStoreViewController>(); }, buildRootView, {}};
}

// The trailing true marks the storyboard's initial scene; the registration under "instore" leaves
// it out and is reached by that identifier.
const ui::StoryboardRegistrar initialScene("InStore", "InStoreViewController", rootScene(), true);
const ui::StoryboardRegistrar pushedScene("InStore", "instore", rootScene());
const ui::StoryboardRegistrar navigationScene(
    "InStore", "InStoreNavigation", {[](ui::NibLoader& loader) { return loader.make<ui::NavigationController>(); }, nullptr, {}});
const ui::StoryboardRegistrar noBeaconScene(
    "InStore", "InStoreOnEntryNoBeacon",
    {[](ui::NibLoader& loader) { return loader.make<InStoreOnEntryNoBeaconViewController>(); }, nullptr, {}});

}  // namespace
