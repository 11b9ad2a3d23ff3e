/*
 * Brings the shared application from launch to active and, through applicationMain, on into the
 * main run loop. The window is stored in the delegate before the launch, so the delegate's launch
 * code can already use or replace it.
 */
#include "platform/ui/ApplicationMain.h"

#include "platform/ui/Storyboard.h"
#include "platform/ui/WebView.h"

#include "platform/foundation/RunLoop.h"

namespace ui {

bool launchApplication(const std::shared_ptr<ApplicationDelegate>& delegate, const std::string& mainStoryboard,
                       const fnd::Value& launchOptions) {
    // The browser starts while the application launches, so its first page does not wait for it.
    WebView::prepareEngine();
    auto& app = dev::Application::sharedApplication();
    app.setDelegate(delegate);
    if (delegate && !mainStoryboard.empty()) {
        auto window = std::make_shared<Window>();
        if (auto board = Storyboard::storyboardWithName(mainStoryboard))
            window->setRootViewController(board->instantiateInitialViewController());
        delegate->window = window;
    }
    bool result = app.launch(launchOptions);
    // The window is read from the delegate again, so one that it put there during the launch is
    // the one shown.
    if (delegate && delegate->window && delegate->window->isHidden()) delegate->window->makeKeyAndVisible();
    app.becomeActive();
    return result;
}

int applicationMain(const std::shared_ptr<ApplicationDelegate>& delegate, const std::string& mainStoryboard,
                    const fnd::Value& launchOptions) {
    // The launch's answer is dropped: the run loop starts even when it is false.
    launchApplication(delegate, mainStoryboard, launchOptions);
    fnd::RunLoop::main().run();
    return 0;
}

}  // namespace ui
