// The splash screen that covers the web client while the account web application loads: the
// launch image, a spinning load indicator and a line of text that fades through short messages
// (each one 1 second in, 1.5 seconds held, 1 second out), round and round until stopped.
//
// Main thread only; its animations run on the run loop's clock.
#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ViewController.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>

class SplashScreenViewController : public ui::ViewController {
public:
    static constexpr const char* kMessagesKey = "SplashMessages";
    static constexpr const char* kRotationAnimationKey = "rotationAnimation";
    static constexpr double kFadeDuration = 1.0;
    static constexpr double kHoldDuration = 1.5;
    static constexpr double kSpinDuration = 1.5;

    // The messages stored by the web application, else the built-in six.
    static fnd::Value defaultMessages();

    void viewDidLoad() override;
    bool shouldAutorotate() const override { return false; }
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override {
        return ui::InterfaceOrientation::Portrait;
    }

    // Starts the spinner and the message cycle unless they run.
    void animateSplashScreen();
    // Stops both; a later animateSplashScreen goes on with the message that was showing.
    void stopAnimatingSplashScreen();

    std::weak_ptr<ui::ImageView> splashScreen;
    std::weak_ptr<ui::ImageView> loadIndicator;
    std::weak_ptr<ui::Label> messageLabel;
    std::weak_ptr<ui::LayoutConstraint> loadingIndicatorSpaceFromTopConstraint;
    std::weak_ptr<ui::LayoutConstraint> messageLabelSpaceFromBottomConstraint;
    fnd::Value messagesArray;
    long messageIndex = 0;

private:
    // The background image, spacing and font for the device's screen.
    void applyLayoutForDevice();
    void startMessageCycle();
    void fadeOutMessage();
    void showNextMessage();
    // Fades the message line to `alpha` after `delay`; `then` runs when that finished and the
    // cycle it belongs to still runs.
    void fadeMessage(double delay, double alpha, void (SplashScreenViewController::*then)());

    // Each cycle started gets a new number; completions of an ended cycle see another and stop,
    // so a restart never runs two cycles at once.
    std::uint64_t cycle_ = 0;
};
