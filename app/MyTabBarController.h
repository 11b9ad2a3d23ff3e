// Orientation rules of navigation controllers: every navigation controller stays in portrait and
// does not rotate, except MyTabBarController, the landscape navigation controller the storyboards
// use, which rotates to either landscape orientation.
//
// Main thread only.
#pragma once

#include "platform/ui/NavigationController.h"

class MyTabBarController : public ui::NavigationController {
public:
    using ui::NavigationController::NavigationController;

    bool shouldAutorotate() const override { return true; }
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override {
        return ui::OrientationMask::Landscape;
    }
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override {
        (void)orientation;
        return true;
    }
};

// Portrait without rotation for every other navigation controller; the window's root controller
// sets it when it is made, before any screen of the application exists.
void installNavigationControllerOrientationRules();
