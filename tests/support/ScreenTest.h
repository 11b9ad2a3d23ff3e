// The fixture of in-store screen tests: a 320 x 568 screen, a key window whose plain root
// controller presents the screens under test, and the loopback in-store backend as the server
// root. TearDown closes the alerts and what the root presents, lets the closing finish and
// empties the cart, so every screen is freed before the home goes.
#pragma once

#include "checkout/CartList.h"
#include "services/InStoreGlobals.h"

#include "platform/device/Screen.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include "tests/support/InStoreBackend.h"
#include "tests/support/TestEnvironment.h"

#include <memory>

namespace testsupport {

class ScreenTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        dev::Screen::mainScreen().setSize(320, 568);
        kInStoreServerRoot.set(backend.baseUrl());
    }

    // Puts the plain root controller in a key window; a fixture calls it last in its SetUp.
    void showRoot() {
        root = std::make_shared<ui::ViewController>();
        window = std::make_shared<ui::Window>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }

    void TearDown() override {
        for (auto& alert : ui::AlertView::visibleAlertViews()) alert->dismissWithClickedButtonIndex(0, false);
        root->dismissViewControllerAnimated(false);
        runUntil([] { return true; });
        window->setHidden(true);
        gCartItems = fnd::Value();
        AppTest::TearDown();
    }

    InStoreBackend backend;
    ui::ViewControllerRef root;
    ui::WindowRef window;
};

}  // namespace testsupport
