// The card stack: its depth geometry, the drags that send the front card away or spring it back,
// endless cycling with 0, 1, 3 and 6 items (never more than four containers once the animations
// have settled), the device-wall stack, the touch rules while a swipe runs and a cancelled touch.
#include "tests/instore/StackTest.h"

#include "platform/ui/Nib.h"

#include "platform/foundation/NotificationCenter.h"

#include <cmath>

namespace {

using instoretest::StackTest;

// The overlays list the expected darkness from front to back, and their count is also the number
// of containers expected.
struct Geometry {
    const char* name;
    double screenWidth;
    int items;
    std::vector<double> overlays;
};

class StackGeometryTest : public StackTest, public ::testing::WithParamInterface<Geometry> {};

TEST_P(StackGeometryTest, DeeperCardsAreLowerSmallerAndDarker) {
    const Geometry& g = GetParam();
    // The width is set before the stack is made, because offsets and scales grow with it. At 375
    // the factor s is 1.171875, so the card at depth 3 sits 42.1875 points lower at a scale of
    // about 0.824; at 320 it is 36 points and 0.85.
    dev::Screen::mainScreen().setSize(g.screenWidth, 667);
    makeStack();
    build(g.items);

    const double s = g.screenWidth / 320;
    ASSERT_EQ(stack->cards().size(), g.overlays.size());
    EXPECT_EQ(containers(), g.overlays.size());
    // The page control counts the cover and every item, even those without a container: 6 items
    // give 7 pages but 4 containers.
    EXPECT_EQ(pages->numberOfPages(), g.items + 1);
    EXPECT_EQ(pages->currentPage(), 0);
    for (std::size_t d = 0; d < g.overlays.size(); ++d) {
        SCOPED_TRACE(d);
        const ui::ViewRef& card = stack->cards()[d];
        EXPECT_DOUBLE_EQ(card->center().x, kStackWidth / 2);
        EXPECT_DOUBLE_EQ(card->center().y, kStackHeight / 2 + 12 * s * static_cast<double>(d));
        EXPECT_DOUBLE_EQ(card->transform().xScale(), 1 - 0.05 * s * static_cast<double>(d));
        EXPECT_DOUBLE_EQ(card->transform().yScale(), 1 - 0.05 * s * static_cast<double>(d));
        EXPECT_NEAR(stack->cardContentViews()[d]->overlayView->alpha(), g.overlays[d], 1e-6);
        // Each card fills its container, front first among the stack's subviews.
        EXPECT_EQ(stack->cardContentViews()[d]->frame(), (ui::Rect{0, 0, kStackWidth, kStackHeight}));
        // Later subviews are drawn on top, so the order is the reverse of cards(): with 4 cards
        // the front one is subview 3 and the deepest is subview 0.
        EXPECT_EQ(stack->subviews()[g.overlays.size() - 1 - d], card);
    }
}

// The deepest card has 0.1, each card nearer the front has 0.1 / n less for n cards shown, and the
// front card has none. With 4 cards the step is 0.025, giving 0.075 and 0.05; with 3 it is 0.1 /
// 3. A lone cover is a front card and stays clear.
INSTANTIATE_TEST_SUITE_P(
    Depths, StackGeometryTest,
    ::testing::Values(Geometry{"CoverOnly", 320, 0, {0}}, Geometry{"TwoCards", 320, 1, {0, 0.1}},
                      Geometry{"ThreeCards", 320, 2, {0, 0.1 - 0.1 / 3, 0.1}},
                      Geometry{"FourOfSevenCards", 320, 6, {0, 0.05, 0.075, 0.1}},
                      Geometry{"WiderScreen", 375, 3, {0, 0.05, 0.075, 0.1}}),
    [](const auto& info) { return std::string(info.param.name); });

enum class Outcome { Right, Left, SpringsBack };

// The sign of dx gives the direction, and dx / steps is the length of each move, the last one
// included.
struct DragCase {
    const char* name;
    double dx;
    int steps;
    Outcome outcome;
};

class StackDragTest : public StackTest, public ::testing::WithParamInterface<DragCase> {};

// The stack is 260 wide: a drag of 156 points or more sends the card away whatever its last move;
// a shorter one does when its last move was more than 10 points.
TEST_P(StackDragTest, ALongDragOrAFlickSendsTheCardAway) {
    const DragCase& c = GetParam();
    build(3);
    // The container is kept by reference, because cards() is reordered by the swipe and index 0
    // then means another card.
    const ui::ViewRef first = stack->cards()[0];
    // Notifications are counted from here, so that any posted earlier do not disturb the check.
    const std::size_t swipes = postedNotifications(cardStackView::kFinishedSwipeNotification).size();

    ASSERT_TRUE(drag(c.dx, c.steps));
    if (c.outcome == Outcome::SpringsBack) {
        // Checked before settle(): the card's centre and transform take their final values at
        // once, and only the visible movement needs time.
        EXPECT_EQ(first->center(), stack->cardCenters()[0]);
        EXPECT_TRUE(first->transform().isIdentity());
        EXPECT_FALSE(stack->isAnimatingStack());
        EXPECT_EQ(postedNotifications(cardStackView::kFinishedSwipeNotification).size(), swipes);
        settle();
        EXPECT_EQ(stack->topCardIndex(), 0);
        EXPECT_EQ(front(), "cover");
        return;
    }
    // Leaving: off the screen on the side the finger went, upright.
    EXPECT_DOUBLE_EQ(first->center().x, c.outcome == Outcome::Right ? 2.2 * kStackWidth : -1.2 * kStackWidth);
    // The centre checked above lies at 572 to the right or -312 to the left for a stack 260 wide.
    // The tilt gained during the drag must be gone as well.
    EXPECT_TRUE(first->transform().isIdentity());
    EXPECT_TRUE(stack->isAnimatingStack());
    auto posted = postedNotifications(cardStackView::kFinishedSwipeNotification);
    // Exactly one notification has been posted by now, while the stack is still animating, so its
    // receivers cannot assume that the new front card is in place.
    ASSERT_EQ(posted.size(), swipes + 1);
    EXPECT_EQ(posted.back().object, fnd::Value("false"));

    // The index, the page control and the card order are read only after the animations have
    // ended.
    settle();
    EXPECT_FALSE(stack->isAnimatingStack());
    EXPECT_EQ(stack->topCardIndex(), 1);
    EXPECT_EQ(pages->currentPage(), 1);
    EXPECT_EQ(front(), "S0");
    // The swiped card went round to the back.
    EXPECT_EQ(stack->cards().back(), first);
    // With 3 items all four cards have containers, so the swiped one is reused at the deepest
    // place and becomes the lowest subview.
    EXPECT_EQ(first->center(), stack->cardCenters().back());
    EXPECT_EQ(stack->subviews().front(), first);
}

// These cases sit around both limits. 40 in 4 steps ends with a move of exactly 10 and springs
// back, while 44 in 4 ends with 11 and leaves. 155 in 31 steps moves 5 at a time and stays under
// 156; 160 in 32 moves just as slowly but is past it.
INSTANTIATE_TEST_SUITE_P(Drags, StackDragTest,
                         ::testing::Values(DragCase{"FlickRight", 120, 6, Outcome::Right},
                                           DragCase{"FlickLeft", -120, 6, Outcome::Left},
                                           DragCase{"SlowShortDrag", 60, 12, Outcome::SpringsBack},
                                           DragCase{"LastMoveOfTenPoints", 40, 4, Outcome::SpringsBack},
                                           DragCase{"LastMoveOfElevenPointsLeft", -44, 4, Outcome::Left},
                                           DragCase{"JustShortOfTheThreshold", 155, 31, Outcome::SpringsBack},
                                           DragCase{"SlowDragPastTheThreshold", 160, 32, Outcome::Right},
                                           DragCase{"SlowDragPastTheThresholdLeft", -160, 32, Outcome::Left}),
                         [](const auto& info) { return std::string(info.param.name); });

// The container count is the one expected after every settled flick, not only at the end.
struct CycleCase {
    const char* name;
    int items;
    std::vector<std::string> fronts;   // after each flick to the right
    std::size_t containers;
};

class StackCycleTest : public StackTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(StackCycleTest, FlicksCycleThroughEveryCardWithoutEnd) {
    const CycleCase& c = GetParam();
    build(c.items);
    EXPECT_EQ(front(), "cover");
    // A copy of the containers as first built, to compare with those left after all the flicks.
    const std::vector<ui::ViewRef> firstCards = stack->cards();
    int index = 0;
    for (std::size_t i = 0; i < c.fronts.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(drag(120, 6));
        settle();
        // The cover is index 0 and the items follow, so the index wraps at items + 1: with 3 items
        // it runs 1, 2, 3, 0, 1. A lone cover springs back and stays at 0.
        if (c.items > 0) index = (index + 1) % (c.items + 1);
        EXPECT_EQ(front(), c.fronts[i]);
        EXPECT_EQ(stack->topCardIndex(), index);
        EXPECT_EQ(pages->currentPage(), index);
        EXPECT_EQ(containers(), c.containers);
        ASSERT_EQ(stack->cards().size(), c.containers);
        for (std::size_t d = 0; d < c.containers; ++d) {
            EXPECT_EQ(stack->cards()[d]->center(), stack->cardCenters()[d]);
            EXPECT_EQ(stack->subviews()[c.containers - 1 - d], stack->cards()[d]);
            // A card that fades in at the back must have reached full opacity by the time the
            // stack is at rest.
            EXPECT_EQ(stack->cards()[d]->alpha(), 1);
        }
    }
    // A stack that shows all its cards keeps the same containers; a longer one makes new ones.
    if (c.items + 1 <= cardStackView::kDisplayedCards) {
        // Both lists are sorted by pointer, since the flicks rotate the order and only the set of
        // containers has to match. Five flicks over four cards, for instance, leave them one place
        // round.
        std::vector<ui::ViewRef> now = stack->cards();
        std::sort(now.begin(), now.end());
        std::vector<ui::ViewRef> before = firstCards;
        std::sort(before.begin(), before.end());
        EXPECT_EQ(now, before);
    }
}

// Each list runs past the cover's return except the lone cover's, which has nothing else to show.
// Six items need seven flicks to get back to the cover.
INSTANTIATE_TEST_SUITE_P(
    Cycles, StackCycleTest,
    ::testing::Values(CycleCase{"CoverOnly", 0, {"cover", "cover"}, 1},
                      CycleCase{"OneItem", 1, {"S0", "cover", "S0"}, 2},
                      CycleCase{"ThreeItems", 3, {"S0", "S1", "S2", "cover", "S0"}, 4},
                      CycleCase{"SixItems", 6, {"S0", "S1", "S2", "S3", "S4", "S5", "cover", "S0", "S1"}, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StackTest, ALongStackMakesOneCardAtTheBackAndDropsTheSwipedOne) {
    build(6);
    // The back card is three places behind the front one in a ring of 7. After the first flick the
    // front index is 1 and the back index 4, which is S3; after the fourth it is 4 + 3 = 7, which
    // wraps to 0, the cover.
    std::vector<std::string> backs;
    for (int i = 0; i < 8; ++i) {
        // A flick to the left moves forward through the cards just as one to the right does.
        ASSERT_TRUE(drag(-120, 6));
        // The card entering at the back fades in while the swiped one still travels.
        EXPECT_EQ(containers(), 5u);
        settle();
        EXPECT_EQ(containers(), 4u);
        backs.push_back(nameOf(stack->cardContentViews().back()));
    }
    // The cover comes back when the front card is the fourth item; item indices wrap to 0.
    EXPECT_EQ(backs, (std::vector<std::string>{"S3", "S4", "S5", "cover", "S0", "S1", "S2", "S3"}));
}

TEST_F(StackTest, TheStackTakesNoTouchesWhileASwipeRuns) {
    build(3);
    ASSERT_TRUE(drag(120, 6));
    const ui::Point strip = handle();
    EXPECT_FALSE(stack->hitTest(strip, nullptr));
    // drag() returns false here because the stack refuses the touch. The second swipe must not
    // begin before the first has finished.
    EXPECT_FALSE(drag(120, 6));
    advance(0.3);   // the old card has left; the others still move up
    EXPECT_TRUE(stack->isAnimatingStack());
    // Half a second after the release the swipe is over and touches are accepted again, even
    // before settle() has run.
    advance(0.2);
    EXPECT_FALSE(stack->isAnimatingStack());
    EXPECT_EQ(stack->hitTest(strip, nullptr), stack);
    settle();
    EXPECT_EQ(stack->topCardIndex(), 1);

    // A hidden or clipping stack takes none either.
    stack->setClipsToBounds(true);
    EXPECT_FALSE(stack->hitTest(strip, nullptr));
    // Clipping is undone first, so that the refusal below can come only from the alpha of 0.
    stack->setClipsToBounds(false);
    stack->setAlpha(0);
    EXPECT_FALSE(stack->hitTest(strip, nullptr));
}

TEST_F(StackTest, TheFrontCardFollowsTheFingerUpToOneStackWidthAndTurns) {
    build(3);
    const ui::ViewRef first = stack->cards()[0];
    // The window takes touches in its own coordinates, so the handle's point is converted from the
    // stack's.
    const ui::Point start = stack->convertPointToView(handle(), nullptr);
    auto touch = window->touchDown(start);
    // The touch belongs to the stack and not to the card under the finger; the stack moves its
    // front card itself.
    ASSERT_EQ(touch->view(), stack);
    EXPECT_TRUE(stack->isInteracting());
    // The card follows the finger point for point from the first move: 100 points of travel shift
    // the centre by 100 and give a rotation of 0.05.
    for (int x = 5; x <= 100; x += 5) window->touchMove(touch, {start.x + x, start.y});
    EXPECT_DOUBLE_EQ(first->center().x, kStackWidth / 2 + 100);
    EXPECT_NEAR(first->transform().rotation(), 100 * 0.0005, 1e-9);
    EXPECT_FALSE(first->isUserInteractionEnabled());
    // The finger goes on to 400, but the card stops one stack width from its start. For a width of
    // 260 the centre stays at 390 and the rotation at 0.13.
    for (int x = 105; x <= 400; x += 5) window->touchMove(touch, {start.x + x, start.y});
    EXPECT_DOUBLE_EQ(first->center().x, kStackWidth / 2 + kStackWidth);
    EXPECT_NEAR(first->transform().rotation(), kStackWidth * 0.0005, 1e-9);

    // The last move is only 5 points, so it is the distance and not a flick that sends the card
    // away.
    window->touchUp(touch);
    EXPECT_DOUBLE_EQ(first->center().x, 2.2 * kStackWidth);
    settle();
    EXPECT_EQ(front(), "S0");
    // The new front card must accept touches, although the one that was dragged had them switched
    // off.
    EXPECT_TRUE(stack->cards()[0]->isUserInteractionEnabled());
}

TEST_F(StackTest, ACancelledTouchSpringsTheCardBackAndEndsTheInteraction) {
    build(3);
    const ui::ViewRef first = stack->cards()[0];
    const ui::Point start = stack->convertPointToView(handle(), nullptr);
    auto touch = window->touchDown(start);
    // Ten moves of 20 points reach 200, which satisfies both rules for leaving. The card can
    // therefore come back only because the touch is cancelled.
    for (int x = 20; x <= 200; x += 20) window->touchMove(touch, {start.x + x, start.y});
    window->touchCancel(touch);
    EXPECT_FALSE(stack->isInteracting());
    EXPECT_EQ(first->center(), stack->cardCenters()[0]);
    EXPECT_TRUE(first->transform().isIdentity());
    // Dragging switches the card's interaction off, so a cancelled touch has to switch it on again
    // or the card would stay dead to taps.
    EXPECT_TRUE(first->isUserInteractionEnabled());
    settle();
    EXPECT_EQ(stack->topCardIndex(), 0);

    // The next drag starts afresh.
    ASSERT_TRUE(drag(120, 6));
    settle();
    EXPECT_EQ(front(), "S0");
}

TEST_F(StackTest, ADeviceWallStackShowsOnlyItsCover) {
    // The face card is another part's nib; the stack only needs it to be a stack card.
    ui::Nib::registerNib(cardStackView::kDeviceWallCoverNib, [](ui::NibLoader& loader) {
        loader.addTopLevel(loader.make<InStoreCardStackBase>(ui::Rect{0, 0, 280, 360}));
    });
    // The JSON carries six items on purpose: a device-wall stack has to ignore them and count one
    // card and one page.
    fnd::Value json = stackJson(6, "devicewallfacecardtemplate");
    json.set("cardtype", "devicewallfacecard");
    stack->stackJson = json;
    stack->coverImageUrl = "Explore-Cover-Wall";
    stack->initCardStack();
    settle();

    EXPECT_TRUE(stack->isDeviceWallStack());
    EXPECT_EQ(containers(), 1u);
    ASSERT_EQ(stack->cards().size(), 1u);
    EXPECT_EQ(stack->numberOfCards, 1);
    EXPECT_EQ(pages->numberOfPages(), 1);
    auto cover = stack->cardContentViews().front();
    ASSERT_TRUE(cover);
    // The face card is given the zone's whole dictionary, not a single item from it.
    EXPECT_TRUE(cover->cardJson.sameAs(json));
    EXPECT_EQ(cover->imageUrl(), "Explore-Cover-Wall");
    EXPECT_EQ(cover->parentView.lock(), stack->cards().front());
    EXPECT_TRUE(cover->clipsToBounds());

    // A flick springs back: one card never swipes.
    ASSERT_TRUE(driver.drag(stack, {130, 150}, {250, 150}, 6));
    // The same flick of 20 points a step sends a card away when there are others behind it.
    EXPECT_FALSE(stack->isAnimatingStack());
    settle();
    EXPECT_EQ(stack->topCardIndex(), 0);
    EXPECT_EQ(stack->cards().front()->center(), stack->cardCenters().front());
}

TEST_F(StackTest, RebuildingForAnotherZoneStartsAgainAtTheCover) {
    build(6);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(drag(120, 6));
        settle();
    }
    // There is no settle() after this third flick, so the rebuild meets a stack with a card on its
    // way out and another coming in.
    ASSERT_TRUE(drag(120, 6));   // rebuilt while this swipe still animates
    build(2);
    EXPECT_EQ(front(), "cover");
    EXPECT_EQ(stack->topCardIndex(), 0);
    EXPECT_EQ(pages->currentPage(), 0);
    EXPECT_EQ(pages->numberOfPages(), 3);
    // The cover and two items make three containers, so none is left over from the interrupted
    // swipe.
    EXPECT_EQ(containers(), 3u);
    // The rebuilt stack accepts a drag, so the swipe that was cut short has not left it closed to
    // touches.
    ASSERT_TRUE(drag(120, 6));
    settle();
    EXPECT_EQ(front(), "S0");
    EXPECT_EQ(containers(), 3u);
}

TEST_F(StackTest, TheCardsFlyInFromTheRightAndOutToTheLeft) {
    build(3);
    // Hidden first, to show that flying in also makes the stack visible.
    stack->setHidden(true);
    stack->animateCardStack(true);
    EXPECT_FALSE(stack->isHidden());
    // Three items and the cover make the four cards.
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Set at once to the target; the spring on the clock starts 0.01 x i^2 seconds late.
        EXPECT_EQ(stack->cards()[i]->center(), stack->cardCenters()[i]);
        auto spring = std::dynamic_pointer_cast<ui::SpringAnimation>(stack->cards()[i]->layer()->animationForKey("position"));
        ASSERT_TRUE(spring);
        EXPECT_EQ(spring->duration, 1.0);
        EXPECT_EQ(spring->damping, 0.8);
        EXPECT_EQ(spring->timingFunction, ui::TimingFunction::EaseOut);
        // A beginTime of 0 stands for an immediate start; otherwise the delay is counted from the
        // clock's present time, so it is read before time moves on. The four cards are expected at
        // 0, 0.01, 0.04 and 0.09 seconds.
        const double delay = spring->beginTime == 0 ? 0 : spring->beginTime - fnd::Clock::now();   // 0: at once
        EXPECT_NEAR(delay, 0.01 * static_cast<double>(i * i), 1e-6);
    }
    // The flight in is allowed to end first, so that the animation found under "position" below is
    // the one for the flight out.
    settle();
    stack->animateCardStack(false);
    for (std::size_t i = 0; i < 4; ++i) {
        // Every card goes to the same x, -312 for a width of 260, but keeps the height of its own
        // depth.
        EXPECT_EQ(stack->cards()[i]->center(), (ui::Point{-1.2 * kStackWidth, stack->cardCenters()[i].y}));
        auto spring = std::dynamic_pointer_cast<ui::SpringAnimation>(stack->cards()[i]->layer()->animationForKey("position"));
        ASSERT_TRUE(spring);
        EXPECT_EQ(spring->timingFunction, ui::TimingFunction::EaseIn);
    }
}

}  // namespace
