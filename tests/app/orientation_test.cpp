// The orientation rules of the shell's controllers, of every navigation controller and of the
// landscape navigation controller, on a phone and on a tablet.
#include "app/BaseViewController.h"
#include "app/MainWebviewViewController.h"
#include "app/MyTabBarController.h"
#include "app/SplashScreenViewController.h"

#include "tests/support/TestEnvironment.h"

#include "platform/device/Device.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

namespace mask = ui::OrientationMask;

// Compares the rotation rules of each controller with a table, varying the device kind and whether
// the controller has a child. On a phone, the root and the web client are held to portrait while
// they host a child and may turn freely when alone; on a tablet they are landscape either way. A
// row stores a factory instead of a controller, so that the controller is created only after the
// device kind is set and a root exists.
struct OrientationCase {
    const char* name;
    std::function<ui::ViewControllerRef()> make;
    bool tablet;
    bool withChild;
    bool rotates;
    ui::InterfaceOrientationMask orientations;
};

class Orientation : public testsupport::AppTest, public ::testing::WithParamInterface<OrientationCase> {};

TEST_P(Orientation, FollowsTheTable) {
    const OrientationCase& c = GetParam();
    // Set before any controller is created, so that rules read during construction see the tablet
    // as well.
    if (c.tablet) dev::Device::update([](dev::DeviceFacts& f) { f.idiom = dev::UserInterfaceIdiom::Pad; });
    // The window's root is made first in the application, and with it the rules of every
    // navigation controller.
    auto root = std::make_shared<BaseViewController>();
    ui::ViewControllerRef controller = c.make();
    // A plain controller is enough, because the rows depend on there being a child and not on its
    // kind.
    if (c.withChild) controller->addChildViewController(std::make_shared<ui::ViewController>());
    EXPECT_EQ(controller->shouldAutorotate(), c.rotates);
    EXPECT_EQ(controller->supportedInterfaceOrientations(), c.orientations);
    // Not a column of the table: portrait is preferred in every row, even where only landscape is
    // supported.
    EXPECT_EQ(controller->preferredInterfaceOrientationForPresentation(), ui::InterfaceOrientation::Portrait);
}

// Gives each class a function of the same signature, so that the rows can name a type and still
// get a new controller for each test.
template <class T>
ui::ViewControllerRef make() {
    return std::make_shared<T>();
}

INSTANTIATE_TEST_SUITE_P(
    Controllers, Orientation,
    ::testing::Values(
        OrientationCase{"RootHostingTheWebClient", make<BaseViewController>, false, true, true, mask::Portrait},
        OrientationCase{"RootAlone", make<BaseViewController>, false, false, true, mask::All},
        OrientationCase{"RootOnTablet", make<BaseViewController>, true, true, true, mask::Landscape},
        OrientationCase{"WebClientHostingASplash", make<MainWebviewViewController>, false, true, true, mask::Portrait},
        OrientationCase{"WebClientAlone", make<MainWebviewViewController>, false, false, true, mask::All},
        OrientationCase{"WebClientOnTablet", make<MainWebviewViewController>, true, false, true, mask::Landscape},
        OrientationCase{"Splash", make<SplashScreenViewController>, false, false, false, mask::Portrait},
        OrientationCase{"SplashOnTablet", make<SplashScreenViewController>, true, false, false, mask::Landscape},
        OrientationCase{"NavigationController", make<ui::NavigationController>, false, false, false, mask::Portrait},
        OrientationCase{"NavigationControllerOnTablet", make<ui::NavigationController>, true, false, false,
                        mask::Portrait},
        OrientationCase{"LandscapeNavigationController", make<MyTabBarController>, false, false, true,
                        mask::Landscape}),
    [](const ::testing::TestParamInfo<OrientationCase>& info) { return info.param.name; });

// Needs no fixture because the answer depends on neither device nor children. This older
// per-orientation question is answered yes even for portrait, although the supported mask in the
// table is landscape only.
TEST(LandscapeNavigationController, TurnsToAnyOrientationAskedOfIt) {
    MyTabBarController controller;
    for (auto o : {ui::InterfaceOrientation::Portrait, ui::InterfaceOrientation::PortraitUpsideDown,
                   ui::InterfaceOrientation::LandscapeLeft, ui::InterfaceOrientation::LandscapeRight})
        EXPECT_TRUE(controller.shouldAutorotateToInterfaceOrientation(o));
}

}  // namespace
