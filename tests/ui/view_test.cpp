/*
 * Checks the view tree: geometry, hit testing, resizing, the layout and display passes, tint and
 * subview order. The pass tests mark views through ordinary setters and then run the waiting work,
 * through the run loop, View::runPasses or layoutIfNeeded, because marking alone neither lays out
 * nor draws. Small subclasses count or log the overridden calls, which makes skipped, repeated and
 * reordered work visible. Drawing also needs a window that has been made visible, so the tests
 * that look at draws show one first.
 */
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include "platform/foundation/RunLoop.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace ui;

class ViewTest : public testsupport::AppTest {};

// Compares with a tolerance, since sines and scales such as 0.7 leave rounding errors. Each part
// has its own check, so a failure tells which one is off.
void expectRect(const Rect& r, double x, double y, double w, double h) {
    EXPECT_NEAR(r.x(), x, 1e-9);
    EXPECT_NEAR(r.y(), y, 1e-9);
    EXPECT_NEAR(r.width(), w, 1e-9);
    EXPECT_NEAR(r.height(), h, 1e-9);
}

// The frame follows from the other geometry: the anchor, a fraction of the bounds, sits at the
// centre point, the transform works around it, and the frame is the box around the result. Scaling
// by 2 about the middle gives 200 x 100 around (100, 100), so the origin is (0, 50); about the
// corner, the same size starts at (100, 100) itself.
TEST_F(ViewTest, FrameIsTheBoundingBoxOfTheTransformedBounds) {
    struct Case {
        const char* name;
        AffineTransform transform;
        Point anchor;
        Rect frame;
    };
    // A 100 x 50 view whose layer sits at (100, 100).
    const Case cases[] = {
        {"identity", AffineTransform::identity(), {0.5, 0.5}, {50, 75, 100, 50}},
        {"scale 2", AffineTransform::makeScale(2, 2), {0.5, 0.5}, {0, 50, 200, 100}},
        {"scale 0.7 x", AffineTransform::makeScale(0.7, 1), {0.5, 0.5}, {65, 75, 70, 50}},
        {"quarter turn", AffineTransform::makeRotation(M_PI / 2), {0.5, 0.5}, {75, 50, 50, 100}},
        {"scale about the corner", AffineTransform::makeScale(2, 2), {0, 0}, {100, 100, 200, 100}},
        {"translation", AffineTransform::makeTranslation(10, -5), {0.5, 0.5}, {60, 70, 100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = std::make_shared<View>(Rect{0, 0, 100, 50});
        v->layer()->setAnchorPoint(c.anchor);
        v->setCenter(Point{100, 100});
        v->setTransform(c.transform);
        expectRect(v->frame(), c.frame.x(), c.frame.y(), c.frame.width(), c.frame.height());
        // The transform changes how the bounds land in the parent, never the bounds themselves.
        expectRect(v->bounds(), 0, 0, 100, 50);
    }
    // A card rotated by a few degrees: the frame grows to hold the turned corners.
    auto card = std::make_shared<View>(Rect{0, 0, 200, 100});
    card->setTransform(AffineTransform::makeRotation(0.1));
    // Both sides of the card add to each side of the frame: 200 * 0.995 + 100 * 0.0998 is about
    // 209 wide, and the height comes to about 119.5.
    double c = std::cos(0.1), s = std::sin(0.1);
    EXPECT_NEAR(card->frame().width(), 200 * c + 100 * s, 1e-9);
    EXPECT_NEAR(card->frame().height(), 200 * s + 100 * c, 1e-9);
    // The turn is about the anchor in the middle, so the centre stays where the first frame put
    // it.
    EXPECT_NEAR(card->center().x, 100, 1e-9);
}

TEST_F(ViewTest, PointsAndRectsConvertThroughOffsetsBoundsOriginsAndTransforms) {
    auto window = std::make_shared<Window>(Rect{0, 0, 320, 568});
    auto outer = std::make_shared<View>(Rect{10, 20, 200, 200});
    auto scrolled = std::make_shared<View>(Rect{5, 5, 100, 100});
    // A bounds origin of 30 shifts everything inside up by 30 as seen from outer, while the
    // subviews keep their own frames.
    scrolled->setBounds(Rect{0, 30, 100, 100});   // scrolled by 30
    auto scaled = std::make_shared<View>(Rect{0, 40, 40, 20});
    scaled->setTransform(AffineTransform::makeScale(2, 2));
    window->addSubview(outer);
    outer->addSubview(scrolled);
    scrolled->addSubview(scaled);

    // scaled's origin: centre (20, 50) in scrolled, minus the 30 scroll, plus 15 + 25 from outer.
    Point p = scaled->convertPointToView(Point{0, 0}, nullptr);
    // Doubling about the centre puts the corner at (20 - 40, 50 - 20) = (-20, 30) in scrolled.
    // Less the scroll and plus the offsets, that is (-5, 25) in the window, which the null view
    // stands for.
    EXPECT_NEAR(p.x, 15 + 20 - 40, 1e-9);
    EXPECT_NEAR(p.y, 25 + 50 - 30 - 20, 1e-9);
    Point back = scaled->convertPointFromView(p, nullptr);
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);

    Rect r = scaled->convertRectToView(scaled->bounds(), outer.get());
    expectRect(r, 5 + 20 - 40, 5 + 50 - 30 - 20, 80, 40);
    // Going down the tree applies the inverse of the scale too, so the 80 x 40 rect comes back as
    // 40 x 20.
    Rect inScaled = outer->convertRectToView(r, scaled.get());
    expectRect(inScaled, 0, 0, 40, 20);
    // Siblings convert through their common ancestor.
    auto sibling = std::make_shared<View>(Rect{100, 100, 10, 10});
    outer->addSubview(sibling);
    Point q = sibling->convertPointToView(Point{0, 0}, scrolled.get());
    // From (100, 100) in outer, going into scrolled takes off its offset and adds its bounds
    // origin: 100 - 5 = 95 and 100 - 5 + 30 = 125.
    EXPECT_NEAR(q.x, 95, 1e-9);
    EXPECT_NEAR(q.y, 125, 1e-9);
}

// A view that refuses hits unless asked to pass them to a chosen subview.
class Redirecting : public View {
public:
    using View::View;
    ViewRef target;
    // The target replaces a hit but never a miss: a point that the ordinary test rejects still
    // gives null, so redirecting does not widen the view's area.
    ViewRef hitTest(Point p, Event* e) override {
        ViewRef hit = View::hitTest(p, e);
        return hit && target ? target : hit;
    }
};

TEST_F(ViewTest, HitTestingTakesTheFrontMostViewThatTakesTouches) {
    auto root = std::make_shared<Redirecting>(Rect{0, 0, 300, 300});
    auto back = std::make_shared<View>(Rect{0, 0, 100, 100});
    auto front = std::make_shared<View>(Rect{50, 50, 100, 100});
    // Only the corner from (90, 90) to (100, 100) lies within back, which is why the cases below
    // probe it at (95, 95).
    auto overhang = std::make_shared<View>(Rect{90, 90, 50, 50});   // reaches outside `back`
    root->addSubview(back);
    root->addSubview(front);
    back->addSubview(overhang);

    struct Case {
        const char* name;
        std::function<void()> setup;
        Point point;
        ViewRef expected;
    };
    const Case cases[] = {
        {"front-most wins where they overlap", [] {}, {60, 60}, front},
        {"only the back one", [] {}, {10, 10}, back},
        {"a subview outside its parent is not hit", [] {}, {190, 10}, root},
        {"hidden views are skipped", [&] { front->setHidden(true); }, {60, 60}, back},
        {"alpha 0.01 counts as invisible", [&] { front->setAlpha(0.01); }, {60, 60}, back},
        {"alpha just above 0.01 is hit", [&] { front->setAlpha(0.02); }, {60, 60}, front},
        {"the overhang is hit where its parent is", [&] { front->setHidden(true); }, {95, 95}, overhang},
        {"no touches, none for its subviews",
         [&] {
             // front covers (95, 95) as well and would win, so it is hidden to let the test reach
             // back. With back refusing touches, its subview is passed over too and the hit falls
             // to root.
             front->setHidden(true);
             back->setUserInteractionEnabled(false);
         },
         {95, 95}, root},
        {"an override picks another view", [&] { root->target = overhang; }, {200, 200}, overhang},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one tree, so everything a setup may change is put back first; a new
        // setup that touches other state needs its own reset here.
        front->setHidden(false);
        front->setAlpha(1);
        back->setUserInteractionEnabled(true);
        root->target = nullptr;
        c.setup();
        EXPECT_EQ(root->hitTest(c.point, nullptr), c.expected);
    }
    // The target from the last case is still set, so this also shows that a miss is not
    // redirected. A width of 300 covers x from 0 up to but not including 300.
    EXPECT_EQ(root->hitTest(Point{300, 10}, nullptr), nullptr) << "the far edge is outside";
}

// Each axis is worked out alone, and its growth goes to the flexible parts in proportion to their
// old sizes. With both side margins flexible, 100 more is split over 20 and 80, so the left margin
// becomes 20 + 20 = 40. With all three vertical parts flexible, 50 more over 10, 40 and 50 gives a
// top of 15 and a height of 60.
TEST_F(ViewTest, AutoresizingSharesTheChangeAmongTheFlexibleParts) {
    struct Case {
        unsigned mask;
        Rect frame;
    };
    // Parent 200 x 100 grows to 300 x 150; child at (20, 10, 100, 40).
    const Case cases[] = {
        {AutoresizingNone, {20, 10, 100, 40}},
        {FlexibleWidth, {20, 10, 200, 40}},
        {FlexibleLeftMargin, {120, 10, 100, 40}},
        {FlexibleLeftMargin | FlexibleRightMargin, {20 + 100 * 20.0 / 100, 10, 100, 40}},
        {FlexibleWidth | FlexibleHeight, {20, 10, 200, 90}},
        {FlexibleTopMargin | FlexibleHeight | FlexibleBottomMargin, {20, 15, 100, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        auto parent = std::make_shared<View>(Rect{0, 0, 200, 100});
        auto child = std::make_shared<View>(Rect{20, 10, 100, 40});
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        // The resize applies the mask at once: the child's frame is read next, with no layout pass
        // in between. The mask and the parent must be in place before it.
        parent->setFrame(Rect{0, 0, 300, 150});
        expectRect(child->frame(), c.frame.x(), c.frame.y(), c.frame.width(), c.frame.height());
    }
}

class CountingView : public View {
public:
    using View::View;
    int layouts = 0, draws = 0;
    void layoutSubviews() override {
        ++layouts;
        // Hands on to the base so that counting does not replace the view's own layout.
        View::layoutSubviews();
    }
    void drawRect(const Rect&) override { ++draws; }
};

TEST_F(ViewTest, LayoutFunctionsPlaceSubviewsFromConstraintConstantsInTheLayoutPass) {
    auto window = std::make_shared<Window>(Rect{0, 0, 320, 568});
    window->makeKeyAndVisible();
    auto bar = std::make_shared<CountingView>(Rect{0, 0, 320, 100});
    auto content = std::make_shared<View>();
    bar->addSubview(content);
    window->addSubview(bar);
    // There is no second item, so the constraint is simply a height of 40.
    auto height = LayoutConstraint::constraintWithItem(content, LayoutAttribute::Height, LayoutRelation::Equal,
                                                       nullptr, LayoutAttribute::NotAnAttribute, 1, 40);
    bar->addConstraint(height);
    // The constant is read each time the function runs, so a later setConstant shows at the next
    // layout. The view comes in as an argument; a captured shared pointer to bar, kept by bar
    // itself, would keep it alive for good.
    bar->setLayoutFunction([height](View& v) {
        v.subviews()[0]->setFrame(Rect{0, 0, v.bounds().width(), height->constant()});
    });
    EXPECT_EQ(height->owner(), bar);

    fnd::RunLoop::main().runPending();   // the end of a turn runs the pass
    EXPECT_EQ(bar->layouts, 1);
    expectRect(content->frame(), 0, 0, 320, 40);

    // This marks the constraint's owner and moves nothing yet, so content still has its height of
    // 40 on the next line.
    height->setConstant(0);              // the bar collapses at the next pass
    expectRect(content->frame(), 0, 0, 320, 40);
    content->layoutIfNeeded();           // a subview's layoutIfNeeded lays out its waiting parent first
    EXPECT_EQ(bar->layouts, 2);
    expectRect(content->frame(), 0, 0, 320, 0);
    fnd::RunLoop::main().runPending();
    EXPECT_EQ(bar->layouts, 2) << "nothing waited for layout";

    // A size change asks for layout; a move does not.
    bar->setFrame(Rect{0, 10, 320, 100});
    View::runPasses();
    EXPECT_EQ(bar->layouts, 2);
    bar->setFrame(Rect{0, 10, 300, 100});
    View::runPasses();
    // The width went from 320 to 300, which costs one layout; content takes the new width and the
    // constant, still 0.
    EXPECT_EQ(bar->layouts, 3);
    expectRect(content->frame(), 0, 0, 300, 0);
}

TEST_F(ViewTest, TheDisplayPassDrawsVisibleViewsInShownWindowsOnce) {
    auto window = std::make_shared<Window>(Rect{0, 0, 320, 568});
    auto shown = std::make_shared<CountingView>(Rect{0, 0, 10, 10});
    auto hidden = std::make_shared<CountingView>(Rect{0, 0, 10, 10});
    // A width of zero leaves nothing to draw into, though the height is 10.
    auto empty = std::make_shared<CountingView>(Rect{0, 0, 0, 10});
    auto detached = std::make_shared<CountingView>(Rect{0, 0, 10, 10});
    hidden->setHidden(true);
    // detached is left out, so it stays outside any window.
    for (auto& v : {shown, hidden, empty}) window->addSubview(v);

    View::runPasses();
    EXPECT_EQ(shown->draws, 0) << "the window is not visible yet";
    window->makeKeyAndVisible();
    // The first pass draws what has been owed since the views were made, with no setNeedsDisplay
    // call; the second finds nothing owed and must leave the count at 1.
    View::runPasses();
    View::runPasses();
    EXPECT_EQ(shown->draws, 1);
    EXPECT_EQ(hidden->draws, 0);
    EXPECT_EQ(empty->draws, 0);
    EXPECT_EQ(detached->draws, 0);

    shown->setNeedsDisplay();
    hidden->setHidden(false);
    View::runPasses();
    EXPECT_EQ(shown->draws, 2);
    EXPECT_EQ(hidden->draws, 1) << "a view shown again draws what it still owes";
}

// Records the order of its layouts and draws in a shared log, by name.
class LoggingView : public View {
public:
    LoggingView(std::string name, std::vector<std::string>& log, Rect frame = Rect{0, 0, 10, 10})
        : View(frame), name_(std::move(name)), log_(log) {}
    std::function<void()> onLayout;
    // The entry goes in before the hook runs, so layouts that the hook asks for are logged after
    // it. The base is not called; a test places subviews through the hook, if at all.
    void layoutSubviews() override {
        log_.push_back("layout " + name_);
        if (onLayout) onLayout();
    }
    void drawRect(const Rect&) override { log_.push_back("draw " + name_); }
private:
    std::string name_;
    // Held by reference, so the log must outlive the view; the test declares its log before any
    // view for this reason.
    std::vector<std::string>& log_;
};

TEST_F(ViewTest, PassesVisitOnlyTheViewsThatWaitInTreeOrder) {
    std::vector<std::string> log;
    auto window = std::make_shared<Window>(Rect{0, 0, 320, 568});
    window->makeKeyAndVisible();
    // Two branches, three deep: a, a/a0, a/a0/a00 ... b/b1/b11.
    std::map<std::string, std::shared_ptr<LoggingView>> v;
    // Names spell the path: a01 is the second child of a0, itself the first child of a.
    for (std::string top : {"a", "b"}) {
        v[top] = std::make_shared<LoggingView>(top, log);
        window->addSubview(v[top]);
        for (std::string mid : {top + "0", top + "1"}) {
            v[mid] = std::make_shared<LoggingView>(mid, log);
            v[top]->addSubview(v[mid]);
            for (std::string leaf : {mid + "0", mid + "1"}) {
                v[leaf] = std::make_shared<LoggingView>(leaf, log);
                v[mid]->addSubview(v[leaf]);
            }
        }
    }
    View::runPasses();
    // Two branches of 1 + 2 + 4 views make 14, each with one layout and one draw.
    ASSERT_EQ(log.size(), 28u) << "every view is laid out and drawn once";
    // A parent is laid out before its children, and a branch is followed down before its next
    // sibling.
    EXPECT_EQ(log.front(), "layout a");
    EXPECT_EQ(log[1], "layout a0");
    EXPECT_EQ(log[2], "layout a00");

    log.clear();
    View::runPasses();
    EXPECT_TRUE(log.empty()) << "nothing waits";

    // Marks in both branches come out in tree order, whatever the order they were made in.
    v["b10"]->setNeedsLayout();
    v["a01"]->setNeedsDisplay();
    v["a1"]->setNeedsLayout();
    View::runPasses();
    // All waiting layouts come before the draws, so a01 is last here although it stands first in
    // the tree.
    EXPECT_EQ(log, (std::vector<std::string>{"layout a1", "layout b10", "draw a01"}));

    // A layout that marks a view already passed gets it laid out in a later round of the same pass;
    // one that marks a view still ahead gets it in this round.
    log.clear();
    // In tree order a00 comes before b1 and has been passed, while b11 lies below b1 and is still
    // ahead.
    v["b1"]->onLayout = [&] { v["a00"]->setNeedsLayout(); v["b11"]->setNeedsLayout(); };
    v["b1"]->setNeedsLayout();
    View::runPasses();
    EXPECT_EQ(log, (std::vector<std::string>{"layout b1", "layout b11", "layout a00"}));
    // Left in place, the hook would mark both views again at any later layout of b1 and upset the
    // logs below.
    v["b1"]->onLayout = nullptr;

    // Display owed inside a hidden branch, or by a view without a size, is drawn once shown.
    log.clear();
    v["b0"]->setHidden(true);
    v["b01"]->setNeedsDisplay();
    v["a10"]->setFrame(Rect{0, 0, 0, 0});
    v["a10"]->setNeedsDisplay();
    View::runPasses();
    // The new size asks a10 for a layout even though it is empty. Neither owed draw happens, and
    // neither is forgotten.
    EXPECT_EQ(log, (std::vector<std::string>{"layout a10"}));
    log.clear();
    // Shown again through the layer and not the view, so the owed draw has to be found by that way
    // too.
    v["b0"]->layer()->setHidden(false);
    v["a10"]->setFrame(Rect{0, 0, 5, 5});
    View::runPasses();
    EXPECT_EQ(log, (std::vector<std::string>{"layout a10", "draw a10", "draw b01"}));

    // A branch moved with display still owed, from a tree outside any window, draws there.
    log.clear();
    // A plain view, so its own layouts and draws do not appear in the log.
    auto loose = std::make_shared<View>(Rect{0, 0, 10, 10});
    auto moved = std::make_shared<LoggingView>("moved", log);
    loose->addSubview(moved);
    // Runs while the tree is outside any window; what it logs is cleared, so the check covers only
    // what follows the move.
    View::runPasses();
    log.clear();
    v["a11"]->addSubview(loose);
    View::runPasses();
    // Gaining a subview asks a11 for a layout, and moved is drawn without being marked again.
    EXPECT_EQ(log, (std::vector<std::string>{"layout a11", "layout moved", "draw moved"}));

    // A wide row, few of whose views wait: still in subview order, with views marked meanwhile.
    std::vector<std::shared_ptr<LoggingView>> row;
    for (int i = 0; i < 40; ++i) {
        row.push_back(std::make_shared<LoggingView>("r" + std::to_string(i), log));
        v["b00"]->addSubview(row.back());
    }
    // Settles the new row first, so that the log below holds only the marks made after it.
    View::runPasses();
    log.clear();
    // r10 is still ahead of r3 and r1 already behind it, so one hook tests both outcomes.
    row[3]->onLayout = [&] { row[10]->setNeedsLayout(); row[1]->setNeedsLayout(); };
    row[30]->setNeedsLayout();
    row[3]->setNeedsLayout();
    row[20]->setNeedsLayout();
    row[20]->removeFromSuperview();   // a waiting view that leaves, and is freed
    // This was the last reference after the removal, so the pass must neither visit r20 nor keep a
    // pointer to it.
    row[20].reset();
    row[25]->setNeedsDisplay();
    v["b00"]->exchangeSubviewAtIndex(24, 5);   // r25, one place up since r20 left, goes before r10
    row[25]->setNeedsLayout();
    View::runPasses();
    // b00 is laid out because its subviews changed. r1 has to wait for the next round, and that
    // starts after this round's drawing, so its layout follows the draw of r25.
    EXPECT_EQ(log, (std::vector<std::string>{"layout b00", "layout r3", "layout r25", "layout r10", "layout r30",
                                             "draw r25", "layout r1"}));
}

// Counts the notices that the tint in force has changed, whether it was set here or inherited.
class TintWatcher : public View {
public:
    using View::View;
    int changes = 0;
    void tintColorDidChange() override { ++changes; }
};

TEST_F(ViewTest, TintIsInheritedUntilAViewSetsItsOwn) {
    auto root = std::make_shared<View>();
    auto middle = std::make_shared<View>();
    auto leaf = std::make_shared<TintWatcher>();
    root->addSubview(middle);
    middle->addSubview(leaf);
    EXPECT_TRUE(sameColor(leaf->tintColor(), Color::systemTintColor()));
    // Joining the tree may have sent notices already, so the checks count from here and not from
    // zero.
    int before = leaf->changes;
    root->setTintColor(Color::redColor());
    EXPECT_TRUE(sameColor(leaf->tintColor(), Color::redColor()));
    EXPECT_EQ(leaf->changes, before + 1);
    middle->setTintColor(Color::whiteColor());
    root->setTintColor(Color::blueColor());
    EXPECT_TRUE(sameColor(leaf->tintColor(), Color::whiteColor()));
    // The white tint of middle is the second change. The blue of root stops at middle, so there is
    // no third.
    EXPECT_EQ(leaf->changes, before + 2) << "a change above an own tint does not reach below it";
}

TEST_F(ViewTest, SubviewOrderAndTagsAndCycles) {
    auto root = std::make_shared<View>();
    auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>();
    root->addSubview(a);
    root->addSubview(b);
    // The last subview is the front-most. The list goes from a, b to c, a, b, then a, b, c, and
    // sending b to the back leaves b, a, c.
    root->insertSubviewAtIndex(c, 0);
    root->bringSubviewToFront(c);
    root->sendSubviewToBack(b);
    ASSERT_EQ(root->subviews().size(), 3u);
    EXPECT_EQ(root->subviews()[0], b);
    EXPECT_EQ(root->subviews()[1], a);
    EXPECT_EQ(root->subviews()[2], c);
    c->setTag(7);
    EXPECT_EQ(root->viewWithTag(7), c);
    EXPECT_EQ(root->viewWithTag(8), nullptr);

    a->addSubview(root);   // would make a cycle: refused
    EXPECT_EQ(root->superview(), nullptr);
    // A view has one parent, so adding a to b takes it out of root, whose count drops from 3 to 2.
    b->addSubview(a);      // moves a
    EXPECT_EQ(a->superview(), b);
    EXPECT_EQ(root->subviews().size(), 2u);
    // Watches a without owning it. After the reset the list in b holds the last reference, so
    // removing the view there must destroy it.
    std::weak_ptr<View> weakA = a;
    a.reset();
    b->subviews().front()->removeFromSuperview();
    EXPECT_TRUE(weakA.expired());
}

}  // namespace
