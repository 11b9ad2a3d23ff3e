/*
 * Shows a launch image suited to the device and runs two animations over it, an endless spinner
 * and a line of text that keeps changing. Loading the view settles the message list first, then
 * the layout, and only then starts the animations. The text runs as a chain of completions:
 * startMessageCycle fades a message in, fadeOutMessage holds it and fades it out, and
 * showNextMessage changes the text and starts over. The shared cycle_ number ties each completion
 * to the cycle that scheduled it, so stopping cuts the chain. Views are held weakly and locked at
 * each use, so a missing one skips its step.
 */
#include "app/SplashScreenViewController.h"

#include "app/Support.h"

#include "platform/device/Screen.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/foundation/UserDefaults.h"

#include <cmath>

namespace {

// Phone screens with their own launch image and spacing; any other height keeps the storyboard's.
struct PhoneLayout {
    double screenHeight;
    const char* image;
    double spinnerTop;
    double messageBottom;
};
constexpr PhoneLayout kPhoneLayouts[] = {
    {568, "Default-568h.png", 230, 110},
    {667, "Default-667h.png", 260, 130},
    {736, "Default-736h.png", 270, 140},
};
constexpr double kMessageFontSize = 19.7;

}  // namespace

// The result is never empty and holds only strings, which lets viewDidLoad read element 0 as text
// without checking it.
fnd::Value SplashScreenViewController::defaultMessages() {
    fnd::Value stored = fnd::UserDefaults::standard().arrayForKey(kMessagesKey);
    // Only texts can be shown; a list with none falls back like an empty one.
    fnd::Value messages = fnd::Value::array();
    for (std::size_t i = 0; i < stored.count(); ++i)
        if (stored[i].isString()) messages.append(stored[i]);
    if (messages.count() > 0) return messages;
    return fnd::Value::array({"View your usage", "Pay your bill", "Change your plan", "Change your features",
                              "Check for upgrades", "Manage your profile"});
}

ui::InterfaceOrientationMask SplashScreenViewController::supportedInterfaceOrientations() const {
    return Support::isOnIPad() ? ui::OrientationMask::Landscape : ui::OrientationMask::Portrait;
}

void SplashScreenViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // A non-empty list set before the view loads is kept along with its messageIndex; only the
    // fallback resets the index and writes the first text.
    if (!messagesArray.isArray() || messagesArray.count() == 0) {
        messagesArray = defaultMessages();
        messageIndex = 0;
        if (auto label = messageLabel.lock()) label->setText(messagesArray[0].str());
    }
    applyLayoutForDevice();
    animateSplashScreen();
}

void SplashScreenViewController::applyLayoutForDevice() {
    auto background = splashScreen.lock();
    if (Support::isOnIPad()) {
        if (background) background->setImage(ui::Image::named("Default-Landscape7~ipad.png"));
        return;
    }
    const double height = dev::Screen::mainScreen().bounds().height;
    const PhoneLayout* layout = nullptr;
    // Heights must match exactly: 667 picks the second row, while 812 matches none, which gives
    // Default.png and leaves the constraints and font as they were loaded.
    for (const PhoneLayout& candidate : kPhoneLayouts)
        if (candidate.screenHeight == height) layout = &candidate;
    if (background) background->setImage(ui::Image::named(layout ? layout->image : "Default.png"));
    if (layout) {
        if (auto top = loadingIndicatorSpaceFromTopConstraint.lock()) top->setConstant(layout->spinnerTop);
        if (auto bottom = messageLabelSpaceFromBottomConstraint.lock()) bottom->setConstant(layout->messageBottom);
        if (auto label = messageLabel.lock()) label->setFont(ui::Font::systemFontOfSize(kMessageFontSize));
    }
    // Applies the new constants at once, so the views are in place before the animations start.
    view()->layoutIfNeeded();
}

void SplashScreenViewController::animateSplashScreen() {
    // The key doubles as a running flag: while an animation is stored under it, another call adds
    // no second one.
    if (auto spinner = loadIndicator.lock(); spinner && !spinner->layer()->animationForKey(kRotationAnimationKey)) {
        auto rotation = ui::BasicAnimation::animationWithKeyPath("transform.rotation.z");
        // A full turn in radians ends at the angle where it began, so with linear timing the
        // repeat shows no jump.
        rotation->toValue = 2 * M_PI;
        rotation->duration = kSpinDuration;
        rotation->repeatCount = ui::Animation::kRepeatForever;
        rotation->timingFunction = ui::TimingFunction::Linear;
        spinner->layer()->addAnimation(rotation, kRotationAnimationKey);
    }
    if (auto label = messageLabel.lock(); label && !label->layer()->hasAnimations()) startMessageCycle();
}

void SplashScreenViewController::stopAnimatingSplashScreen() {
    if (auto spinner = loadIndicator.lock()) spinner->layer()->removeAnimationForKey(kRotationAnimationKey);
    if (auto label = messageLabel.lock()) {
        label->layer()->removeAllAnimations();
        label->setAlpha(0);
    }
    // A removed fade may complete before or after this line. Before it, the unfinished branch
    // hides the text; after it, the number no longer matches and the completion returns.
    // messageIndex is left alone so that a restart can go on from it.
    ++cycle_;
}

void SplashScreenViewController::startMessageCycle() {
    auto label = messageLabel.lock();
    if (!label) return;
    // Every pass takes a new number, including those begun by showNextMessage. If this one becomes
    // 5, the fade in and the fade out both capture 5, and the next message runs as 6.
    ++cycle_;
    label->setAlpha(0);
    fadeMessage(0, 1, &SplashScreenViewController::fadeOutMessage);
}

void SplashScreenViewController::fadeOutMessage() {
    fadeMessage(kHoldDuration, 0, &SplashScreenViewController::showNextMessage);
}

void SplashScreenViewController::fadeMessage(double delay, double alpha, void (SplashScreenViewController::*then)()) {
    auto label = messageLabel.lock();
    if (!label) return;
    std::weak_ptr<SplashScreenViewController> weak = weakSelf<SplashScreenViewController>();
    std::weak_ptr<ui::Label> weakLabel = label;
    // Copied when the fade is scheduled, so the completion compares the number of that moment with
    // the current one. The weak captures keep a pending fade from extending the life of the
    // controller or the label.
    const std::uint64_t cycle = cycle_;
    ui::View::animateWithDuration(
        kFadeDuration, delay, ui::AnimationOption::CurveLinear,
        [weakLabel, alpha] {
            if (auto l = weakLabel.lock()) l->setAlpha(alpha);
        },
        [weak, weakLabel, cycle, then](bool finished) {
            auto self = weak.lock();
            if (!self || self->cycle_ != cycle) return;
            if (!finished) {
                // Removed: the cycle ends with the line hidden.
                if (auto l = weakLabel.lock()) l->setAlpha(0);
                return;
            }
            ((*self).*then)();
        });
}

void SplashScreenViewController::showNextMessage() {
    const long count = static_cast<long>(messagesArray.count());
    auto label = messageLabel.lock();
    if (count == 0 || !label) return;
    // The count is read anew on each pass and checked for zero above, as the remainder needs a
    // divisor. With six messages, index 5 goes to (5 + 1) % 6 = 0; a single message repeats
    // itself.
    messageIndex = (messageIndex + 1) % count;
    label->setText(messagesArray[static_cast<std::size_t>(messageIndex)].str());
    startMessageCycle();
}
