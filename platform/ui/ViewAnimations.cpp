// View animations: the block runs at once with every animatable change recorded as an animation
// on the changed view's layer; the completion runs when the last of them has stopped.
#include "platform/ui/View.h"

#include "platform/foundation/RunLoop.h"

#include <cmath>

namespace ui {

namespace {

// Runs animation blocks and reports when everything they started has stopped. A block runs with
// its settings on a stack; noteAnimated, called for a changed key, turns the innermost settings
// into a layer animation and counts it in the block's shared group. Each stop lowers the count,
// and the one that brings it to zero calls the completion, with true only if all of them finished.
// Transitions skip the stack and count a single animation by hand.
struct Group {
    int pending = 0;
    bool finished = true;
    CompletionBlock completion;
};

// Emptied before the call, so a second call for the same group does nothing.
void complete(const std::shared_ptr<Group>& group) {
    auto cb = std::move(group->completion);
    group->completion = nullptr;
    if (cb) cb(group->finished);
}

// The animation a view animation puts on a layer, tied to its group.
class ViewPropertyAnimation : public SpringAnimation {
public:
    // Copies the full type, so noteAnimated's cast still recognises a clone and finds its group.
    AnimationRef clone() const override { return std::make_shared<ViewPropertyAnimation>(*this); }
    std::shared_ptr<Group> group;
    bool spring = false;
};

struct Context {
    double duration, delay;
    AnimationOptions options;
    bool spring;
    double damping, velocity;
    std::shared_ptr<Group> group;
};

// Holds pointers to locals of run, each popped before its Context goes out of scope; nested blocks
// use the last.
std::vector<Context*>& contexts() {
    static std::vector<Context*> stack;
    return stack;
}

bool gAnimationsEnabled = true;
// A depth rather than a flag, so leaving an inner performWithoutAnimation does not switch
// recording back on for the outer one.
int gWithoutAnimation = 0;

TimingFunction curveOf(AnimationOptions options) {
    // The curve sits in bits 16 to 19: 0x20000 gives 2, EaseOut; 0 gives EaseInEaseOut.
    switch ((options >> 16) & 0xF) {
        case 1: return TimingFunction::EaseIn;
        case 2: return TimingFunction::EaseOut;
        case 3: return TimingFunction::Linear;
        default: return TimingFunction::EaseInEaseOut;
    }
}

void run(double duration, double delay, AnimationOptions options, bool spring, double damping, double velocity,
         const AnimationBlock& animations, CompletionBlock completion) {
    auto group = std::make_shared<Group>();
    group->completion = std::move(completion);
    if (duration > 0 && gAnimationsEnabled) {
        Context ctx{duration, delay > 0 ? delay : 0, options, spring, damping, velocity, group};
        contexts().push_back(&ctx);
        if (animations) animations();
        contexts().pop_back();
    } else if (animations) {
        animations();
    }
    if (group->pending == 0) {
        // Nothing to animate: the completion comes on a later turn, after any delay.
        fnd::RunLoop::main().postAfter(delay > 0 && duration > 0 ? delay : 0, [group] { complete(group); });
    }
}

}  // namespace

void View::noteAnimated(const char* key) {
    if (contexts().empty() || gWithoutAnimation > 0) return;
    Context& ctx = *contexts().back();
    // A key changed twice in one block keeps its first animation and is counted once.
    if (auto existing = std::dynamic_pointer_cast<ViewPropertyAnimation>(layer_->animationForKey(key)))
        if (existing->group == ctx.group) return;
    auto anim = std::make_shared<ViewPropertyAnimation>();
    anim->keyPath = key;
    anim->duration = ctx.duration;
    // With a delay of 0.5 at clock time 10 the start is 10.5; 0 means no set start.
    anim->beginTime = ctx.delay > 0 ? fnd::Clock::now() + ctx.delay : 0;
    anim->timingFunction = curveOf(ctx.options);
    if (ctx.options & AnimationOption::Repeat) anim->repeatCount = Animation::kRepeatForever;
    anim->autoreverses = (ctx.options & AnimationOption::Autoreverse) != 0;
    anim->spring = ctx.spring;
    anim->damping = ctx.damping;
    anim->initialVelocity = ctx.velocity;
    anim->group = ctx.group;
    // The animation's group field is the owner; the callback only borrows it.
    std::weak_ptr<Group> weakGroup = ctx.group;
    anim->didStop = [weakGroup](Animation&, bool finished) {
        auto group = weakGroup.lock();
        if (!group) return;
        group->finished = group->finished && finished;
        if (--group->pending == 0) complete(group);
    };
    // Counted before the add, so the count already includes this animation if a stop is reported
    // during it.
    ++ctx.group->pending;
    layer_->addAnimation(anim, key);
}

void View::animateWithDuration(double duration, const AnimationBlock& animations) {
    run(duration, 0, 0, false, 1, 0, animations, nullptr);
}

void View::animateWithDuration(double duration, const AnimationBlock& animations, CompletionBlock completion) {
    run(duration, 0, 0, false, 1, 0, animations, std::move(completion));
}

void View::animateWithDuration(double duration, double delay, AnimationOptions options,
                               const AnimationBlock& animations, CompletionBlock completion) {
    run(duration, delay, options, false, 1, 0, animations, std::move(completion));
}

void View::animateWithDuration(double duration, double delay, double springDamping, double initialVelocity,
                               AnimationOptions options, const AnimationBlock& animations,
                               CompletionBlock completion) {
    run(duration, delay, options, true, springDamping, initialVelocity, animations, std::move(completion));
}

void View::transitionWithView(const ViewRef& view, double duration, AnimationOptions options,
                              const AnimationBlock& animations, CompletionBlock completion) {
    // Written as a negation so that a NaN duration also takes this path, which applies the changes
    // at once and completes on a later turn.
    if (!view || !(duration > 0) || !gAnimationsEnabled) {
        run(0, 0, options, false, 1, 0, animations, std::move(completion));
        return;
    }
    auto group = std::make_shared<Group>();
    group->completion = std::move(completion);
    group->pending = 1;
    auto anim = TransitionAnimation::animation();
    anim->duration = duration;
    anim->timingFunction = curveOf(options);
    // Holds the group strongly, since no field of this animation does.
    anim->didStop = [group](Animation&, bool finished) {
        group->finished = finished;
        if (--group->pending == 0) complete(group);
    };
    // The transition stands for the whole change, so the block's own changes must not be recorded,
    // even inside an outer animation block.
    performWithoutAnimation(animations);
    view->layer()->addAnimation(anim, "transition");
}

void View::performWithoutAnimation(const AnimationBlock& actions) {
    ++gWithoutAnimation;
    if (actions) actions();
    --gWithoutAnimation;
}

void View::setAnimationsEnabled(bool enabled) { gAnimationsEnabled = enabled; }
bool View::areAnimationsEnabled() { return gAnimationsEnabled; }

}  // namespace ui
