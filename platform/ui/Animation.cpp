/*
 * Makes animation records with their key path already set and works out how long one runs in all.
 */
#include "platform/ui/Animation.h"

#include <cmath>

namespace ui {

double Animation::activeDuration() const {
    double d = duration > 0 ? duration : 0.25;
    // An endless animation is answered here, whatever its duration or autoreverses.
    if (std::isinf(repeatCount)) return std::numeric_limits<double>::infinity();
    double repeats = repeatCount > 0 ? repeatCount : 1;
    // Duration 2, repeatCount 3 and autoreverses give 2 * 3 * 2 = 12 seconds; a repeatCount of 0
    // counts as one play, so the defaults give 0.25.
    return d * repeats * (autoreverses ? 2 : 1);
}

std::shared_ptr<BasicAnimation> BasicAnimation::animationWithKeyPath(const std::string& keyPath) {
    auto a = std::make_shared<BasicAnimation>();
    a->keyPath = keyPath;
    return a;
}

std::shared_ptr<SpringAnimation> SpringAnimation::animationWithKeyPath(const std::string& keyPath) {
    auto a = std::make_shared<SpringAnimation>();
    a->keyPath = keyPath;
    return a;
}

std::shared_ptr<KeyframeAnimation> KeyframeAnimation::animationWithKeyPath(const std::string& keyPath) {
    auto a = std::make_shared<KeyframeAnimation>();
    a->keyPath = keyPath;
    return a;
}

std::shared_ptr<TransitionAnimation> TransitionAnimation::animation() {
    auto a = std::make_shared<TransitionAnimation>();
    a->keyPath = "transition";
    return a;
}

}  // namespace ui
