// The in-store controller bases: the red bar, the cart button and its badge, the back and close
// buttons with the title, and the tab root's up/down slide of the in-store root.
#include "instore/InStoreBackAndCloseControllers.h"
#include "instore/InStoreBaseViewController.h"
#include "instore/InStoreMasterController.h"
#include "instore/topBarController.h"

#include "app/MyOrvaneHybridClientAppDelegate.h"

#include "platform/device/Application.h"
#include "platform/ui/BadgeView.h"
#include "platform/ui/NavigationItem.h"

#include "tests/instore/InStoreScreenTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using BasesTest = instoretest::InStoreScreenTest;

// Drives the in-store controllers through the fixture's navigation controller and root: a screen
// is pushed or presented, the driver lays it out and taps a bar button, and the clock is moved on
// by hand before frames, images and notifications are read. Layout comes before the taps, since
// the bar's buttons are looked up as laid-out views. The tab root tests share one slide, whose
// stages last 0.3, 0.15 and 0.15 seconds, so 0.6 seconds brings the root to rest. The cart tests
// read the badge through a helper that returns the first badge among a button's subviews, or null.
ui::BadgeViewRef badgeOf(const ui::ButtonRef& button) {
    for (const ui::ViewRef& v : button->subviews())
        if (auto badge = std::dynamic_pointer_cast<ui::BadgeView>(v)) return badge;
    return nullptr;
}

TEST_F(BasesTest, TheCartButtonShowsTheUnitsAndIsRebuiltAtEachAppearance) {
    auto screen = std::make_shared<InStoreMasterController>();
    nav->pushViewController(screen, false);
    driver.layout();

    auto bar = nav->navigationBar();
    EXPECT_TRUE(ui::sameColor(bar->barTintColor(), ui::Color::colorWithRed(0.929, 0.11, 0.141, 1)));
    EXPECT_FALSE(bar->isTranslucent());
    // The title's font and colour are expected on the appearance shared by navigation bars, not on
    // this one bar.
    fnd::Value title = ui::NavigationBar::appearance().titleTextAttributes;
    EXPECT_EQ(ui::fontOfAttributes(title)->fontName, "OrvaneSorelMediumItalic-Regular");
    EXPECT_EQ(ui::fontOfAttributes(title)->pointSize, 16);
    EXPECT_TRUE(ui::sameColor(ui::colorOfAttributes(title), ui::Color::whiteColor()));

    // An empty cart: the empty icon and no badge.
    ASSERT_TRUE(screen->cartBtn);
    // The bar item wraps the button itself, so the badge looked up below and the later tap concern
    // the same object that the bar shows.
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem()->customView, screen->cartBtn);
    EXPECT_EQ(screen->cartBtn->frame().size, (ui::Size{25, 25}));
    EXPECT_EQ(screen->cartBtn->imageForState(ui::ControlStateBits::Normal)->name(), "Navigation-Icon-Cart-Empty-29-Normal");
    // An empty cart has no badge view at all, rather than one that reads "0".
    EXPECT_FALSE(badgeOf(screen->cartBtn));

    // Two units of one item and one of another, added while another screen covers this one.
    auto other = std::make_shared<ui::ViewController>();
    // Covering the screen makes the later pop a second appearance. The cart changes in between, so
    // a button filled only when the view loads would still show the empty icon.
    nav->pushViewController(other, false);
    // Stored before the adds, so the configured cart size of 5 is in place when 2 + 1 = 3 units go
    // in.
    storeConfig(fnd::Value::dictionary({{"shoppingcart", fnd::Value::dictionary({{"shoppingcartsize", 5}})}}));
    ASSERT_TRUE(CartList::addToCart(cartItem("A", 2)));
    ASSERT_TRUE(CartList::addToCart(cartItem("B", 1)));
    nav->popViewControllerAnimated(false);
    driver.layout();

    auto badge = badgeOf(screen->cartBtn);
    ASSERT_TRUE(badge);
    // The badge counts units, not entries: two entries with quantities 2 and 1 give "3", not "2".
    EXPECT_EQ(badge->badgeText(), "3");
    EXPECT_EQ(badge->badgeScaleFactor(), 0.7);
    EXPECT_FALSE(badge->badgeShining);
    EXPECT_FALSE(badge->badgeFrame);
    EXPECT_EQ(badge->frame().maxX(), 27);   // 2 points beyond the button's right edge
    EXPECT_EQ(badge->frame().y(), 0);
    EXPECT_EQ(screen->cartBtn->imageForState(ui::ControlStateBits::Normal)->name(), "Navigation-Icon-Cart-Full-Grey-46-Normal");

    // The button is the same one, with one action and one badge, however often it is rebuilt.
    auto button = screen->cartBtn;
    // Runs the rebuild directly, without an appearance, on a button that already has its action
    // and badge. That is where a rebuild that merely adds would leave duplicates.
    screen->cartNavigationForwardButton();
    EXPECT_EQ(screen->cartBtn, button);
    // With a second action on the same event, one tap would ask for the cart twice.
    EXPECT_EQ(button->actionCount(ui::ControlEvent::TouchUpInside), 1u);
    int badges = 0;
    // Counts by hand because badgeOf stops at the first match and would hide a second badge.
    for (const ui::ViewRef& v : button->subviews()) badges += std::dynamic_pointer_cast<ui::BadgeView>(v) ? 1 : 0;
    EXPECT_EQ(badges, 1);

    ASSERT_TRUE(driver.tap(button));
    advance(ui::ViewController::kTransitionDuration);
    ASSERT_TRUE(screen->presentedViewController());
    EXPECT_EQ(screen->presentedViewController()->title(), "cart");
}

TEST_F(BasesTest, BackScreensPopAndCloseScreensDismissUnderTheirTitle) {
    auto back = std::make_shared<InStoreBackController>();
    back->displayTitle = "Workshops";
    // A plain screen goes underneath first, so that the back button has something to return to.
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    nav->pushViewController(back, false);
    driver.layout();
    EXPECT_EQ(back->title(), "Workshops");
    auto left = back->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(left);
    EXPECT_EQ(left->image->name(), "Header-Icon-Arrow-Back-White-16-Normal");
    EXPECT_EQ(left->title, "");
    EXPECT_TRUE(ui::sameColor(nav->navigationBar()->tintColor(), ui::Color::whiteColor()));
    ASSERT_TRUE(driver.tapBarButtonItem(left));
    advance(ui::ViewController::kTransitionDuration);
    // Two screens were pushed and one is left, so the tap popped just the back screen.
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    auto close = std::make_shared<InStoreCloseController>();
    close->displayTitle = "Protection";
    // The close screen is the root of its own navigation controller, which gives it a bar for its
    // title and button. With nothing below it to pop to, leaving means dismissing the whole modal.
    auto modal = std::make_shared<ui::NavigationController>(close);
    root->presentViewController(modal, false);
    driver.layout();
    EXPECT_EQ(close->title(), "Protection");
    // From here `left` is the modal's button; the back screen's item was popped with its screen.
    left = close->navigationItem()->leftBarButtonItem();
    EXPECT_EQ(left->image->name(), "Header-Icon-Close-Grey-24-Normal");
    ASSERT_TRUE(driver.tapBarButtonItem(left));
    advance(ui::ViewController::kTransitionDuration);
    EXPECT_FALSE(root->presentedViewController());
}

// A tab root whose layout has the top bar's placeholder.
std::shared_ptr<InStoreBaseViewController> makeTabRoot() {
    auto screen = std::make_shared<InStoreBaseViewController>();
    // The loader stands in for a layout file and builds the view when the controller needs it. The
    // view is 504 high: the 568-point screen less 64 for the bars.
    screen->setViewLoader([](ui::ViewController& controller) {
        auto view = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 504});
        auto placeholder = std::make_shared<topBarContainerController>(ui::Rect{0, 0, 320, 40});
        // With no second item, the constraint is a plain height: multiplier 1 and constant 40, the
        // same as the placeholder's frame.
        auto height = ui::LayoutConstraint::constraintWithItem(placeholder, ui::LayoutAttribute::Height,
                                                               ui::LayoutRelation::Equal, nullptr,
                                                               ui::LayoutAttribute::NotAnAttribute, 1, 40);
        placeholder->addConstraint(height);
        placeholder->height = height;
        view->addSubview(placeholder);
        // The cast holds because this loader is installed on the InStoreBaseViewController made
        // above and on no other controller.
        auto& tabRoot = static_cast<InStoreBaseViewController&>(controller);
        // The tab root's link to the placeholder is weak (it is read with lock() below), so the
        // view must own the placeholder, as it does from addSubview on.
        tabRoot.topBarContainer = placeholder;
        controller.setView(view);
    });
    return screen;
}

// The slide button shows only an arrow: the bundle's own picture, by which a person (and the
// scenario runner) finds it. Slid down, the button hides with the bar and holds the other arrow.
TEST_F(BasesTest, TheUpDownButtonShowsItsArrowAndIsFoundByIt) {
    auto screen = makeTabRoot();
    nav->pushViewController(screen, false);
    driver.layout();
    auto shownBy = [&](const std::string& name) {
        return driver.findAll<ui::Button>([&](ui::Button& b) {
            auto image = b.currentImage();
            return b.currentTitle().empty() && image && image->name() == name;
        });
    };
    // Counts opaque white pixels in RGBA data, four bytes at a time. The i + 3 bound keeps the
    // last read inside the buffer, also when it is empty.
    auto whitePixels = [](const ui::ImageRef& image) {
        std::size_t white = 0;
        const auto& px = image->rgba();
        for (std::size_t i = 0; i + 3 < px.size(); i += 4)
            if (px[i] == 255 && px[i + 1] == 255 && px[i + 2] == 255 && px[i + 3] == 255) ++white;
        return white;
    };
    const char* kDown = "Header-Icon-Arrow-Down-White-16-Normal";
    // The second round starts from the state that the first slide down and up left behind, so an
    // arrow or button not restored would show there.
    for (int round = 0; round < 2; ++round) {
        auto found = shownBy(kDown);
        ASSERT_EQ(found.size(), 1u) << "round " << round;
        EXPECT_EQ(found[0], nav->navigationBar()->viewForItem(screen->m_navUpDown));
        EXPECT_GT(found[0]->frame().width(), 0);
        ui::ImageRef arrow = found[0]->currentImage();
        EXPECT_EQ(arrow->size(), (ui::Size{16, 16}));
        // Name and size could be right for a blank picture; the pixel count shows that something
        // is drawn.
        EXPECT_GT(whitePixels(arrow), 40u) << "no white arrow is drawn";

        ASSERT_TRUE(driver.tap(found[0]));
        advance(0.6);
        EXPECT_EQ(root->view()->frame().y(), 524);
        ASSERT_EQ(screen->m_navUpDown->image->name(), "Header-Icon-Arrow-Up-White-16-Normal");
        EXPECT_EQ(screen->m_navUpDown->image->size(), (ui::Size{16, 16}));
        EXPECT_GT(whitePixels(screen->m_navUpDown->image), 40u) << "no white arrow is drawn";
        // Both arrows are 16 x 16, so differing bytes mean two different pictures and not one
        // picture under two names.
        EXPECT_NE(screen->m_navUpDown->image->rgba(), arrow->rgba());

        // Slid down, the bar is out of sight: slide the root up again without it.
        screen->navUpDown(*screen->m_navUpDown);
        advance(0.6);
        EXPECT_EQ(root->view()->frame().y(), 0);
    }
}

// Starts with the root slid down, then follows one slide up and one slide down. Checks at each
// stage where the root is, and which of title bar, container and status bar style has already
// changed.
TEST_F(BasesTest, TheUpDownButtonSlidesTheRootInThreeStages) {
    // Slid down to its title bar: 568 - (64 - 20).
    root->view()->setFrame({0, 524, 320, 568});
    // The slide up is expected to copy this title into the title label.
    root->currentTitle = "Explore";
    auto screen = makeTabRoot();
    nav->pushViewController(screen, false);
    driver.layout();

    ASSERT_TRUE(screen->topBarController);
    // The layout supplies just the empty placeholder; the screen makes the bar and puts it inside.
    EXPECT_EQ(screen->topBarController->superview(), screen->topBarContainer.lock());
    EXPECT_TRUE(ui::sameColor(nav->navigationBar()->tintColor(), ui::Color::whiteColor()));
    // The toast container is the last subview, so it lies above the rest, and it must let touches
    // through to what is below.
    auto toastContainer = screen->view()->subviews().back();
    EXPECT_FALSE(toastContainer->isUserInteractionEnabled());
    EXPECT_EQ(toastContainer->frame().y(), 568 - 112 - 40);

    ASSERT_EQ(screen->navigationItem()->leftBarButtonItem(), screen->m_navUpDown);
    EXPECT_EQ(screen->m_navUpDown->image->name(), "Header-Icon-Arrow-Up-White-16-Normal");
    EXPECT_EQ(screen->m_navUpDown->style, ui::BarButtonItemStyle::Bordered);

    auto& app = dev::Application::sharedApplication();
    // `after` is the time since the previous stage, not since the tap; `y` is the root's expected
    // top edge.
    struct Stage {
        double after;
        double y;
    };
    auto expectStages = [&](std::vector<Stage> stages) {
        for (const Stage& stage : stages) {
            advance(stage.after);
            EXPECT_EQ(root->view()->frame().y(), stage.y) << "after " << stage.after;
        }
    };

    ASSERT_TRUE(driver.tapBarButtonItem(screen->m_navUpDown));
    EXPECT_EQ(titleLabel->text(), "Explore");
    EXPECT_EQ(postedNotifications(kOverlayStatusNotification).back().object, fnd::Value(1));
    EXPECT_EQ(screen->m_navUpDown->image->name(), "Header-Icon-Arrow-Down-White-16-Normal");
    EXPECT_FALSE(container->isHidden());
    EXPECT_TRUE(titleBar->isHidden());
    // A frame reads as its stage's target once that stage starts. So y is 0 right after the tap,
    // 22 at 0.3 seconds when the root bounces back down, and 0 again at 0.45.
    expectStages({{0, 0}, {0.3, 22}, {0.15, 0}});
    EXPECT_NE(app.statusBarStyle(), dev::StatusBarStyle::LightContent);
    // The light status bar waits for the last stage to end: 0.3 + 0.15 + 0.15 = 0.6 seconds after
    // the tap.
    advance(0.15);
    EXPECT_EQ(app.statusBarStyle(), dev::StatusBarStyle::LightContent);

    ASSERT_TRUE(driver.tapBarButtonItem(screen->m_navUpDown));
    auto navDown = postedNotifications("NavDown");
    // One post after two taps: the slide up sent none.
    ASSERT_EQ(navDown.size(), 1u);
    auto statuses = postedNotifications(kOverlayStatusNotification);
    EXPECT_EQ(statuses.back().object, fnd::Value(0));
    EXPECT_EQ(screen->m_navUpDown->image->name(), "Header-Icon-Arrow-Up-White-16-Normal");
    // Unlike on the way up, the status bar style changes at once.
    EXPECT_EQ(app.statusBarStyle(), dev::StatusBarStyle::Default);
    expectStages({{0, 524}});
    EXPECT_TRUE(titleBar->isHidden());
    EXPECT_FALSE(container->isHidden());
    // The bounce mirrors the one at the top: 524 - 22 = 502. Title bar and container swap here, at
    // 0.3 seconds, and not at the tap, so the container stays visible while the root travels down.
    expectStages({{0.3, 502}});
    EXPECT_FALSE(titleBar->isHidden());
    EXPECT_TRUE(container->isHidden());
    expectStages({{0.15, 524}, {0.15, 524}});
}

}  // namespace
