/*
 * Puts a small cart screen into a navigation controller and a key window, then works it through
 * TestDriver as a person would. The fixture rebuilds that tree for each test, so every test starts
 * from the same views. One test compares the driver's text outline, one its lookups, typing and
 * memory warning, and one its taps on the navigation bar. Results are read back from the screen,
 * from counters and from the posted notifications.
 */
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include "platform/foundation/NotificationCenter.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using namespace ui;

class Cart : public ViewController {
public:
    int warnings = 0;
    // Gives each driver rule a view to act on: a plain label, a disabled button, a hidden label
    // and a field with only a placeholder. The outline test spells out these frames and texts, so
    // a change here must be made there too.
    void loadView() override {
        auto root = std::make_shared<View>(Rect{0, 0, 320, 568});
        auto total = std::make_shared<Label>(Rect{10, 500, 100, 20});
        total->setText("$0.00");
        auto checkout = Button::buttonWithType(ButtonType::System);
        checkout->setTitle("Check Out");
        checkout->setFrame(Rect{200, 500, 100, 44});
        checkout->setTag(3);
        checkout->setEnabled(false);
        auto empty = std::make_shared<Label>(Rect{0, 200, 320, 20});
        empty->setText("Your cart is empty");
        empty->setHidden(true);
        auto email = std::make_shared<TextField>(Rect{10, 100, 300, 30});
        email->placeholder = "E-mail";
        email->accessibilityIdentifier = "email";
        // The order of this list is the order of the lines in the outline. The ViewRef casts give
        // the braces one element type to deduce.
        for (ViewRef v : {ViewRef(total), ViewRef(checkout), ViewRef(empty), ViewRef(email)}) root->addSubview(v);
        setView(root);
        setTitle("Cart");
    }
    void didReceiveMemoryWarning() override { ++warnings; }
};

class DriverTest : public testsupport::AppTest {
protected:
    // The cart is the root of the stack, so no back button exists until a test pushes something.
    // Making the window key gives the outline its "[key]".
    void SetUp() override {
        AppTest::SetUp();
        cart = std::make_shared<Cart>();
        nav = std::make_shared<NavigationController>(cart);
        window = std::make_shared<Window>(Rect{0, 0, 320, 568});
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
    std::shared_ptr<Cart> cart;
    NavigationControllerRef nav;
    WindowRef window;
    TestDriver driver;
};

TEST_F(DriverTest, TheOutlineListsVisibleViewsWithTheirTexts) {
    // Each level indents by two spaces, and the hidden label is absent by default. The bar centres
    // its title: (320 - 35) / 2 = 142.5 and (44 - 19) / 2 = 12.5.
    EXPECT_EQ(driver.outline(),
              "Window [key] (0 0; 320 568)\n"
              "  View (0 0; 320 568)\n"
              "    View (0 0; 320 568)\n"
              "      Label \"$0.00\" (10 500; 100 20)\n"
              "      Button \"Check Out\" [disabled] tag=3 (200 500; 100 44)\n"
              "      TextField [E-mail] #email (10 100; 300 30)\n"
              "    NavigationBar (0 20; 320 44)\n"
              "      Label \"Cart\" (142.5 12.5; 35 19)\n");
    OutlineOptions all;
    all.frames = false;
    all.hidden = true;
    // With frames off the line ends right after its flags, which is why the searched text can
    // close with a newline.
    std::string full = driver.outline(all);
    EXPECT_NE(full.find("      Label \"Your cart is empty\" [hidden]\n"), std::string::npos);
}

TEST_F(DriverTest, FindingByClassTextTagAndAccessibility) {
    EXPECT_EQ(driver.findByText("Check Out"), driver.findByTag(3));
    EXPECT_EQ(driver.findByText("Your cart is empty"), nullptr) << "hidden views are not found";
    // An empty field is found by its placeholder; once typed into, it is found by its content.
    EXPECT_EQ(driver.findByText("E-mail"), driver.findByAccessibility("email"));
    EXPECT_EQ(driver.findAll<Label>().size(), 2u) << "the total and the bar's title";
    auto field = driver.find<TextField>();
    ASSERT_TRUE(field);
    EXPECT_TRUE(driver.type(field, "a@b.c"));
    EXPECT_EQ(driver.findByText("a@b.c"), field);
    EXPECT_FALSE(driver.tapText("Check Out")) << "disabled";

    driver.simulateMemoryWarning();
    EXPECT_EQ(cart->warnings, 1);
    EXPECT_EQ(postedNotifications("UIApplicationDidReceiveMemoryWarningNotification").size(), 1u);
}

TEST_F(DriverTest, BarButtonsAndTheBackButtonAreTappedThroughTheBar) {
    int closes = 0;
    auto close = std::make_shared<BarButtonItem>("Close", BarButtonItemStyle::Bordered, [&](BarButtonItem&) { ++closes; });
    cart->navigationItem()->setLeftBarButtonItem(close);
    EXPECT_TRUE(driver.tapBarButtonItem(close));
    EXPECT_EQ(closes, 1);
    // A disabled item drops its action even when it is sent directly, so the count stays at 1.
    close->enabled = false;
    close->sendAction();
    EXPECT_EQ(closes, 1);

    auto detail = std::make_shared<ViewController>();
    detail->setTitle("Details");
    nav->pushViewController(detail, false);
    EXPECT_TRUE(driver.isShowing("Details"));
    EXPECT_EQ(nav->navigationBar()->backButton()->currentTitle(), "Cart");
    EXPECT_TRUE(driver.tapBack());
    // Going back runs a transition, so the clock is moved past it before the top controller is
    // read.
    advance(ViewController::kTransitionDuration);
    EXPECT_EQ(nav->topViewController(), cart);
    EXPECT_FALSE(driver.tapBack()) << "no back button on the root";
}

}  // namespace
