// The application's entry, as the platform starts it: the delegate, the window with the main
// storyboard's root controller, the launch, a launch URL handed to the delegate, becoming active.
#pragma once

#include "platform/foundation/Value.h"

#include <memory>

class MyOrvaneHybridClientAppDelegate;

// The name of the main storyboard.
inline constexpr char kMainStoryboardName[] = "Main";

// Starts the application on the main thread without running the run loop, as the platform does
// at process start: the delegate gets its window, finishes launching with `launchOptions`, is
// handed the launch options' URL (when there is one) and becomes active.
std::shared_ptr<MyOrvaneHybridClientAppDelegate> startApplication(const fnd::Value& launchOptions = {});

// The process entry: starts the application and runs the main run loop until it stops.
int myorvaneMain(int argc, char** argv);
