// Layer animations. Nothing is drawn: an animation is a record on its layer that ends on the run
// loop's clock. Adding one to a layer copies it; when its time is up it is taken off the layer
// (unless removedOnCompletion is off) and didStop runs with finished = true. Removing it earlier
// runs didStop with finished = false on a later turn. An infinite repeat never ends by itself.
#pragma once

#include "platform/ui/Object.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace ui {

enum class TimingFunction { Default, Linear, EaseIn, EaseOut, EaseInEaseOut };

class Animation;
using AnimationRef = std::shared_ptr<Animation>;

class Animation : public Object {
public:
    static constexpr float kRepeatForever = std::numeric_limits<float>::infinity();

    std::string keyPath;
    double duration = 0;           // 0 means the default, 0.25 seconds
    double beginTime = 0;          // clock time to start at (fnd::Clock::now() + delay); 0: at once
    float repeatCount = 0;         // kRepeatForever for an endless animation
    bool autoreverses = false;
    bool removedOnCompletion = true;
    TimingFunction timingFunction = TimingFunction::Default;
    // The delegate's animationDidStart / animationDidStop(finished).
    std::function<void(Animation&)> didStart;
    std::function<void(Animation&, bool finished)> didStop;

    virtual AnimationRef clone() const = 0;
    // Seconds from the start to the end of all repeats; infinity for an endless one.
    double activeDuration() const;
};

class BasicAnimation : public Animation {
public:
    static std::shared_ptr<BasicAnimation> animationWithKeyPath(const std::string& keyPath);
    AnimationRef clone() const override { return std::make_shared<BasicAnimation>(*this); }
    fnd::Value fromValue, toValue, byValue;
};
using BasicAnimationRef = std::shared_ptr<BasicAnimation>;

// A basic animation that settles like a spring (view animations with damping use it).
class SpringAnimation : public BasicAnimation {
public:
    static std::shared_ptr<SpringAnimation> animationWithKeyPath(const std::string& keyPath);
    AnimationRef clone() const override { return std::make_shared<SpringAnimation>(*this); }
    double damping = 1;            // damping ratio, 0..1
    double initialVelocity = 0;
};

class KeyframeAnimation : public Animation {
public:
    static std::shared_ptr<KeyframeAnimation> animationWithKeyPath(const std::string& keyPath);
    AnimationRef clone() const override { return std::make_shared<KeyframeAnimation>(*this); }
    std::vector<fnd::Value> values;
    std::vector<double> keyTimes;
};

// A transition of a layer's whole content ("fade", "push", "moveIn", "reveal").
class TransitionAnimation : public Animation {
public:
    static std::shared_ptr<TransitionAnimation> animation();
    AnimationRef clone() const override { return std::make_shared<TransitionAnimation>(*this); }
    std::string type = "fade";
    std::string subtype;
};

}  // namespace ui
