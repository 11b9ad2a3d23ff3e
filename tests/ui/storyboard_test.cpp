/*
 * Builds view controllers and view trees from scenes and nibs that are registered in code, and
 * checks what is made, when, and how it is connected. Registrars at namespace scope store builder
 * functions under names; the tests ask for a name and the loader runs the matching builder. The
 * objects note their waking, loading and segues in one shared log, so a single comparison shows
 * the order across several objects. The fixture empties that log before each test, and some tests
 * clear it again just before the step they examine. Outlets are weak pointers, so they can be
 * locked only while a view tree, a controller or the test holds the object.
 */
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

#include "platform/foundation/Log.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ui;
using Log = std::vector<std::string>;

Log gLog;

// Objects that note their awakening.
class ScaledLabel : public Label {
public:
    using Label::Label;
    // The text is read at waking, after the builder has set it. Waking inside make() would come
    // before setText(), and the log line would lack "Welcome" or "Zone".
    void awakeFromNib() override { gLog.push_back("awake label " + text()); }
};

class ScaledConstraint : public LayoutConstraint {
public:
    double baseUiSize = 320;
    void awakeFromNib() override {
        // Doubles whatever the builder set, so 20 becomes 40. A second waking would give 80, which
        // makes the constant a check that each object wakes once.
        setConstant(constant() * 2);
        gLog.push_back("awake constraint");
    }
};

class WebScreen : public ViewController {
public:
    void awakeFromNib() override { gLog.push_back("awake web"); }
    void viewDidLoad() override { gLog.push_back("web load"); }
};

class RootScreen : public ViewController {
public:
    // The outlets own nothing. The view tree keeps the container, label and constraint alive, and
    // the web screen lives as a child controller or on a navigation stack.
    std::weak_ptr<View> mainWebViewContainerView;
    std::weak_ptr<LayoutConstraint> bottomConstraint;
    std::weak_ptr<ScaledLabel> titleLabel;
    std::weak_ptr<WebScreen> web;
    void awakeFromNib() override { gLog.push_back("awake root"); }
    // Embedding and pushing both pass through here, so `web` follows the latest destination and is
    // empty if that is not a WebScreen. The suffix " from me" shows that the segue names this very
    // controller as its source.
    void prepareForSegue(StoryboardSegue& segue, const ObjectRef&) override {
        web = std::dynamic_pointer_cast<WebScreen>(segue.destinationViewController());
        gLog.push_back("prepare " + segue.identifier() + (segue.sourceViewController().get() == this ? " from me" : ""));
    }
    void viewDidLoad() override {
        // The count is taken at load time: 1 means the embedded child was already attached when
        // the root's viewDidLoad ran.
        gLog.push_back("root load, children " + std::to_string(childViewControllers().size()));
    }
};

// A scene has a function that makes the controller, another that builds its view, and a table of
// segues. Keeping the first two apart is what lets the controller exist and wake long before its
// view does. The closing true marks the scene that instantiateInitialViewController returns.
const StoryboardRegistrar rootScene(
    "Main", "root",
    {[](NibLoader& n) { return n.make<RootScreen>(); },
     [](ViewController& vc, NibLoader& n) -> ViewRef {
         // The unchecked cast relies on the function above, which makes this scene's controller as
         // a RootScreen.
         auto& root = static_cast<RootScreen&>(vc);
         auto view = n.make<View>(Rect{0, 0, 320, 568});
         auto container = n.make<View>(Rect{0, 0, 320, 568});
         auto title = n.make<ScaledLabel>(Rect{0, 0, 100, 20});
         title->setText("Welcome");
         // The container has to go in first, because the layout function below finds it as
         // subviews()[0].
         view->addSubview(container);
         view->addSubview(title);
         auto bottom = n.constraint(view, container, LayoutAttribute::Bottom, view, LayoutAttribute::Bottom, 0, "bottom");
         // The constant is read afresh on every run, so a later setConstant() shows in the next
         // layout pass. With bounds 568 high and a constant of 44 the container becomes 524 high.
         view->setLayoutFunction([bottom](View& v) {
             Rect b = v.bounds();
             v.subviews()[0]->setFrame(Rect{0, 0, b.width(), b.height() - bottom->constant()});
         });
         root.mainWebViewContainerView = container;
         root.bottomConstraint = bottom;
         root.titleLabel = title;
         // Makes the "web" scene a child controller with its view inside the container, and
         // announces it to prepareForSegue as "embedWeb". This happens while the root's view is
         // being built, hence before the root's viewDidLoad.
         n.embed(container, "web", "embedWeb");
         return view;
     },
     {{"showDetail", {SegueKind::Push, "web"}}}},
    true);

// With no view builder the controller still gets a view, which the first test finds inside the
// container.
const StoryboardRegistrar webScene("Main", "web", {[](NibLoader& n) { return n.make<WebScreen>(); }, nullptr, {}});

// The root of the stack is made straight from the "web" scene, a relationship between scenes that
// needs no segue.
const StoryboardRegistrar navScene("Main", "nav", {[](NibLoader& n) {
                                                       return n.make<NavigationController>(n.instantiate("web"));
                                                   },
                                                   nullptr,
                                                   {}});

class Toast : public View {
public:
    using View::View;
    std::weak_ptr<Label> zoneLabel;
    std::weak_ptr<ScaledConstraint> viewHeight;
    void awakeFromNib() override { gLog.push_back("awake toast"); }
};

struct ToastOwner : ui::Object {
    std::weak_ptr<Toast> toast;
};

// The order of the make() calls matters: toast, label and constraint wake in that order, and a
// test compares it.
const NibRegistrar toastNib("InStoreToastNotification", [](NibLoader& n) {
    auto toast = n.make<Toast>(Rect{0, 0, 320, 40});
    auto label = n.make<ScaledLabel>(Rect{10, 10, 300, 20});
    label->setText("Zone");
    toast->addSubview(label);
    auto height = n.make<ScaledConstraint>();
    // No second item: the constraint fixes the toast's own height instead of relating it to
    // another view.
    height->setItems(toast, nullptr);
    height->firstAttribute = LayoutAttribute::Height;
    height->setConstant(20);
    // Makes the toast the constraint's owner, so the weak viewHeight outlet can still be locked
    // after the builder returns.
    toast->addConstraint(height);
    toast->zoneLabel = label;
    toast->viewHeight = height;
    // A load without an owner gives null here and simply skips this outlet; the second load in the
    // nib test takes that path.
    if (auto owner = n.owner<ToastOwner>()) owner->toast = toast;
    // Only the toast is handed over as a top-level object. The label travels inside it as a
    // subview, so the caller gets one object, not two.
    n.addTopLevel(toast);
});

class StoryboardTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        gLog.clear();
    }
};

TEST_F(StoryboardTest, TheInitialSceneLoadsItsViewOutletsAndEmbeddedChildLazily) {
    auto board = Storyboard::storyboardWithName("Main");
    ASSERT_TRUE(board);
    auto root = std::dynamic_pointer_cast<RootScreen>(board->instantiateInitialViewController());
    ASSERT_TRUE(root);
    EXPECT_EQ(gLog, (Log{"awake root"}));
    EXPECT_FALSE(root->isViewLoaded()) << "the view waits for first use";
    EXPECT_EQ(root->storyboard()->name(), "Main");

    gLog.clear();
    auto window = std::make_shared<Window>(Rect{0, 0, 320, 568});
    window->setRootViewController(root);
    // The title wakes before the embedded scene is made, and the web view loads before the root
    // reports its own load. A root screen may therefore use its outlets and its child in
    // viewDidLoad.
    EXPECT_EQ(gLog, (Log{"awake label Welcome", "awake web", "prepare embedWeb from me", "web load", "root load, children 1"}));
    auto container = root->mainWebViewContainerView.lock();
    ASSERT_TRUE(container);
    auto web = root->web.lock();
    ASSERT_TRUE(web);
    EXPECT_EQ(web->parentViewController(), root);
    EXPECT_EQ(web->view()->superview(), container);
    EXPECT_EQ(root->titleLabel.lock()->text(), "Welcome");

    // The in-store mode moves the web client up through the container's bottom constraint.
    window->makeKeyAndVisible();
    // Frames come from the layout function, so a pass has to run before they are read, here and
    // again after the constant changes.
    View::runPasses();
    EXPECT_EQ(web->view()->frame(), (Rect{0, 0, 320, 568}));
    root->bottomConstraint.lock()->setConstant(44);
    View::runPasses();
    EXPECT_EQ(container->frame(), (Rect{0, 0, 320, 524}));
    EXPECT_EQ(web->view()->frame(), (Rect{0, 0, 320, 524})) << "the embedded view follows its container";
    EXPECT_EQ(root->view()->constraintWithIdentifier("bottom"), root->bottomConstraint.lock());
}

TEST_F(StoryboardTest, NibsConnectOwnerAndObjectOutletsAndAwakeEveryObject) {
    auto owner = std::make_shared<ToastOwner>();
    // The returned value keeps the toast alive; the owner's outlet is weak and would not.
    fnd::Value objects = Nib::loadNamed("InStoreToastNotification", owner);
    ASSERT_EQ(objects.count(), 1u);
    auto toast = objects[0].objectAs<Toast>();
    ASSERT_TRUE(toast);
    EXPECT_EQ(owner->toast.lock(), toast);
    EXPECT_EQ(toast->zoneLabel.lock()->text(), "Zone");
    EXPECT_EQ(gLog, (Log{"awake toast", "awake label Zone", "awake constraint"}));
    EXPECT_EQ(toast->viewHeight.lock()->constant(), 40) << "the constraint scaled itself on waking";
    EXPECT_EQ(toast->viewHeight.lock()->owner(), toast);

    // The first toast is still held, so its memory cannot be reused, and a different pointer
    // really means a new object.
    auto again = Nib::loadNamed("InStoreToastNotification", nullptr)[0].objectAs<Toast>();
    EXPECT_NE(again, toast) << "each load builds new objects";
}

TEST_F(StoryboardTest, UnknownNamesAreLoggedAndGiveNothing) {
    // Capturing collects the messages for the checks below, and turning the echo off keeps these
    // expected ones out of the test output.
    fnd::Log::startCapture();
    fnd::Log::setEcho(false);
    EXPECT_EQ(Storyboard::storyboardWithName("InStoreNowhere"), nullptr);
    EXPECT_EQ(Storyboard::storyboardWithName("Main")->instantiateViewControllerWithIdentifier("missing"), nullptr);
    fnd::Value none = Nib::loadNamed("NoSuchNib", nullptr);
    EXPECT_EQ(none.count(), 0u);
    // Indexing an empty result gives a value without an object, so a caller may skip the count and
    // test the pointer.
    EXPECT_EQ(none[0].objectAs<View>(), nullptr);
    auto lines = fnd::Log::captured();
    // Three failed lookups, one line for each, in the order of the calls. The assertion guards the
    // indexing that follows.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("InStoreNowhere"), std::string::npos);
    EXPECT_NE(lines[1].find("missing"), std::string::npos);
    EXPECT_NE(lines[2].find("NoSuchNib"), std::string::npos);
}

TEST_F(StoryboardTest, RelationshipsAndDeclaredSegues) {
    auto board = Storyboard::storyboardWithName("Main");
    auto nav = std::dynamic_pointer_cast<NavigationController>(board->instantiateViewControllerWithIdentifier("nav"));
    ASSERT_TRUE(nav);
    EXPECT_TRUE(std::dynamic_pointer_cast<WebScreen>(nav->topViewController()));

    auto root = std::dynamic_pointer_cast<RootScreen>(board->instantiateInitialViewController());
    // The push segue needs a navigation stack around its source, so the root is wrapped in a
    // controller of its own, not the one from the "nav" scene.
    auto host = std::make_shared<NavigationController>(root);
    auto window = std::make_shared<Window>();
    window->setRootViewController(host);
    window->makeKeyAndVisible();
    // Showing the window loaded the root's view and its embedded web screen. Their lines are
    // dropped so that the front of the log belongs to the pushed screen.
    gLog.clear();
    root->performSegueWithIdentifier("showDetail", nullptr);
    EXPECT_EQ(gLog.front(), "awake web");
    EXPECT_EQ(gLog[1], "prepare showDetail from me");
    EXPECT_EQ(host->viewControllers().size(), 2u);
    // prepareForSegue has moved `web` from the embedded screen to the pushed one, so both sides
    // name the new controller.
    EXPECT_EQ(host->topViewController(), root->web.lock());
}

}  // namespace
