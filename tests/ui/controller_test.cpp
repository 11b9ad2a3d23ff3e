/*
 * Pins down the order of life-cycle callbacks as screens are shown, pushed, presented, embedded,
 * switched by tabs and rotated. Test screens append their callbacks to one shared log, so the
 * order between different controllers can be compared as well as the order within one. A test
 * acts, takes the log and compares it, which leaves the log empty for the next step. Animated
 * transitions split in two: the first callbacks arrive with the call, the rest once the clock has
 * been advanced by the transition's duration. Notices to the navigation delegate come later still,
 * on a turn of the run loop.
 */
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"

#include "platform/device/Screen.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ui;
using Log = std::vector<std::string>;

// Shared by every screen in a test and emptied in SetUp, so entries left by an earlier test cannot
// show up in a comparison.
Log gLog;

// Hands over everything logged since the last call and empties the log by swapping. A step whose
// callbacks don't matter must still be followed by a call, or its entries turn up in the next
// comparison.
Log take() {
    Log out;
    out.swap(gLog);
    return out;
}

// A screen that writes its life cycle into the log.
class Screen : public ViewController {
public:
    // The name is only the prefix for log entries and is separate from the title, which the
    // delegate watchers record. Tests that use a watcher set both.
    explicit Screen(std::string name) : name_(std::move(name)) {}
    void viewDidLoad() override { note("load"); }
    void viewWillAppear(bool) override { note("will appear"); }
    void viewDidAppear(bool) override { note("did appear"); }
    void viewWillDisappear(bool) override { note("will disappear"); }
    void viewDidDisappear(bool) override { note("did disappear"); }
    // A null parent means that the screen is leaving its container, and the log words it that way.
    void willMoveToParentViewController(ViewController* p) override { note(p ? "will move in" : "will move out"); }
    void didMoveToParentViewController(ViewController* p) override { note(p ? "did move in" : "did move out"); }

private:
    void note(const std::string& what) { gLog.push_back(name_ + " " + what); }
    std::string name_;
};

std::shared_ptr<Screen> screen(const std::string& name) { return std::make_shared<Screen>(name); }

struct NavWatcher : NavigationControllerDelegate {
    Log shown;
    void navigationControllerDidShowViewControllerAnimated(NavigationController&, ViewController& vc, bool) override {
        shown.push_back(vc.title());
    }
};

class ControllerTest : public testsupport::AppTest {
protected:
    // The window is created after the base set-up and without a frame, so it takes the main
    // screen's size.
    void SetUp() override {
        AppTest::SetUp();
        gLog.clear();
        window = std::make_shared<Window>();
    }
    void show(const ViewControllerRef& root) {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    WindowRef window;
};

TEST_F(ControllerTest, TheRootAppearsWhenTheWindowShows) {
    auto a = screen("A");
    window->setRootViewController(a);
    // Setting the root of a window that is not yet visible loads the view but sends no appearance
    // callbacks; those wait for the window to show.
    EXPECT_EQ(take(), (Log{"A load"}));
    window->makeKeyAndVisible();
    EXPECT_EQ(take(), (Log{"A will appear", "A did appear"}));
    EXPECT_EQ(a->view()->frame(), window->bounds());
    window->setRootViewController(screen("B"));
    // In a visible window the old root disappears completely before the new one even loads its
    // view.
    EXPECT_EQ(take(), (Log{"A will disappear", "A did disappear", "B load", "B will appear", "B did appear"}));
}

TEST_F(ControllerTest, PushAndPopRunTheLifeCycleInOrder) {
    auto a = screen("A"), b = screen("B");
    a->setTitle("A");
    b->setTitle("B");
    auto nav = std::make_shared<NavigationController>(a);
    auto watcher = std::make_shared<NavWatcher>();
    nav->setDelegate(watcher);
    // Discards what building the navigation controller around its first screen has logged.
    take();
    show(nav);
    EXPECT_EQ(take(), (Log{"A load", "A will appear", "A did appear"}));
    // The delegate's notice is queued, not sent during the showing, so the run loop has to turn
    // before it can be checked.
    fnd::RunLoop::main().runPending();
    EXPECT_EQ(watcher->shown, (Log{"A"})) << "didShow also for the first controller shown";

    nav->pushViewController(b, true);
    // The first half of the push: the new screen loads and both screens are told what is about to
    // happen. No "did" callback comes before the clock is advanced.
    EXPECT_EQ(take(), (Log{"B will move in", "B load", "A will disappear", "B will appear"}));
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_EQ(b->navigationController(), nav);
    advance(ViewController::kTransitionDuration);
    EXPECT_EQ(take(), (Log{"A did disappear", "B did appear", "B did move in"}));
    EXPECT_EQ(watcher->shown, (Log{"A", "B"}));
    EXPECT_EQ(a->view()->superview(), nullptr) << "the covered screen's view leaves the window";
    EXPECT_EQ(nav->navigationBar()->backButton()->currentTitle(), "A");

    // The test gives up its own reference so that the navigation stack is what keeps B alive. The
    // pointer returned by the pop is a temporary that ends with its statement.
    std::weak_ptr<Screen> weakB = b;
    b.reset();
    EXPECT_EQ(nav->popViewControllerAnimated(true)->title(), "B");
    EXPECT_EQ(take(), (Log{"B will move out", "B will disappear", "A will appear"}));
    EXPECT_EQ(nav->viewControllers().size(), 1u) << "the stack changes at once";
    advance(ViewController::kTransitionDuration);
    EXPECT_EQ(take(), (Log{"B did disappear", "A did appear", "B did move out"}));
    fnd::RunLoop::main().runPending();
    EXPECT_TRUE(weakB.expired()) << "a popped screen is freed";
    EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr) << "the root stays";

    // Not animated: everything at once; setting the stack shows the new top.
    nav->pushViewController(screen("C"), false);
    nav->pushViewController(screen("D"), false);
    take();
    nav->popToRootViewControllerAnimated(false);
    // C was covered by D and so was not on screen: it gets the move-out callbacks but no disappear
    // ones. Only D and A, the two ends of the visible change, log appearance.
    EXPECT_EQ(take(), (Log{"C will move out", "D will move out", "D will disappear", "A will appear", "D did disappear",
                           "A did appear", "C did move out", "D did move out"}));
    auto e = screen("E");
    e->setTitle("E");
    // Replacing the whole stack removes A and adds E in one step, so the move callbacks for both
    // enclose a single appearance change.
    nav->setViewControllers({e}, false);
    EXPECT_EQ(take(), (Log{"A will move out", "E will move in", "E load", "A will disappear", "E will appear",
                           "A did disappear", "E did appear", "A did move out", "E did move in"}));
    EXPECT_EQ(watcher->shown, (Log{"A", "B", "A"})) << "didShow comes on a later turn";
    fnd::RunLoop::main().runPending();
    // The fourth entry is from the pop to the root and the fifth from the new stack. The notices
    // for C and D are dropped, because both screens were freed before the loop turned.
    EXPECT_EQ(watcher->shown, (Log{"A", "B", "A", "A", "E"})) << "none for the screens freed meanwhile";
}

TEST_F(ControllerTest, APresentationFromAChildBelongsToTheRoot) {
    auto root = screen("R"), child = screen("C"), modal = screen("P");
    show(root);
    // Adding the child sends "will move in" by itself, but "did move in" is left to the caller.
    // The view is inserted between the two, which is why loading and appearing are logged there.
    root->addChildViewController(child);
    root->view()->addSubview(child->view());
    child->didMoveToParentViewController(root.get());
    EXPECT_EQ(take(), (Log{"R load", "R will appear", "R did appear", "C will move in", "C load", "C will appear",
                           "C did appear", "C did move in"}));

    bool presented = false;
    child->presentViewController(modal, true, [&] { presented = true; });
    // The child asked for the presentation, but the root carries it out, so the root and its
    // visible child both disappear.
    EXPECT_EQ(take(), (Log{"P load", "R will disappear", "C will disappear", "P will appear"}));
    EXPECT_TRUE(modal->isBeingPresented());
    advance(ViewController::kTransitionDuration);
    EXPECT_EQ(take(), (Log{"R did disappear", "C did disappear", "P did appear"}));
    EXPECT_TRUE(presented);
    EXPECT_EQ(modal->presentingViewController(), root);
    EXPECT_EQ(root->presentedViewController(), modal);
    // The child reports the same presented controller as the root, although the modal names only
    // the root as its presenter.
    EXPECT_EQ(child->presentedViewController(), modal);
    EXPECT_EQ(root->view()->window(), nullptr) << "a full-screen presentation takes the presenter off screen";
    EXPECT_EQ(window->topViewController(), modal);

    // Capturing starts before the refused presentation so that its message is there to be
    // examined.
    fnd::Log::startCapture();
    child->presentViewController(screen("X"), false);
    EXPECT_EQ(root->presentedViewController(), modal) << "one presentation at a time";
    // Reading the last message of an empty list would be undefined, so the test stops here if
    // nothing was captured.
    ASSERT_FALSE(fnd::Log::captured().empty());
    EXPECT_NE(fnd::Log::captured().back().find("which is already presenting"), std::string::npos);
    take();

    bool dismissed = false;
    root->dismissViewControllerAnimated(true, [&] { dismissed = true; });
    EXPECT_TRUE(modal->isBeingDismissed());
    // The link between the two controllers outlives the call and is cleared only when the
    // animation has finished.
    EXPECT_EQ(root->presentedViewController(), modal) << "until the transition ends";
    advance(ViewController::kTransitionDuration);
    // The log is taken once after the clock moves, so both halves of the dismissal appear in one
    // list.
    EXPECT_EQ(take(), (Log{"P will disappear", "R will appear", "C will appear", "P did disappear", "R did appear",
                           "C did appear"}));
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(modal->presentingViewController(), nullptr);
    EXPECT_EQ(root->view()->window(), window);
    EXPECT_EQ(window->subviews().front(), root->view());
}

TEST_F(ControllerTest, DismissingFromInsideAPresentedStackOrFromBelowTakesEverythingAbove) {
    auto root = screen("R");
    show(root);
    auto a = screen("A"), b = screen("B");
    auto nav = std::make_shared<NavigationController>(a);
    root->presentViewController(nav, false);
    nav->pushViewController(b, false);
    take();
    // B was not presented itself; the request passes up to the navigation controller that was. A
    // is covered by B in that stack and logs nothing.
    b->dismissViewControllerAnimated(false);   // a screen pushed inside the presented stack
    EXPECT_EQ(take(), (Log{"B will disappear", "R will appear", "B did disappear", "R did appear"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);

    auto p1 = screen("P1"), p2 = screen("P2");
    root->presentViewController(p1, false);
    p1->presentViewController(p2, false);
    // A presented screen becomes the presenter of the next one, unlike a child, whose request goes
    // to the root.
    EXPECT_EQ(p2->presentingViewController(), p1);
    take();
    root->dismissViewControllerAnimated(false);
    EXPECT_EQ(take(), (Log{"P2 will disappear", "R will appear", "P2 did disappear", "R did appear"}))
        << "the covered middle presentation leaves without callbacks";
    EXPECT_EQ(p1->presentedViewController(), nullptr);
    EXPECT_EQ(window->topViewController(), root);
    std::weak_ptr<Screen> gone1 = p1, gone2 = p2;
    // The test's references have to go before the check, which then shows that neither the window
    // nor the two controllers keep each other alive.
    p1.reset();
    p2.reset();
    EXPECT_TRUE(gone1.expired() && gone2.expired()) << "dismissed screens are freed";

    root->dismissViewControllerAnimated(false);   // nothing presented: nothing happens
    EXPECT_TRUE(take().empty());
}

TEST_F(ControllerTest, AChildViewShownInAVisibleParentAppearsAndDisappears) {
    auto root = screen("R"), overlay = screen("O");
    show(root);
    take();
    root->addChildViewController(overlay);
    root->view()->addSubview(overlay->view());
    overlay->didMoveToParentViewController(root.get());
    EXPECT_EQ(take(), (Log{"O will move in", "O load", "O will appear", "O did appear", "O did move in"}));
    EXPECT_EQ(overlay->parentViewController(), root);
    // Leaving mirrors joining: here the caller sends "will move out", and removing the child from
    // its parent sends "did move out". Taking the view out in between gives the disappear
    // callbacks.
    overlay->willMoveToParentViewController(nullptr);
    overlay->view()->removeFromSuperview();
    overlay->removeFromParentViewController();
    EXPECT_EQ(take(), (Log{"O will move out", "O will disappear", "O did disappear", "O did move out"}));
    EXPECT_TRUE(root->childViewControllers().empty());
}

struct TabWatcher : TabBarControllerDelegate {
    // While false, B is refused by its title and other tabs are still allowed.
    bool allowB = true;
    Log selected;
    bool tabBarControllerShouldSelectViewController(TabBarController&, ViewController& vc) override {
        return allowB || vc.title() != "B";
    }
    void tabBarControllerDidSelectViewController(TabBarController&, ViewController& vc) override {
        selected.push_back(vc.title());
    }
};

TEST_F(ControllerTest, TabsSwitchThroughTheTabBar) {
    auto a = screen("A"), b = screen("B");
    a->setTitle("A");
    b->setTitle("B");
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({a, b});
    auto watcher = std::make_shared<TabWatcher>();
    tabs->setDelegate(watcher);
    // Both screens join the container at once, but neither loads a view; after the window shows,
    // only A has loaded.
    EXPECT_EQ(take(), (Log{"A will move in", "A did move in", "B will move in", "B did move in"}));
    show(tabs);
    EXPECT_EQ(take(), (Log{"A load", "A will appear", "A did appear"}));
    TestDriver driver;
    watcher->allowB = false;
    // The result only says that the tab was found and touched. The delegate refused, so both the
    // index and the bar's selected item stay with A.
    EXPECT_TRUE(driver.selectTab("B"));
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_EQ(tabs->tabBar()->selectedItem(), a->tabBarItem());
    watcher->allowB = true;
    driver.selectTab("B");
    EXPECT_EQ(tabs->selectedViewController(), b);
    // This log spans the refused and the accepted attempt, yet it holds a single switch.
    EXPECT_EQ(take(), (Log{"B load", "A will disappear", "B will appear", "A did disappear", "B did appear"}));
    EXPECT_EQ(watcher->selected, (Log{"B"}));
    EXPECT_EQ(b->tabBarController(), tabs);
}

TEST_F(ControllerTest, WindowsAndDefaultViewsTakeTheScreensSize) {
    struct Case {
        dev::ScreenPreset preset;
        Size size;
    };
    const Case cases[] = {{dev::ScreenPreset::Phone35, {320, 480}}, {dev::ScreenPreset::Phone4, {320, 568}},
                          {dev::ScreenPreset::Phone47, {375, 667}}, {dev::ScreenPreset::Phone55, {414, 736}},
                          {dev::ScreenPreset::Tablet, {768, 1024}}};
    for (const Case& c : cases) {
        // The preset has to be applied before the window and the controller are made, because both
        // take their size from the screen at that point.
        dev::Screen::mainScreen().usePreset(c.preset);
        EXPECT_EQ(std::make_shared<Window>()->frame(), (Rect{Point{}, c.size}));
        EXPECT_EQ(std::make_shared<ViewController>()->view()->bounds().size, c.size);
    }
}

// Differs from the logging screen only in allowing portrait alone, which lets the rotation test
// tell a refusing controller from a permissive one.
class Portrait : public Screen {
public:
    using Screen::Screen;
    InterfaceOrientationMask supportedInterfaceOrientations() const override { return OrientationMask::Portrait; }
};

TEST_F(ControllerTest, RotationFollowsTheTopControllersRules) {
    auto root = std::make_shared<Portrait>("R");
    show(root);
    EXPECT_FALSE(root->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft));
    EXPECT_TRUE(root->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::Portrait));
    EXPECT_FALSE(window->attemptRotationToDeviceOrientation(InterfaceOrientation::LandscapeLeft));
    EXPECT_EQ(window->orientation(), InterfaceOrientation::Portrait);

    auto nav = std::make_shared<NavigationController>(screen("N"));
    root->presentViewController(nav, false);
    // The same window refused this direction a moment ago. The presented navigation controller is
    // now on top, so its rules decide and the portrait-only root no longer counts.
    EXPECT_TRUE(window->attemptRotationToDeviceOrientation(InterfaceOrientation::LandscapeLeft));
    EXPECT_EQ(nav->interfaceOrientation(), InterfaceOrientation::LandscapeLeft);
    // These rules belong to the class, not to this one controller, so they would also govern
    // navigation controllers in later tests if they were not reset below.
    NavigationController::setClassOrientationRules(false, OrientationMask::Portrait);
    EXPECT_FALSE(nav->shouldAutorotate());
    EXPECT_FALSE(window->attemptRotationToDeviceOrientation(InterfaceOrientation::LandscapeRight));
    NavigationController::resetClassOrientationRules();
    EXPECT_TRUE(nav->shouldAutorotate());
}

}  // namespace
