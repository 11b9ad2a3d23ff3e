/*
 * Builds the delegate and window, then drives the launch steps in a fixed order, all before the
 * run loop starts.
 */
#include "app/Main.h"

#include "app/MyOrvaneHybridClientAppDelegate.h"

#include "platform/device/Application.h"
#include "platform/device/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "platform/foundation/RunLoop.h"

std::shared_ptr<MyOrvaneHybridClientAppDelegate> startApplication(const fnd::Value& launchOptions) {
    dev::Application& application = dev::Application::sharedApplication();
    auto appDelegate = std::make_shared<MyOrvaneHybridClientAppDelegate>();
    // The delegate is registered before launch, openURLFromApplication and becomeActive are called
    // on the application.
    application.setDelegate(appDelegate);

    dev::Rect screen = dev::Screen::mainScreen().bounds();
    appDelegate->window = std::make_shared<ui::Window>(ui::Rect{0, 0, screen.width, screen.height});
    // Without the storyboard the window stays without a root controller and the launch still goes
    // on.
    if (auto storyboard = ui::Storyboard::storyboardWithName(kMainStoryboardName))
        appDelegate->window->setRootViewController(storyboard->instantiateInitialViewController());

    application.launch(launchOptions);
    fnd::Value url = launchOptions[dev::kLaunchOptionsURLKey];
    // A launch without a URL, as with the default empty options, skips this step and goes straight
    // to becoming active.
    if (url.isString()) {
        fnd::Value source = launchOptions[dev::kLaunchOptionsSourceApplicationKey];
        application.openURLFromApplication(url.str(), source.stringValue());
    }
    application.becomeActive();
    return appDelegate;
}

int myorvaneMain(int argc, char** argv) {
    (void)argc;
    (void)argv;
    // Returns once the application is active; only then does the run loop start.
    startApplication();
    fnd::RunLoop::main().run();
    // The screens close before the process's static objects go.
    dev::Application::sharedApplication().setDelegate(nullptr);
    return 0;
}
