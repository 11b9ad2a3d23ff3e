// Scroll views: what a person's drag tells the delegate and where it comes to rest (with and
// without momentum and paging), animated offsets on the clock, and what never scrolls.
#include "tests/support/TestEnvironment.h"

#include "platform/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ui::Point;
using ui::Rect;
using ui::ScrollView;

// The delegate's calls, with runs of didScroll folded into one "scroll".
struct Log : ui::ScrollViewDelegate {
    std::vector<std::string> calls;
    int scrolls = 0;
    // Only neighbouring scrolls fold, so a drag that moves, lifts and then coasts keeps two
    // "scroll" entries, one before the end-of-drag calls and one after them. The number of steps
    // stays out of the compared list; `scrolls` has it.
    void note(const std::string& c) {
        if (c == "scroll" && !calls.empty() && calls.back() == "scroll") return;
        calls.push_back(c);
    }
    void scrollViewDidScroll(ScrollView&) override {
        ++scrolls;
        note("scroll");
    }
    void scrollViewWillBeginDragging(ScrollView&) override { note("willBeginDragging"); }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
        note(decelerate ? "didEndDragging decelerating" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { note("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { note("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { note("didEndScrollingAnimation"); }
};

class ScrollViewTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        view = std::make_shared<ScrollView>(Rect{0, 0, 320, 100});
        log = std::make_shared<Log>();
        view->setDelegate(log);
    }
    std::shared_ptr<ScrollView> view;
    std::shared_ptr<Log> log;
};

TEST_F(ScrollViewTest, DragsTellTheDelegateAndComeToRest) {
    // The paging cases expect the momentum list even with zero velocity, because settling on a
    // page is reported to the delegate as deceleration.
    const std::vector<std::string> plain{"willBeginDragging", "scroll", "didEndDragging"};
    const std::vector<std::string> momentum{"willBeginDragging", "scroll", "didEndDragging decelerating",
                                            "willBeginDecelerating", "scroll", "didEndDecelerating"};
    struct Case {
        std::string name;
        bool paging;
        Point translation, velocity;
        Point rest;
        std::vector<std::string> calls;
    };
    // Offsets run against the finger: a translation of -50 gives an offset of 50. The velocity of
    // -400 carries the content 200 further, to 250. The furthest offset is content less viewport,
    // 1000 - 100 = 900. With pages 320 wide, half a page is 160, so a drag of 100 falls back to 0
    // and one of 200 goes on to 320. A drag of 60 would fall back too, but its velocity turns the
    // page.
    const std::vector<Case> cases = {
        {"a drag without momentum stops where the finger lifts", false, {0, -50}, {}, {0, 50}, plain},
        {"momentum carries the content on", false, {0, -50}, {0, -400}, {0, 250}, momentum},
        {"the content never leaves its range", false, {0, -2000}, {}, {0, 900}, plain},
        {"paging: a short drag settles back on its page", true, {-100, 0}, {}, {0, 0}, momentum},
        {"paging: past half a page settles on the next", true, {-200, 0}, {}, {320, 0}, momentum},
        {"paging: a flick turns the page", true, {-60, 0}, {-500, 0}, {320, 0}, momentum},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one view, so the offset goes back to zero first, and the log is cleared
        // after all three setters to keep their own calls out of the comparison.
        view->setContentOffset({0, 0});
        view->setPagingEnabled(c.paging);
        view->setContentSize(c.paging ? ui::Size{960, 100} : ui::Size{320, 1000});
        log->calls.clear();
        // The drag and the settling after it are over when this returns, so the clock needs no
        // advancing before the checks.
        view->simulateDrag(c.translation, c.velocity);
        EXPECT_EQ(view->contentOffset(), c.rest);
        EXPECT_EQ(log->calls, c.calls);
        EXPECT_FALSE(view->isDragging() || view->isDecelerating());
    }
    log->calls.clear();
    // The view still pages over 960 points and rests at 320, so this sideways drag has room to
    // move; the disabled flag alone keeps the delegate silent.
    view->setScrollEnabled(false);
    view->simulateDrag({-100, 0});
    EXPECT_TRUE(log->calls.empty());
}

TEST_F(ScrollViewTest, AnimatedOffsetsMoveOnTheClockUntilSetAgain) {
    view->setContentSize({320, 1000});
    // An animated set leaves the offset where it was until the clock advances.
    view->setContentOffset({0, 300}, true);
    EXPECT_EQ(view->contentOffset(), (Point{0, 0}));
    advance(ScrollView::kScrollAnimationDuration / 2);
    EXPECT_GT(view->contentOffset().y, 0);
    EXPECT_LT(view->contentOffset().y, 300);
    advance(1);
    EXPECT_EQ(view->contentOffset(), (Point{0, 300}));
    // The raw count shows that the offset moved in several steps, which the folded log would hide.
    EXPECT_GT(log->scrolls, 2);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"scroll", "didEndScrollingAnimation"}));

    // Setting the offset stops a running animation, which then never reports its end.
    log->calls.clear();
    view->setContentOffset({0, 0}, true);
    advance(0.1);
    // Set 0.1 seconds into the animation back to 0. The full second that follows would finish that
    // animation, so resting at 40 shows it was dropped.
    view->setContentOffset({0, 40});
    advance(1);
    EXPECT_EQ(view->contentOffset(), (Point{0, 40}));
    EXPECT_EQ(log->calls, (std::vector<std::string>{"scroll"}));

    // A strip nudged on by one point every timer tick, faster than an animation ends, still moves.
    for (int i = 1; i <= 10; ++i) {
        // Targets run from 41 to 50, one every 0.05 seconds, and each call replaces the animation
        // before it. If a restart lost the progress made, the offset would stay near 40; the bound
        // is 49 because the last animation may still be short of 50.
        view->setContentOffset({0, 40.0 + i}, true);
        advance(0.05);
    }
    EXPECT_GE(view->contentOffset().y, 49);
}

TEST_F(ScrollViewTest, OnlyANewOffsetScrolls) {
    view->setContentSize({320, 1000});
    view->setContentOffset({0, 0});
    view->setContentSize({320, 50});
    view->setContentOffset({0, 0}, true);
    view->setFrame(Rect{0, 0, 320, 300});
    // Gives an animation towards the same offset time to run, so that a late scroll would be
    // counted too.
    advance(1);
    EXPECT_EQ(log->scrolls, 0);
    // Revealing a rectangle moves no further than needed, and not at all when it shows.
    view->setContentSize({320, 1000});
    // The frame set above made the viewport 300 high. The rectangle ends at 550, so aligning the
    // bottom edges gives 550 - 300 = 250. The next one, 300 to 350, lies inside 250 to 550 and
    // moves nothing; the last starts above the viewport, so the top edges meet at 100.
    view->scrollRectToVisible(Rect{0, 500, 320, 50}, false);
    EXPECT_EQ(view->contentOffset(), (Point{0, 250}));
    view->scrollRectToVisible(Rect{0, 300, 320, 50}, false);
    EXPECT_EQ(view->contentOffset(), (Point{0, 250}));
    view->scrollRectToVisible(Rect{0, 100, 320, 50}, false);
    EXPECT_EQ(view->contentOffset(), (Point{0, 100}));
}

}  // namespace
