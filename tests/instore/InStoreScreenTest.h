// The fixture of the in-store screen tests: a window whose root is the in-store root (its main
// container holding the embedded navigation controller, and its 64-point minimised title bar),
// the bundle images the in-store bars show, and a stand-in cart screen under "InStoreCart" /
// "cart". A test pushes the screen it drives onto `nav`.
#pragma once

#include "checkout/CartList.h"
#include "instore/InStoreViewController.h"
#include "instore/InStoreVisit.h"

#include "platform/device/Screen.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"

#include "tests/support/TestEnvironment.h"

#include <memory>
#include <string>

namespace instoretest {

// Derived fixtures that override SetUp() or TearDown() must call these versions: SetUp() first, so
// that `root` and `nav` exist, and TearDown() last, as HomeTest does.
class InStoreScreenTest : public testsupport::AppTest {
protected:
    // The bar overlaps the container, which fills the whole window, so the top 64 points of a
    // pushed screen lie beneath it.
    static constexpr double kTitleBarHeight = 64;

    void SetUp() override {
        AppTest::SetUp();
        // Matches the 320 by 568 frame given to the root view below; the two must change together.
        dev::Screen::mainScreen().setSize(320, 568);
        for (const char* name : {"Navigation-Icon-Cart-Full-Grey-46-Normal", "Navigation-Icon-Cart-Empty-29-Normal",
                                 "Header-Icon-Arrow-Back-White-16-Normal", "Header-Icon-Close-Grey-24-Normal",
                                 "Loader_000.png"})
            ui::Image::registerNamed(name, ui::Size{16, 16});
        registerStandIn("InStoreCart", "cart", "cart");

        // Both controllers exist before the loader is set, because the loader reads `nav` when it
        // runs.
        root = std::make_shared<InStoreViewController>();
        nav = std::make_shared<ui::NavigationController>();
        // Fills `container`, `titleBar` and `titleLabel`, which stay null until the root loads its
        // view.
        root->setViewLoader([this](ui::ViewController& controller) {
            auto view = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 568});
            container = std::make_shared<ui::View>(view->bounds());
            titleBar = std::make_shared<ui::View>(ui::Rect{0, 0, 320, kTitleBarHeight});
            titleLabel = std::make_shared<ui::Label>(titleBar->bounds());
            titleBar->addSubview(titleLabel);
            // The container goes in first so that the title bar is drawn above it.
            view->addSubview(container);
            view->addSubview(titleBar);
            // The cast holds because this loader is given only to `root`.
            auto& inStore = static_cast<InStoreViewController&>(controller);
            inStore.mainContainerView = container;
            inStore.minimizedTitleBar = titleBar;
            inStore.minimizedTitleBarLabel = titleLabel;
            inStore.m_nav = nav;
            // Containment keeps its order: the child is added, its view is inserted, and only at
            // the end is it told that the move is done.
            inStore.addChildViewController(nav);
            nav->view()->setFrame(container->bounds());
            container->addSubview(nav->view());
            controller.setView(view);
            nav->didMoveToParentViewController(&inStore);
        });
        window = std::make_shared<ui::Window>();
        // Must follow setViewLoader(), or the root could load its view without the parts wired
        // above.
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }

    void TearDown() override {
        // Open alerts are closed without animation so that none carries over into the next test.
        for (auto& alert : ui::AlertView::visibleAlertViews()) alert->dismissWithClickedButtonIndex(0, false);
        window->setHidden(true);
        // The cart is a global, so items left in it would reach later tests.
        gCartItems = fnd::Value();
        AppTest::TearDown();
    }

    // A plain screen titled `title` in place of a scene another part of the application makes.
    static void registerStandIn(const std::string& storyboard, const std::string& identifier, std::string title) {
        // The title is captured by value because the scene is built after this function has
        // returned.
        ui::Storyboard::registerScene(storyboard, identifier,
                                      {[title](ui::NibLoader& loader) {
                                           auto screen = loader.make<ui::ViewController>();
                                           screen->setTitle(title);
                                           return screen;
                                       },
                                       nullptr,
                                       {}});
    }
    // Stored in the shared defaults, so it should be set before the screen that reads it is made,
    // as openHome() does.
    static void storeConfig(const fnd::Value& config) {
        fnd::UserDefaults::standard().setObject("inStoreConfigResponse", config);
    }
    // The price is fixed text, so items differ only by SKU and quantity.
    static CartObjectRef cartItem(const char* sku, int quantity) {
        auto item = std::make_shared<CartObject>();
        item->sku = sku;
        item->netprice = "10";
        item->selectedQuantity = quantity;
        return item;
    }

    std::shared_ptr<InStoreViewController> root;
    ui::NavigationControllerRef nav;
    ui::ViewRef container, titleBar;
    ui::LabelRef titleLabel;
    ui::WindowRef window;
    ui::TestDriver driver;
};

}  // namespace instoretest
