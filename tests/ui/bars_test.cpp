/*
 * Checks how class-wide appearance settings reach navigation bars, bar button items and tab items,
 * and how launching from a storyboard produces a window. The first two tests write styles through
 * static appearance proxies, build bars, and read back the colours, fonts and images those bars
 * resolve. The proxies outlive a single test, so the fixture clears them at the end. The launch
 * test relies on a storyboard registered at namespace scope and on a delegate that records what
 * already existed when each callback ran.
 */
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TestDriver.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using namespace ui;

class BarsTest : public testsupport::AppTest {
protected:
    void TearDown() override {
        // Without this reset, a colour or font set through a proxy here would also style the bars
        // of later tests in the same process.
        resetAppearanceProxies();
        AppTest::TearDown();
    }
};

// Packs a colour and a font into the dictionary form that title attributes take, each wrapped in
// its own Value under its attribute key.
fnd::Value attributes(const ColorRef& color, const FontRef& font) {
    return fnd::Value::dictionary({{kForegroundColorAttributeName, fnd::Value(color)}, {kFontAttributeName, fnd::Value(font)}});
}

TEST_F(BarsTest, BarsTakeTheirClassAppearanceUnlessTheyHaveTheirOwn) {
    auto red = Color::colorWithRed(0.929, 0.11, 0.141, 1);
    // The proxies are filled before the navigation controller exists and nothing is set on the bar
    // itself, so the values read back below can only come from its class.
    NavigationBar::appearance().setTitleTextAttributes(
        attributes(Color::whiteColor(), Font::fontWithName("OrvaneSorelMediumItalic-Regular", 16)));
    NavigationBar::appearance().setBarTintColor(red);

    auto screen = std::make_shared<ViewController>();
    screen->setTitle("Cart");
    auto nav = std::make_shared<NavigationController>(screen);
    auto window = std::make_shared<Window>();
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    auto bar = nav->navigationBar();
    EXPECT_TRUE(sameColor(bar->barTintColor(), red));
    EXPECT_EQ(bar->titleLabel()->font()->fontName, "OrvaneSorelMediumItalic-Regular");
    EXPECT_TRUE(sameColor(bar->titleLabel()->textColor(), Color::whiteColor()));

    // A value set on the bar wins over the class value: the proxy still says red while the bar now
    // reports black.
    bar->setBarTintColor(Color::blackColor());
    bar->setTranslucent(false);
    View::runPasses();
    EXPECT_TRUE(sameColor(bar->barTintColor(), Color::blackColor()));
    EXPECT_EQ(nav->contentFrame().y(), 64) << "below an opaque bar under the status bar";
    // Clearing the proxies empties the class attributes but leaves the bar's own black, which
    // shows that the two are stored apart.
    resetAppearanceProxies();
    EXPECT_FALSE(NavigationBar::appearance().titleTextAttributes);
    EXPECT_TRUE(sameColor(bar->barTintColor(), Color::blackColor()));

    // Bar button items take the bar's tint and their class's title attributes.
    BarButtonItem::appearance().setTitleTextAttributes(attributes(Color::whiteColor(), Font::systemFontOfSize(12)),
                                                       ControlStateBits::Normal);
    bar->setTintColor(Color::whiteColor());
    auto item = std::make_shared<BarButtonItem>("Done", BarButtonItemStyle::Done);
    screen->navigationItem()->setRightBarButtonItem(item);
    auto button = std::dynamic_pointer_cast<Button>(bar->viewForItem(item));
    // Later lines dereference the button, so a failed cast has to end the test here.
    ASSERT_TRUE(button);
    EXPECT_DOUBLE_EQ(button->titleLabel()->font()->pointSize, 12);
    EXPECT_TRUE(sameColor(button->tintColor(), Color::whiteColor()));
}

TEST_F(BarsTest, TabItemsShowTheirSelectedImageAndStateAttributes) {
    auto grey = Color::colorWithRed(0.651, 0.651, 0.651, 1), red = Color::colorWithRed(0.929, 0.11, 0.141, 1);
    auto font = Font::fontWithName("OrvaneSorel-Medium", 10);
    TabBarItem::appearance().setTitleTextAttributes(attributes(grey, font), ControlStateBits::Normal);
    TabBarItem::appearance().setTitleTextAttributes(attributes(red, font), ControlStateBits::Selected);
    // Registers the name first so that the lookup on the next line finds an image. Every image
    // gets the size 39 by 39, even those with 44 in their names, as only names and rendering modes
    // are compared.
    auto image = [](const char* name) {
        Image::registerNamed(name, Size{39, 39});
        return Image::named(name)->imageWithRenderingMode(ImageRenderingMode::AlwaysOriginal);
    };
    auto home = std::make_shared<TabBarItem>("Home", image("Navigation-Icon-Home-39-Inactive.png"),
                                             image("Navigation-Icon-Home-39-Active.png"));
    auto find = std::make_shared<TabBarItem>("Find", image("Navigation-Icon-Find-44-Inactive.png"),
                                             image("Navigation-Icon-Find-44-Active.png"));
    // 519 + 49 = 568, so the bar sits at the bottom of a 320 by 568 screen.
    auto bar = std::make_shared<TabBar>(Rect{0, 519, 320, 49});
    bar->setItems({home, find});
    bar->setSelectedItem(home);
    EXPECT_EQ(bar->displayedImageForItem(home)->name(), "Navigation-Icon-Home-39-Active.png");
    EXPECT_EQ(bar->displayedImageForItem(find)->name(), "Navigation-Icon-Find-44-Inactive.png");
    EXPECT_EQ(bar->displayedImageForItem(find)->renderingMode(), ImageRenderingMode::AlwaysOriginal);
    EXPECT_TRUE(sameColor(bar->buttonForItem(home)->currentTitleColor(), red));
    EXPECT_TRUE(sameColor(bar->buttonForItem(find)->currentTitleColor(), grey));
    // The find item is not selected, yet asking it for the selected state gives red: the lookup
    // goes by the state passed in, not by the current one.
    EXPECT_TRUE(sameColor(colorOfAttributes(find->titleTextAttributesForState(ControlStateBits::Selected)), red));
}

class ShellDelegate : public ApplicationDelegate {
public:
    bool sawRoot = false, active = false;
    bool applicationDidFinishLaunchingWithOptions(dev::Application&, const fnd::Value&) override {
        // Recorded during the callback because a check made after launching could not tell whether
        // the root was there in time. The null test on the window keeps a missing one from being
        // dereferenced.
        sawRoot = window && window->rootViewController();
        return true;
    }
    void applicationDidBecomeActive(dev::Application&) override { active = true; }
};

// A type of its own lets the launch test prove by a cast that the root came from this storyboard's
// factory.
class BaseScreen : public ViewController {};
// Constructed during static initialisation, so the scene is registered before a test runs. Its
// name has to match the one passed to launchApplication.
const StoryboardRegistrar mainScene("Main", "base", {[](NibLoader& n) { return n.make<BaseScreen>(); }, nullptr, {}}, true);

TEST_F(BarsTest, TheApplicationStartsWithTheMainStoryboardsWindow) {
    auto delegate = std::make_shared<ShellDelegate>();
    EXPECT_TRUE(launchApplication(delegate, "Main"));
    EXPECT_TRUE(delegate->sawRoot) << "the window and its root exist before launching finishes";
    EXPECT_TRUE(delegate->active);
    ASSERT_TRUE(delegate->window);
    EXPECT_TRUE(std::dynamic_pointer_cast<BaseScreen>(delegate->window->rootViewController()));
    EXPECT_TRUE(delegate->window->isKeyWindow());
    EXPECT_EQ(delegate->window->rootViewController()->appearance(), ViewController::Appearance::Appeared);
}

}  // namespace
