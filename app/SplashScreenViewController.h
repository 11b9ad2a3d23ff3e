// The splash screen that covers the web client while the account web application loads: the
// launch image, a spinning load indicator and a line of text fading through short messages.
// Main thread only; its animations run on the run loop's clock.
#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ViewController.h"
#include "platform/foundation/Value.h"

#include <memory>

class SplashScreenViewController : public ui::ViewController {
public:
    void viewDidLoad() override;
    bool shouldAutorotate() const override { return false; }
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override {
        return ui::InterfaceOrientation::Portrait;
    }

    // Starts the spinner and the message cycle unless they run.
    void animateSplashScreen();
    void stopAnimatingSplashScreen();

    std::weak_ptr<ui::ImageView> splashScreen;
    std::weak_ptr<ui::ImageView> loadIndicator;
    std::weak_ptr<ui::Label> messageLabel;
    std::weak_ptr<ui::LayoutConstraint> loadingIndicatorSpaceFromTopConstraint;
    std::weak_ptr<ui::LayoutConstraint> messageLabelSpaceFromBottomConstraint;
    fnd::Value messagesArray;
    long messageIndex = 0;
};
