// Storyboard "Main": the window's root controller with the container that embeds the web client,
// and the web client with its web view container and home toolbar. The splash and QA scenes of
// the same storyboard are built in their own files.
#include "app/BaseViewController.h"
#include "app/MainWebviewViewController.h"

#include "platform/device/Application.h"
#include "platform/device/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"

namespace {

// The views of the root controller and of the web client are built here, and both scenes are
// registered in "Main". The root view holds one container, into which the loader embeds the web
// client's scene by identifier, so the first scene depends on the second being registered. In both
// views the constraints' constants are the state shared with the controllers: the layout functions
// work out the frames from them, and a frame set directly would be overwritten at the next pass.
constexpr double kStatusBarHeight = 20;
constexpr double kToolbarHeight = 44;

ui::Rect screenBounds() {
    dev::Rect b = dev::Screen::mainScreen().bounds();
    return {b.x, b.y, b.width, b.height};
}

ui::ViewRef buildRootView(ui::ViewController& controller, ui::NibLoader& loader) {
    auto& base = static_cast<BaseViewController&>(controller);
    auto root = loader.make<ui::View>(screenBounds());
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    // Starts as large as the root, without the 20 points for the status bar; the first layout pass
    // brings it to the place the constraints give.
    auto container = loader.make<ui::View>(root->bounds());
    root->addSubview(container);
    auto top = loader.constraint(root, container, ui::LayoutAttribute::Top, root, ui::LayoutAttribute::Top,
                                 kStatusBarHeight, "mainWebviewViewControllerTopConstraint");
    // The root is the first item and the container the second, so a positive constant means the
    // container ends that far above the root's bottom edge. Swapping the items would turn the sign
    // round.
    auto bottom = loader.constraint(root, root, ui::LayoutAttribute::Bottom, container, ui::LayoutAttribute::Bottom, 0,
                                    "mainWebviewViewControllerBottomConstraint");
    std::weak_ptr<ui::View> weakContainer = container;
    std::weak_ptr<ui::LayoutConstraint> weakTop = top, weakBottom = bottom;
    // The root stores this function, so it captures weak pointers and receives the root as its
    // argument, which avoids a cycle of ownership. If any part is gone, the container keeps its
    // last frame.
    root->setLayoutFunction([weakContainer, weakTop, weakBottom](ui::View& view) {
        auto container = weakContainer.lock();
        auto top = weakTop.lock();
        auto bottom = weakBottom.lock();
        if (!container || !top || !bottom) return;
        ui::Rect b = view.bounds();
        // In a root 568 high with the top at 20 and the bottom at 0, the container is 548 high; a
        // bottom constant of 100 makes it 448 and leaves its top where it was.
        container->setFrame({0, top->constant(), b.width(), b.height() - top->constant() - bottom->constant()});
    });
    base.mainWebViewContainerView = container;
    base.mainWebviewViewControllerTopConstraint = top;
    base.mainWebviewViewControllerBottomConstraint = bottom;
    // Called once the base controller's fields are set, so anything the embedding triggers there
    // can use the container and constraints.
    loader.embed(container, "MainWebviewViewController", "embedWebClient");
    return root;
}

ui::ViewRef buildWebClientView(ui::ViewController& controller, ui::NibLoader& loader) {
    auto& client = static_cast<MainWebviewViewController&>(controller);
    auto root = loader.make<ui::View>(screenBounds());
    auto container = loader.make<ui::View>(root->bounds());
    root->addSubview(container);
    auto toolbar = loader.make<ui::View>(ui::Rect{0, root->bounds().height() - kToolbarHeight, root->bounds().width(),
                                                  kToolbarHeight});
    // The toolbar starts hidden, which goes with the bottom constant of 0 below: the web container
    // then takes the full height, including the strip the toolbar lies over.
    toolbar->setHidden(true);
    root->addSubview(toolbar);
    auto home = loader.make<ui::Button>(ui::Rect{0, 0, 80, kToolbarHeight});
    home->setTitle("Home");
    toolbar->addSubview(home);
    auto bottom = loader.constraint(root, root, ui::LayoutAttribute::Bottom, container, ui::LayoutAttribute::Bottom, 0,
                                    "bottomConstraint");
    std::weak_ptr<ui::View> weakContainer = container, weakToolbar = toolbar;
    std::weak_ptr<ui::LayoutConstraint> weakBottom = bottom;
    root->setLayoutFunction([weakContainer, weakToolbar, weakBottom](ui::View& view) {
        auto container = weakContainer.lock();
        auto toolbar = weakToolbar.lock();
        auto bottom = weakBottom.lock();
        if (!container || !toolbar || !bottom) return;
        ui::Rect b = view.bounds();
        // The toolbar's visibility plays no part here, so whoever shows it must also set the
        // constant to make room: at a height of 568, a constant of 44 ends the container at 524,
        // just where the toolbar begins.
        container->setFrame({0, 0, b.width(), b.height() - bottom->constant()});
        // Placed even while hidden, so it is already in the right spot when it is shown.
        toolbar->setFrame({0, b.height() - kToolbarHeight, b.width(), kToolbarHeight});
    });
    client.viewForWebview = container;
    client.homeButtonToolBar = toolbar;
    client.bottomConstraint = bottom;
    home->addTarget(client.selfAs<MainWebviewViewController>(), &MainWebviewViewController::homeButtonPressed,
                    ui::ControlEvent::TouchUpInside);
    return root;
}

ui::StoryboardRegistrar rootScene("Main", "BaseViewController",
                                  {[](ui::NibLoader& loader) { return loader.make<BaseViewController>(); },
                                   buildRootView,
                                   {}},
                                  true);

// The identifier must stay the same as the one buildRootView passes to embed. Unlike the scene
// above, this one is not marked as initial.
ui::StoryboardRegistrar webClientScene("Main", "MainWebviewViewController",
                                       {[](ui::NibLoader& loader) { return loader.make<MainWebviewViewController>(); },
                                        buildWebClientView,
                                        {}});

}  // namespace
