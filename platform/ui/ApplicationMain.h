// Starting the application the way the platform does: the delegate's window is made with the main
// storyboard's initial controller as its root, the application launches (the delegate's
// didFinishLaunching), the window is shown if the delegate did not show it, the application becomes
// active and, for applicationMain, the main run loop runs until stopped.
#pragma once

#include "platform/ui/Window.h"

#include "platform/device/Application.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>

namespace ui {

// An application delegate with the window the platform makes for it.
class ApplicationDelegate : public dev::ApplicationDelegate {
public:
    WindowRef window;
};

// Everything up to the run loop; returns the delegate's answer to didFinishLaunching. A storyboard
// that cannot be found is logged and leaves the window without a root.
bool launchApplication(const std::shared_ptr<ApplicationDelegate>& delegate, const std::string& mainStoryboard,
                       const fnd::Value& launchOptions = {});
// Launches, then runs the main run loop until it is stopped; returns 0.
int applicationMain(const std::shared_ptr<ApplicationDelegate>& delegate, const std::string& mainStoryboard,
                    const fnd::Value& launchOptions = {});

}  // namespace ui
