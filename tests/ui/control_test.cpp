/*
 * Drives buttons, value controls, gesture recognisers and badges, mostly through simulated
 * touches, and checks the callbacks, values and sizes that result. The fixture supplies a visible
 * key window with one root view, and controls that are to be touched are placed under that root.
 * Handlers write to counters or string lists captured by reference; where a list is compared
 * whole, the order of events is part of the check. Drag points are given in the coordinates of the
 * view being dragged, and a drag that starts and ends at one point serves as a tap at a chosen
 * spot.
 */
#include "platform/ui/BadgeView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ui;

class ControlTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        window = std::make_shared<Window>(Rect{0, 0, 320, 568});
        window->makeKeyAndVisible();
        root = std::make_shared<View>(Rect{0, 0, 320, 568});
        window->addSubview(root);
    }
    // Returns a button that is already in the root's view tree, so the driver can touch it
    // straight away. The title is set for the normal state.
    std::shared_ptr<Button> addButton(const std::string& title, Rect frame) {
        auto b = Button::buttonWithType(ButtonType::System);
        b->setTitle(title);
        b->setFrame(frame);
        root->addSubview(b);
        return b;
    }
    WindowRef window;
    ViewRef root;
    TestDriver driver;
};

// Covers both handler shapes that addTarget accepts here: one that receives the sending button and
// one without parameters.
struct Screen : ui::Object {
    std::vector<std::string> calls;
    void confirm(Button& b) { calls.push_back("confirm " + b.currentTitle()); }
    void cancel() { calls.push_back("cancel"); }
};

TEST_F(ControlTest, ATapSendsTouchUpInsideToTargetsThatStillLive) {
    auto ok = addButton("OK", Rect{10, 10, 100, 44});
    auto screen = std::make_shared<Screen>();
    ok->addTarget(screen, &Screen::confirm, ControlEvent::TouchUpInside);
    ok->addTarget(screen, &Screen::cancel, ControlEvent::TouchDown);
    int blocks = 0;
    ok->addAction(ControlEvent::TouchUpInside, [&](Control&) { ++blocks; });

    EXPECT_TRUE(driver.tap(ok));
    // The cancel entry comes first although confirm was registered first, because touch down
    // happens before touch up.
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"cancel", "confirm OK"}));
    EXPECT_EQ(blocks, 1);
    EXPECT_FALSE(ok->isHighlighted());

    ok->setEnabled(false);
    EXPECT_FALSE(driver.tap(ok)) << "a disabled control takes no touches";
    EXPECT_EQ(blocks, 1);
    ok->setEnabled(true);

    // After the reset the weak pointer can expire only if the button holds no owning reference to
    // its target.
    std::weak_ptr<Screen> gone = screen;
    screen.reset();
    EXPECT_TRUE(gone.expired()) << "the button does not keep its target alive";
    EXPECT_TRUE(driver.tap(ok));
    // Only the target's handlers fall silent once it is gone. The block belongs to the button and
    // still runs, taking the count from 1 to 2.
    EXPECT_EQ(blocks, 2);

    // A null target matches every entry for the event, so both the confirm entry and the block go.
    // The touch-down entry is still counted although its target no longer exists.
    ok->removeTarget(nullptr, ControlEvent::TouchUpInside);
    EXPECT_EQ(ok->actionCount(ControlEvent::TouchUpInside), 0u);
    EXPECT_EQ(ok->actionCount(ControlEvent::TouchDown), 1u);
}

TEST_F(ControlTest, LiftingFarOutsideSendsTouchUpOutside) {
    auto b = addButton("Go", Rect{10, 10, 100, 44});
    std::vector<std::string> events;
    b->addAction(ControlEvent::TouchUpInside, [&](Control&) { events.push_back("inside"); });
    b->addAction(ControlEvent::TouchUpOutside, [&](Control&) { events.push_back("outside"); });
    // The button is 100 wide, so lifting at x = 150 is 50 points past its right edge and still
    // counts as inside. The next drag ends 150 points past it and counts as outside.
    driver.drag(b, Point{50, 20}, Point{150, 20});   // within the 70-point margin
    driver.drag(b, Point{50, 20}, Point{250, 300});
    EXPECT_EQ(events, (std::vector<std::string>{"inside", "outside"}));
}

TEST_F(ControlTest, ButtonStatesFallBackToTheNormalState) {
    auto b = Button::buttonWithType(ButtonType::System);
    b->setTitle("Add");
    b->setTitle("Added", ControlStateBits::Selected);
    b->setTitleColor(Color::whiteColor(), ControlStateBits::Highlighted);
    b->setImage(Image::imageWithSize(Size{10, 10}));
    EXPECT_EQ(b->currentTitle(), "Add");
    b->setSelected(true);
    EXPECT_EQ(b->currentTitle(), "Added");
    EXPECT_EQ(b->titleLabel()->text(), "Added");
    b->setHighlighted(true);
    // No title was set for the combined state, so the lookup falls back to the selected title. The
    // colour was set only for highlighted, and that one is found in the same combined state.
    EXPECT_EQ(b->currentTitle(), "Added") << "selected and highlighted: the selected title";
    EXPECT_TRUE(sameColor(b->currentTitleColor(), Color::whiteColor()));
    b->setSelected(false);
    b->setHighlighted(false);
    // With both flags off, the white highlighted colour no longer applies, and as no normal colour
    // was set the tint takes its place.
    EXPECT_TRUE(sameColor(b->currentTitleColor(), Color::systemTintColor())) << "a system button takes the tint";
    b->setTintColor(Color::redColor());
    EXPECT_TRUE(sameColor(b->titleLabel()->textColor(), Color::redColor()));
    b->setEnabled(false);
    EXPECT_TRUE(b->currentImage()) << "the normal image shows when disabled";
    auto custom = Button::buttonWithType(ButtonType::Custom);
    custom->setTitle("x");
    EXPECT_TRUE(sameColor(custom->currentTitleColor(), Color::whiteColor()));
}

TEST_F(ControlTest, TapsChangeValuesAndSendValueChanged) {
    auto pages = std::make_shared<PageControl>(Rect{0, 100, 100, 37});
    // The zero width and height are deliberate input: the switch replaces them with its own fixed
    // size, checked below.
    auto toggle = std::make_shared<Switch>(Rect{0, 200, 0, 0});
    auto segments = std::make_shared<SegmentedControl>(std::vector<std::string>{"Prepaid", "Postpay"});
    segments->setFrame(Rect{0, 300, 200, 30});
    // The pointers have different types, and a braced list in a range for needs a single element
    // type, hence the explicit conversions.
    for (ViewRef v : {ViewRef(pages), ViewRef(toggle), ViewRef(segments)}) root->addSubview(v);
    int changes = 0;
    for (ControlRef c : {ControlRef(pages), ControlRef(toggle), ControlRef(segments)})
        c->addAction(ControlEvent::ValueChanged, [&](Control&) { ++changes; });

    // The count has to be set before the current page, since the page is clamped against it: with
    // 3 pages, 7 becomes 2.
    pages->setNumberOfPages(3);
    pages->setCurrentPage(7);
    EXPECT_EQ(pages->currentPage(), 2) << "clamped to the last page";
    pages->setCurrentPage(-1);
    EXPECT_EQ(pages->currentPage(), 0);
    driver.drag(pages, Point{80, 10}, Point{80, 10});   // the right half: next page
    EXPECT_EQ(pages->currentPage(), 1);
    driver.drag(pages, Point{10, 10}, Point{10, 10});
    driver.drag(pages, Point{10, 10}, Point{10, 10});   // already on the first page: no change
    EXPECT_EQ(pages->currentPage(), 0);
    // Two changes are counted: the tap from page 0 to 1 and the one back to 0. The assignments in
    // code and the tap on the first page add nothing.
    EXPECT_EQ(changes, 2);
    pages->setNumberOfPages(0);
    // An empty control reports page 0, not -1, which a plain clamp to count minus one would give.
    EXPECT_EQ(pages->currentPage(), 0);

    EXPECT_EQ(toggle->frame().size, (Size{51, 31}));
    driver.tap(toggle);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(changes, 3);

    segments->setSelectedSegmentIndex(0);
    EXPECT_EQ(changes, 3) << "setting the value in code sends nothing";
    // Two segments share a width of 200, so x = 150 falls in the second one, index 1.
    driver.drag(segments, Point{150, 15}, Point{150, 15});
    EXPECT_EQ(segments->selectedSegmentIndex(), 1);
    driver.drag(segments, Point{150, 15}, Point{150, 15});
    EXPECT_EQ(changes, 4) << "tapping the selected segment changes nothing";
    // Disables segment 0 alone, not the control, so a touch at x = 10 leaves the selection at 1.
    segments->setEnabled(false, 0);
    driver.drag(segments, Point{10, 15}, Point{10, 15});
    EXPECT_EQ(segments->selectedSegmentIndex(), 1);
}

// Records which touch callbacks reached it.
class TouchLog : public View {
public:
    using View::View;
    std::vector<std::string> log;
    void touchesBegan(const TouchSet&, Event*) override { log.push_back("began"); }
    void touchesMoved(const TouchSet&, Event*) override { log.push_back("moved"); }
    void touchesEnded(const TouchSet& t, Event*) override {
        // The location is converted to this view's coordinates and cut to whole numbers so that
        // log entries can be compared as exact text.
        Point p = t.front()->locationInView(this);
        log.push_back("ended " + std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)));
    }
    void touchesCancelled(const TouchSet&, Event*) override { log.push_back("cancelled"); }
};

struct Refuses : GestureRecognizerDelegate {
    bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, Touch&) override { return false; }
};

TEST_F(ControlTest, TapRecognisersYieldToControlsAndCancelTheViewsTouch) {
    auto pad = std::make_shared<TouchLog>(Rect{0, 0, 320, 400});
    root->addSubview(pad);
    auto confirm = Button::buttonWithType(ButtonType::System);
    confirm->setFrame(Rect{10, 300, 100, 44});
    pad->addSubview(confirm);
    int taps = 0, confirms = 0;
    Point where;
    // Writes to the test's locals by reference, and the location stays at its last value when no
    // tap is recognised, so the count is what shows whether a tap happened.
    auto tap = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer& g) {
        ++taps;
        where = g.locationInView(pad.get());
    });
    pad->addGestureRecognizer(tap);
    confirm->addAction(ControlEvent::TouchUpInside, [&](Control&) { ++confirms; });

    driver.tapAt(Point{100, 50});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(where, (Point{100, 50}));
    // Recognition replaces the view's ended callback with a cancelled one, so a view must be ready
    // to undo on cancel what it began.
    EXPECT_EQ(pad->log, (std::vector<std::string>{"began", "cancelled"})) << "the recogniser took the tap";

    // The button lies inside the pad, so this touch is within the recogniser's view as well; the
    // control takes precedence.
    driver.tap(confirm);
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(taps, 1) << "a tap on the button is the button's";

    pad->log.clear();
    driver.drag(pad, Point{100, 50}, Point{160, 50});   // moved too far for a tap
    EXPECT_EQ(taps, 1);
    // Only the last entry is checked, as the number of moved entries depends on how the driver
    // splits the drag.
    EXPECT_EQ(pad->log.back(), "ended 160,50");

    auto refuses = std::make_shared<Refuses>();
    tap->setDelegate(refuses);
    pad->log.clear();
    driver.tapAt(Point{100, 50});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(pad->log, (std::vector<std::string>{"began", "ended 100,50"}));

    // The refusing delegate is taken off first, so that the missing tap below can be put down to
    // the removal alone.
    tap->setDelegate(nullptr);
    pad->removeGestureRecognizer(tap);
    driver.tapAt(Point{100, 50});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(tap->view(), nullptr);
}

TEST_F(ControlTest, SwipesAndPansReportTheirDirectionAndTranslation) {
    auto card = std::make_shared<TouchLog>(Rect{0, 0, 300, 300});
    root->addSubview(card);
    std::vector<std::string> seen;
    auto left = std::make_shared<SwipeGestureRecognizer>([&](GestureRecognizer&) { seen.push_back("left"); });
    left->direction = SwipeLeft;
    // With cancelling switched off on both recognisers, the card keeps receiving its touch to the
    // end, which the last check on its log needs.
    left->cancelsTouchesInView = false;
    card->addGestureRecognizer(left);
    auto pan = std::make_shared<PanGestureRecognizer>([&](GestureRecognizer& g) {
        // The cast holds because this handler is given to the pan recogniser only. Only the ended
        // state is noted, so each swipe adds one pan entry.
        auto& p = static_cast<PanGestureRecognizer&>(g);
        if (g.state() == GestureRecognizerState::Ended)
            seen.push_back("pan ended at " + std::to_string(static_cast<int>(p.translationInView(card.get()).x)));
    });
    pan->cancelsTouchesInView = false;
    card->addGestureRecognizer(pan);

    driver.swipe(card, SwipeRight, 120);
    driver.swipe(card, SwipeLeft, 120);
    // The swipe to the right does not trigger the left recogniser, while the pan reports both. In
    // the second swipe the left entry comes before the end of the pan.
    EXPECT_EQ(seen, (std::vector<std::string>{"pan ended at 120", "left", "pan ended at -120"}));
    EXPECT_EQ(card->log.front(), "began");
    // The card is 300 by 300, so a swipe of 120 to the left from its centre at 150,150 ends at x =
    // 30.
    EXPECT_EQ(card->log.back(), "ended 30,150");
}

TEST_F(ControlTest, BadgesSizeFromTheirText) {
    struct Case {
        std::string text;
        double scale;
        Size size;
    };
    // One character gets the least size, a 25-point square, and the scale multiplies it: 25 * 0.7
    // = 17.5. The wider text is measured with the bold font, so the expected width follows the
    // font's metrics.
    const Case cases[] = {
        {"3", 1, {25, 25}},
        {"3", 0.7, {17.5, 17.5}},
        {"120", 1, {14 + lineWidth("120", *Font::boldSystemFontOfSize(12)), 25}},   // wider than the least
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto badge = BadgeView::customBadgeWithString(c.text, Color::redColor(), Color::whiteColor(), false, nullptr,
                                                      c.scale, false);
        // The scaled sizes come from floating-point products such as 25 * 0.7, so they are
        // compared with a small tolerance.
        EXPECT_NEAR(badge->frame().width(), c.size.width, 1e-9);
        EXPECT_NEAR(badge->frame().height(), c.size.height, 1e-9);
        EXPECT_EQ(badge->badgeText(), c.text);
        EXPECT_FALSE(badge->badgeShining);
    }
}

}  // namespace
