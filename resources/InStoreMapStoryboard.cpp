// Storyboard "InStoreMap": the interactive map "interactive" (a web view over the whole screen)
// and the floor map "floorMap" (a zooming scroll view around the view that holds the web view,
// with the two floor buttons along the bottom). The store-map card wraps the interactive map in a
// navigation controller itself.
#include "instore/InStoreInteractiveMapViewController.h"
#include "instore/InStoreMapViewController.h"

#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ScreenMetrics.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/WebView.h"

namespace {

// Builds the views of two map screens and registers both under one storyboard name. The
// interactive screen is a single web view that fills the root. The floor map nests its web view in
// a scale view inside a scroll view, above a strip with two floor buttons that call the
// controller. The web view's size and left offset there come from three constraints the controller
// also holds, so it can refit the map by changing their constants.
constexpr const char* kStoryboard = "InStoreMap";
constexpr double kButtonsHeight = 50, kButtonWidth = 100, kButtonHeight = 36;

ui::ViewRef buildInteractive(ui::ViewController& controller, ui::NibLoader& loader) {
    auto& screen = static_cast<InStoreInteractiveMapViewController&>(controller);
    const ui::Rect bounds = ui::screenBounds();
    auto root = loader.make<ui::View>(ui::Rect{{0, 0}, bounds.size});
    root->setBackgroundColor(ui::Color::whiteColor());
    auto web = loader.make<ui::WebView>(root->bounds());
    // Resizes the web view with the root, which has no layout function of its own here.
    web->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    web->scalesPageToFit = true;
    root->addSubview(web);
    screen.webView = web;
    return root;
}

// The x is in the parent's coordinates. The button is centred vertically in the strip: (50 - 36) /
// 2 leaves 7 points above and below.
ui::ButtonRef makeFloorButton(ui::NibLoader& loader, const ui::ViewRef& parent, double x, const char* title) {
    auto button = loader.make<ui::Button>(ui::Rect{x, (kButtonsHeight - kButtonHeight) / 2, kButtonWidth, kButtonHeight});
    button->setTitle(title);
    button->setTitleColor(ui::Color::colorWithRed(0.2, 0.2, 0.2, 1));
    parent->addSubview(button);
    return button;
}

ui::ViewRef buildFloorMap(ui::ViewController& controller, ui::NibLoader& loader) {
    auto& screen = static_cast<InStoreMapViewController&>(controller);
    const ui::Rect bounds = ui::screenBounds();
    const double width = bounds.width();
    auto root = loader.make<ui::View>(ui::Rect{{0, 0}, bounds.size});
    root->setBackgroundColor(ui::Color::whiteColor());

    // The scroll view stops where the button strip begins, so the map is not covered by the
    // buttons.
    auto scroll = loader.make<ui::ScrollView>(ui::Rect{0, 0, width, bounds.height() - kButtonsHeight});
    scroll->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    scroll->setMaximumZoomScale(3);
    root->addSubview(scroll);
    // This view stands between the scroll view and the web view so that the web view can be sized
    // and shifted inside it through the constraints below.
    auto scale = loader.make<ui::View>(scroll->bounds());
    scroll->addSubview(scale);
    auto web = loader.make<ui::WebView>(scale->bounds());
    scale->addSubview(web);

    auto buttons = loader.make<ui::View>(ui::Rect{0, bounds.height() - kButtonsHeight, width, kButtonsHeight});
    // A flexible top margin with a fixed height keeps the strip at the bottom edge when the root's
    // height changes.
    buttons->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
    root->addSubview(buttons);
    // The pair sits around the middle with 16 points between them: at a width of 320 the first
    // runs from 52 to 152 and the second from 168 to 268.
    auto first = makeFloorButton(loader, buttons, width / 2 - kButtonWidth - 8, "1st Floor");
    auto second = makeFloorButton(loader, buttons, width / 2 + 8, "2nd Floor");

    // The web view starts out filling the scroll view's area, the same size it was created with.
    auto webWidth = loader.constraint(scale, web, ui::LayoutAttribute::Width, nullptr,
                                      ui::LayoutAttribute::NotAnAttribute, width, "webViewWidth");
    auto webHeight = loader.constraint(scale, web, ui::LayoutAttribute::Height, nullptr,
                                       ui::LayoutAttribute::NotAnAttribute, scroll->bounds().height(), "webViewHeight");
    auto webLeading = loader.constraint(scale, web, ui::LayoutAttribute::Leading, scale, ui::LayoutAttribute::Leading, 0,
                                        "webViewLeading");
    std::weak_ptr<ui::View> weakWeb = web;
    std::weak_ptr<ui::LayoutConstraint> wWidth = webWidth, wHeight = webHeight, wLeading = webLeading;
    // The constants are used as they are, whatever the scale view's own size, and the top stays at
    // 0. A leading of 20 and a width of 280 put the web view between 20 and 300.
    scale->setLayoutFunction([weakWeb, wWidth, wHeight, wLeading](ui::View&) {
        auto w = weakWeb.lock();
        auto cw = wWidth.lock();
        auto ch = wHeight.lock();
        auto cl = wLeading.lock();
        // The frame needs all three constants, so if any object is gone the web view keeps the
        // frame it has.
        if (w && cw && ch && cl) w->setFrame({cl->constant(), 0, cw->constant(), ch->constant()});
    });

    auto self = screen.selfAs<InStoreMapViewController>();
    first->addTarget(self, &InStoreMapViewController::button1Clicked, ui::ControlEvent::TouchUpInside);
    second->addTarget(self, &InStoreMapViewController::button2Clicked, ui::ControlEvent::TouchUpInside);
    // The controller gets the very constraints the layout function reads; replacing one of its
    // fields with a new constraint would not move the web view, while changing the constant does.
    screen.webView = web;
    screen.scrollView = scroll;
    screen.scaleView = scale;
    screen.buttonViews = buttons;
    screen.button1 = first;
    screen.button2 = second;
    screen.webViewWidth = webWidth;
    screen.webViewHeight = webHeight;
    screen.webViewLeading = webLeading;
    return root;
}

// The maker and the builder are a pair: the builder casts the controller without a check, so both
// must name the same class. The same holds for the floor map below.
const ui::StoryboardRegistrar interactiveScene(
    kStoryboard, "interactive",
    {[](ui::NibLoader& loader) { return loader.make<InStoreInteractiveMapViewController>(); }, buildInteractive, {}});

const ui::StoryboardRegistrar floorMapScene(
    kStoryboard, "floorMap",
    {[](ui::NibLoader& loader) { return loader.make<InStoreMapViewController>(); }, buildFloorMap, {}});

}  // namespace
