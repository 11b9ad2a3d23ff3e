// The rating bars: the percent bar's delayed fill, count-up and touch rating, and the five-star
// fill of a 0-5 rating.
#include "catalogue/InStoreStarRatingView.h"
#include "catalogue/StarRatingView.h"

#include "platform/render/Painter.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include "platform/foundation/Format.h"

#include "tests/support/Pixels.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The fixture puts a visible 320 by 568 window up for the bars to live in. The tests then move the
// environment's clock with advance() and read the bar's own layers and fields after each step.
class RatingTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568});
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // The window goes while the environment of the base class still stands, the reverse of the
        // order in SetUp.
        window->setHidden(true);
        AppTest::TearDown();
    }
    // A person taps the bar at x (in the bar's space).
    static void tapAt(const StarRatingViewRef& bar, double x) {
        // Only the end of a touch is made and handed straight to the bar, without any hit testing.
        // A point beyond the bar's edge therefore still reaches touchesEnded, which the tap at x =
        // 90 relies on. The 7 is about half the bar's height of 15.
        auto touch = std::make_shared<ui::Touch>();
        ui::Point inWindow = bar->convertPointToView({x, 7}, nullptr);
        touch->windowLocation = touch->previousWindowLocation = inWindow;
        touch->phase = ui::TouchPhase::Ended;
        bar->touchesEnded({touch}, nullptr);
    }
    StarRatingViewRef barOnScreen(int percent, bool label = false) {
        // A label makes the bar 50 points wider, but the fill is still measured against 81: a full
        // bar with a label is expected to fill 81, not 131.
        auto bar = StarRatingView::initWithFrame({0, 5, label ? 131.0 : 81.0, 15}, percent, label, true);
        window->addSubview(bar);
        return bar;
    }
    static double fill(const StarRatingViewRef& bar) { return bar->tintLayer->frame().width(); }

    ui::WindowRef window;
};

TEST_F(RatingTest, TheFillShowsAfterATenthOfASecondWhileTheLabelCountsUp) {
    struct Case {
        int target;
        // The widths are shares of 81, so a target of 90 gives 0.9 * 81 = 72.9.
        bool label;
        double fillWidth;
    } cases[] = {{0, false, 0}, {90, false, 72.9}, {100, false, 81}, {100, true, 81}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        auto bar = barOnScreen(c.target, c.label);
        EXPECT_EQ(fill(bar), 0);
        advance(0.05);
        EXPECT_EQ(fill(bar), 0);
        // The two halves add up to the tenth of a second after which the fill appears at its full
        // width in one step.
        advance(0.05);
        EXPECT_NEAR(fill(bar), c.fillWidth, 1e-9);
        // The count is still on its way here, so the text is compared with whatever rating the bar
        // holds at this moment.
        if (c.label) EXPECT_EQ(bar->label->text(), fnd::format("%d%%", bar->rating));
        advance(2);
        EXPECT_EQ(bar->rating, c.target);
        // The timer must have ended by itself once the count reached the target, and that includes
        // a target of 0.
        EXPECT_FALSE(bar->timer->isValid());
        if (c.label) EXPECT_EQ(bar->label->text(), "100%");
        bar->removeFromSuperview();
    }
}

TEST_F(RatingTest, ATapSetsOneToFiveStarsAndASecondTapOnTheFirstStarGoesBackToTheTarget) {
    auto bar = barOnScreen(90);
    // The delayed fill is over before the first tap, so the widths below come from the taps.
    advance(1);
    // One star is 81 / 5 = 16.2 wide and stands for 20 percent. A tap at 40 lies 2.47 stars in,
    // which is the third star: 60 percent, and 0.6 * 81 = 48.6. The steps share one bar and depend
    // on their order, since the last one needs the first star to be set already.
    struct Step {
        double x;
        int userRating;
        double fillWidth;
    } steps[] = {
        {40, 60, 48.6},   // the third star
        {80, 100, 81},
        {25, 40, 32.4},
        {8, 20, 16.2},    // the first star sets one star...
        {8, 0, 72.9},     // ...and a second tap there brings the target back
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.x);
        tapAt(bar, s.x);
        EXPECT_EQ(bar->userRating, s.userRating);
        EXPECT_NEAR(fill(bar), s.fillWidth, 1e-9);
    }
    tapAt(bar, 90);   // outside the bar: nothing
    EXPECT_EQ(bar->userRating, 0);
}

TEST_F(RatingTest, AFreedBarStopsItsTimer) {
    std::weak_ptr<StarRatingView> weak;
    fnd::TimerRef timer;
    {
        auto bar = StarRatingView::initWithFrame({0, 5, 81, 15}, 100, false, true);
        weak = bar;
        // The test keeps its own reference to the timer, so the timer can still be asked after the
        // bar is gone.
        timer = bar->timer;
    }
    // A timer that held its bar strongly would keep it alive here.
    EXPECT_TRUE(weak.expired());
    advance(0.2);
    EXPECT_FALSE(timer->isValid());
}

// The fill is rating / 5 of the width with no upper limit: 2.5 gives 50 of 100, and 7 gives 140.
TEST_F(RatingTest, TheFiveStarViewFillsRatingFifthsOfItsWidth) {
    struct Case {
        float rating;
        double width;
    } cases[] = {{0, 0}, {5, 100}, {2.5f, 50}, {7, 140}};
    auto stars = std::make_shared<InStoreStarRatingView>(ui::Rect{0, 0, 100, 20});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rating);
        stars->updateStarRating(c.rating);
        EXPECT_EQ(stars->scalingView->frame(), (ui::Rect{0, 0, c.width, 20}));
        // The mask keeps the full width, so a wider fill still shows only the stars.
        EXPECT_EQ(stars->starMask->frame(), (ui::Rect{0, 0, 100, 20}));
    }
    // Four updates of the same view leave two subviews, so an update reuses the views instead of
    // adding more.
    EXPECT_EQ(stars->subviews().size(), 2u);
    EXPECT_TRUE(ui::sameColor(stars->scalingView->backgroundColor(), ui::Color::redColor()));

    auto coloured = std::make_shared<InStoreStarRatingView>(ui::Rect{0, 0, 100, 20});
    // The colour is set before the update that applies it. Without one the fill is plain red, as
    // checked above.
    coloured->starColor = StarRatingView::fillColor();
    coloured->updateStarRating(3);
    EXPECT_TRUE(ui::sameColor(coloured->scalingView->backgroundColor(), StarRatingView::fillColor()));
}

TEST_F(RatingTest, TheFillShowsInsideTheGreyStarsUpToItsShareOfTheWidth) {
    auto bar = barOnScreen(60);   // three stars of the percent bar's red
    // This is past the tenth of a second, so the percent bar has its fill when the picture is
    // taken.
    advance(0.2);
    auto stars = std::make_shared<InStoreStarRatingView>(ui::Rect{0, 30, 81, 15});
    window->addSubview(stars);
    stars->updateStarRating(2);   // two stars of pure red
    ui::View::runPasses();
    auto picture = render::drawWindow(*window);
    ASSERT_TRUE(picture);
    const testsupport::Rgba barRed{237, 28, 36, 255}, red{255, 0, 0, 255}, grey{200, 200, 200, 255};
    for (int star = 0; star < 5; ++star) {
        SCOPED_TRACE(star);
        // The first centre is half of 16.2, and the rows 12.5 and 37.5 are the middles of the two
        // views. The fills end at 48.6 and 32.4, exactly on the borders after the third and the
        // second star.
        const double x = 8.1 + 16.2 * star;   // the star's centre
        EXPECT_TRUE(testsupport::colorNear(testsupport::pixelAt(*picture, x, 12.5), star < 3 ? barRed : grey));
        EXPECT_TRUE(testsupport::colorNear(testsupport::pixelAt(*picture, x, 37.5), star < 2 ? red : grey));
    }
    // Between the stars' points the fill does not show.
    EXPECT_EQ(testsupport::pixelAt(*picture, 16.2, 6).a, 0);
    // The point 16.2 is the border between the first two stars, one point below the top edge. Both
    // fills reach past it, so a transparent pixel shows that the star shape cuts them.
    EXPECT_EQ(testsupport::pixelAt(*picture, 16.2, 31).a, 0);
}

}  // namespace
