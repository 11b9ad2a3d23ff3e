/*
 * Checks the timing of view and layer animations: model values change immediately, while
 * completions arrive as the manual clock moves or on a later turn of the run loop. Tests step time
 * with advance() and deliver pending reports with runTurn(), so no real waiting is involved. A
 * completion's flag tells whether the animation ran to its end (true) or was removed or replaced
 * (false). Optionals and lists of flags keep "not called yet" apart from "called with false".
 */
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

#include "platform/foundation/RunLoop.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using namespace ui;

class AnimationTest : public testsupport::AppTest {
protected:
    // Handles what is already pending without moving the clock, which is enough for reports that
    // wait only for the next turn.
    void runTurn() { fnd::RunLoop::main().runPending(); }
};

TEST_F(AnimationTest, ModelValuesChangeAtOnceAndTheCompletionComesOnTheClock) {
    struct Case {
        const char* name;
        double duration, delay;
        bool spring;
    };
    const Case cases[] = {
        {"plain", 0.3, 0, false},
        {"with delay", 0.5, 0.1, false},
        {"spring", 1.0, 0.04, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = std::make_shared<View>(Rect{0, 0, 10, 10});
        std::optional<bool> finished;
        auto block = [&] {
            v->setCenter(Point{100, 200});
            v->setAlpha(0.5);
        };
        auto done = [&](bool f) { finished = f; };
        if (c.spring)
            View::animateWithDuration(c.duration, c.delay, 0.8, 0, 0, block, done);
        else
            View::animateWithDuration(c.duration, c.delay, AnimationOption::CurveEaseIn, block, done);
        // Checked before the clock moves, so these are the final values already and not a point on
        // the way.
        EXPECT_EQ(v->center(), (Point{100, 200}));
        EXPECT_DOUBLE_EQ(v->alpha(), 0.5);
        auto keys = v->layer()->animationKeys();
        // Changing the centre animates the layer's "position" and changing alpha its "opacity",
        // listed in the order the block set them.
        EXPECT_EQ(keys, (std::vector<std::string>{"position", "opacity"}));
        if (c.spring) {
            auto spring = std::dynamic_pointer_cast<SpringAnimation>(v->layer()->animationForKey("position"));
            ASSERT_TRUE(spring);
            EXPECT_DOUBLE_EQ(spring->damping, 0.8);
        }
        // The delay counts toward the end: the second case runs 0.5 + 0.1 s, so it is unfinished
        // at 0.59 and done at 0.60.
        advance(c.duration + c.delay - 0.01);
        EXPECT_FALSE(finished.has_value());
        advance(0.01);
        ASSERT_TRUE(finished.has_value());
        EXPECT_TRUE(*finished);
        EXPECT_TRUE(v->layer()->animationKeys().empty());
    }
}

TEST_F(AnimationTest, RemovingTheAnimationsEndsTheCompletionUnfinished) {
    auto label = std::make_shared<View>(Rect{0, 0, 10, 10});
    std::vector<bool> results;
    View::animateWithDuration(1.0, [&] { label->setAlpha(1); }, [&](bool f) { results.push_back(f); });
    advance(0.5);
    // Halfway through, so the animation cannot have finished by itself.
    label->layer()->removeAllAnimations();
    EXPECT_TRUE(results.empty()) << "reported on a later turn";
    runTurn();
    EXPECT_EQ(results, (std::vector<bool>{false}));
    // Passes the time at which the removed animation would have ended, to show that it does not
    // report again.
    advance(1.0);
    EXPECT_EQ(results.size(), 1u) << "never a second time";

    // A later animation of the same property takes the earlier one's place.
    View::animateWithDuration(1.0, [&] { label->setAlpha(0); }, [&](bool f) { results.push_back(f); });
    // The replaced animation reports false and the new one true after its second, which with the
    // earlier false gives {false, false, true}.
    View::animateWithDuration(1.0, [&] { label->setAlpha(1); }, [&](bool f) { results.push_back(f); });
    runTurn();
    advance(1.0);
    EXPECT_EQ(results, (std::vector<bool>{false, false, true}));
}

// The block changes nothing, so the 5 s duration does not apply: one turn with the clock standing
// still completes it, as finished.
TEST_F(AnimationTest, NothingToAnimateCompletesOnTheNextTurn) {
    std::optional<bool> finished;
    View::animateWithDuration(5.0, [] {}, [&](bool f) { finished = f; });
    EXPECT_FALSE(finished.has_value());
    runTurn();
    ASSERT_TRUE(finished.has_value());
    EXPECT_TRUE(*finished);
}

TEST_F(AnimationTest, StagesChainedThroughCompletionsEndWhereTheLastOneSets) {
    // The in-store root's slide down: 0.3 s to H - 44, 0.15 s to H - 66, 0.15 s back to H - 44.
    auto root = std::make_shared<View>(Rect{0, 0, 320, 568});
    std::vector<double> seen;
    auto move = [&](double y) { root->setFrame(Rect{0, y, 320, 568}); };
    View::animateWithDuration(0.3, 0, AnimationOption::CurveEaseIn, [&] { move(524); }, [&](bool) {
        seen.push_back(root->frame().y());
        View::animateWithDuration(0.15, [&] { move(502); }, [&](bool) {
            seen.push_back(root->frame().y());
            View::animateWithDuration(0.15, [&] { move(524); }, [&](bool) { seen.push_back(root->frame().y()); });
        });
    });
    // Each stage starts inside the completion of the one before, so every step of the clock ends
    // exactly one stage. The frame read there is the end position of that stage: 524, then 502,
    // then 524 again.
    advance(0.3);
    advance(0.15);
    EXPECT_EQ(seen, (std::vector<double>{524, 502}));
    advance(0.15);
    EXPECT_EQ(seen, (std::vector<double>{524, 502, 524}));
}

TEST_F(AnimationTest, KeyedLayerAnimations) {
    auto layer = Layer::layer();
    std::vector<std::pair<std::string, bool>> stops;
    auto spin = BasicAnimation::animationWithKeyPath("transform.rotation");
    spin->fromValue = 0.0;
    spin->toValue = 6.2831855;
    spin->duration = 0.9f;
    spin->repeatCount = Animation::kRepeatForever;
    spin->didStop = [&](Animation& a, bool f) { stops.emplace_back(a.keyPath, f); };
    layer->addAnimation(spin, "Spin");
    // Changing the original after adding it must not reach the running copy, which is checked
    // below to still last 0.9 s.
    spin->duration = 5;   // the layer holds its own copy

    auto fade = BasicAnimation::animationWithKeyPath("opacity");
    fade->duration = 0.25;
    fade->didStop = [&](Animation& a, bool f) { stops.emplace_back(a.keyPath, f); };
    layer->addAnimation(fade, "fade");
    // The same object is added twice and runs as two animations, so its didStop is expected twice.
    layer->addAnimation(fade, "");   // no key: running, but not listed

    EXPECT_EQ(layer->animationKeys(), (std::vector<std::string>{"Spin", "fade"}));
    auto held = std::dynamic_pointer_cast<BasicAnimation>(layer->animationForKey("Spin"));
    ASSERT_TRUE(held);
    // The layer hands back an object other than the one that was added.
    EXPECT_NE(held, spin);
    EXPECT_FLOAT_EQ(static_cast<float>(held->duration), 0.9f);
    EXPECT_DOUBLE_EQ(held->toValue.doubleValue(), 6.2831855);

    // Far beyond the 0.25 s fades, which both stop as finished, while the endless spin reports
    // nothing.
    advance(100);
    EXPECT_EQ(layer->animationKeys(), (std::vector<std::string>{"Spin"})) << "an endless spin stays";
    EXPECT_EQ(stops, (std::vector<std::pair<std::string, bool>>{{"opacity", true}, {"opacity", true}}));

    layer->addAnimation(spin, "Spin");   // replaces the running one, which stops unfinished
    layer->removeAnimationForKey("Spin");
    // The key is already gone, so this second removal must add no stop.
    layer->removeAnimationForKey("Spin");
    runTurn();
    // Two fades, the spin that was replaced and the spin that was removed make four; the last two
    // are unfinished.
    EXPECT_EQ(stops.size(), 4u);
    EXPECT_EQ(stops[2], (std::pair<std::string, bool>{"transform.rotation", false}));
    EXPECT_EQ(stops[3], (std::pair<std::string, bool>{"transform.rotation", false}));
    EXPECT_TRUE(layer->animationKeys().empty());
    EXPECT_EQ(layer->animationForKey("Spin"), nullptr);
}

TEST_F(AnimationTest, EndlessViewAnimationsNeverCompleteByThemselves) {
    auto v = std::make_shared<View>();
    std::optional<bool> finished;
    View::animateWithDuration(1, 0, AnimationOption::Repeat | AnimationOption::Autoreverse,
                              [&] { v->setAlpha(0); }, [&](bool f) { finished = f; });
    // A thousand times the one-second duration, yet the completion stays silent because the
    // animation repeats.
    advance(1000);
    EXPECT_FALSE(finished.has_value());
    v->layer()->removeAnimationForKey("opacity");
    runTurn();
    // Compared as an optional, so the check also fails if the completion was never called.
    EXPECT_EQ(finished, std::optional<bool>(false));
}

}  // namespace
