// The screen as the person sees it, as a picture: the application's windows drawn back to front at
// the screen's scale. Main thread.
#pragma once

#include "tools/Phone.h"
#include "tools/Shots.h"

#include "platform/ui/Image.h"

#include <memory>

class MyOrvaneHybridClientAppDelegate;

namespace tool {

// None when the application has no window to draw.
ui::ImageRef pictureOfScreen(const std::shared_ptr<MyOrvaneHybridClientAppDelegate>& app);

// While it lives, the shots (when there are any) draw the phone's screen.
class ShotsOfPhone {
public:
    ShotsOfPhone(Shots* shots, const Phone& phone);
    ~ShotsOfPhone();
    ShotsOfPhone(const ShotsOfPhone&) = delete;
    ShotsOfPhone& operator=(const ShotsOfPhone&) = delete;

private:
    Shots* shots_;
};

}  // namespace tool
