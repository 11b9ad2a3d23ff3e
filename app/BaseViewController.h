// The window's root controller: it hosts the web client in a container (through an embed segue)
// and is where the in-store mode lays its overlay and the app-wide alerts are presented. Making
// it also sets the orientation rules of every navigation controller (portrait, no rotation).
//
// Main thread only.
#pragma once

#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <memory>

class BaseViewController : public ui::ViewController {
public:
    BaseViewController();

    void viewDidLoad() override;
    // Hands the embedded controller to the application delegate as its web client.
    void prepareForSegue(ui::StoryboardSegue& segue, const ui::ObjectRef& sender) override;

    bool shouldAutorotate() const override { return true; }
    // Tablet: both landscape orientations; phone: portrait while it hosts a child, else all four.
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool automaticallyForwardAppearanceAndRotationMethodsToChildViewControllers() const override { return true; }

    std::weak_ptr<ui::View> mainWebViewContainerView;
    // The in-store mode sets its constant while its overlay is shown.
    std::weak_ptr<ui::LayoutConstraint> mainWebviewViewControllerBottomConstraint;
    std::weak_ptr<ui::LayoutConstraint> mainWebviewViewControllerTopConstraint;
};
