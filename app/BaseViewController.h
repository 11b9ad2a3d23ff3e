// The window's root controller: it hosts the web client in a container (through an embed segue)
// and is where the in-store mode lays its overlay and the app-wide alerts are presented.
// Main thread only.
#pragma once

#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <memory>

class BaseViewController : public ui::ViewController {
public:
    // Hands the embedded controller to the application delegate as its web client.
    void prepareForSegue(ui::StoryboardSegue& segue, const ui::ObjectRef& sender) override;

    bool shouldAutorotate() const override { return true; }
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;

    std::weak_ptr<ui::View> mainWebViewContainerView;
    std::weak_ptr<ui::LayoutConstraint> mainWebviewViewControllerBottomConstraint;
    std::weak_ptr<ui::LayoutConstraint> mainWebviewViewControllerTopConstraint;
};
