#include "app/SplashScreenViewController.h"

#include "app/Support.h"

#include "platform/ui/Animation.h"
#include "platform/foundation/UserDefaults.h"

#include <cmath>

namespace {

constexpr const char* kRotationAnimationKey = "rotationAnimation";

fnd::Value splashMessages() {
    fnd::Value stored = fnd::UserDefaults::standard().arrayForKey("SplashMessages");
    if (stored.isArray() && stored.count() > 0) return stored;
    return fnd::Value::array({"View your usage", "Pay your bill", "Change your plan", "Change your features",
                              "Check for upgrades", "Manage your profile"});
}

}  // namespace

ui::InterfaceOrientationMask SplashScreenViewController::supportedInterfaceOrientations() const {
    return Support::isOnIPad() ? ui::OrientationMask::Landscape : ui::OrientationMask::Portrait;
}

void SplashScreenViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    if (!messagesArray.isArray()) {
        messagesArray = splashMessages();
        messageIndex = 0;
        if (auto label = messageLabel.lock()) label->setText(messagesArray[0].stringValue());
    }
    animateSplashScreen();
}

void SplashScreenViewController::animateSplashScreen() {
    auto spinner = loadIndicator.lock();
    if (spinner && !spinner->layer()->animationForKey(kRotationAnimationKey)) {
        auto rotation = ui::BasicAnimation::animationWithKeyPath("transform.rotation.z");
        rotation->toValue = 2 * M_PI;
        rotation->duration = 1.5;
        rotation->repeatCount = ui::Animation::kRepeatForever;
        rotation->timingFunction = ui::TimingFunction::Linear;
        spinner->layer()->addAnimation(rotation, kRotationAnimationKey);
    }
}

void SplashScreenViewController::stopAnimatingSplashScreen() {
    if (auto spinner = loadIndicator.lock()) spinner->layer()->removeAnimationForKey(kRotationAnimationKey);
    if (auto label = messageLabel.lock()) label->layer()->removeAllAnimations();
}
