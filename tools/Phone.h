// The simulated phone with the application on it, against the demo store's stand-ins: what a
// person does (taps, typing, alert buttons, the location prompt), what the world does (beacons
// coming in and out of range, a barcode before the camera, the account page's bridge tasks) and
// what the screen shows (the window's outline, the account page's text).
//
// The phone runs on the real clock. Its radio reports a ranging pass every second, as the
// platform does. Every call waits for what it started for at most a bound of real time; a call
// that could not do its part returns false with `why` set. Main thread only.
#pragma once

#include "tools/DemoStore.h"

#include "platform/device/LocationManager.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WebView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class MyOrvaneHybridClientAppDelegate;
class MainWebviewViewController;

namespace tool {

// Asks the visit being played to stop (the signal watcher does; any thread): every wait of the
// phone ends at once, and the visit plays no further step.
void requestStop();
bool stopRequested();

// The simulated phone grants notifications and hands out a push token at once, as a person
// allowing notifications on a phone with a network would; the launch waits for that answer.
void prepareSimulatedPhone();

// The screen as the person sees it: the windows' outline without the bare container views, then
// the account page's title and text when nothing covers the web client.
std::string describeScreen(const std::shared_ptr<MyOrvaneHybridClientAppDelegate>& app);

class Phone {
public:
    // Real time a call waits for what it started.
    static constexpr double kBoundSeconds = 15.0;

    explicit Phone(DemoStore& store);
    ~Phone();
    Phone(const Phone&) = delete;
    Phone& operator=(const Phone&) = delete;

    // The phone starts the application, which loads the account web application.
    bool launch(std::string& why);
    // The account page asks for a bridge task, as its script's navigation to the bridge does.
    bool bridgeTask(int code, const std::string& json, std::string& why);
    // The person answers the location prompt.
    bool answerLocation(dev::AuthorizationStatus status, std::string& why);
    // Exactly these beacons of the store are in range now (none: the phone has left).
    void beaconsInRange(const std::vector<StoreBeacon>& beacons);

    // Taps the tab, or the view showing `text` (or with that accessibility identifier or label, or
    // the button showing only the image of that name), scrolling to it when it is out of sight;
    // waits up to the bound for one to show that no other window covers.
    bool tap(const std::string& text, std::string& why);
    bool tapTag(long tag, std::string& why);
    // Types into the field being edited, else into the first field on screen (waiting up to the
    // bound for one).
    bool type(const std::string& text, std::string& why);
    bool pressReturn(std::string& why);
    bool pressAlertButton(const std::string& title, std::string& why);
    // Shows the image file to the camera.
    bool scan(const std::string& imagePath, std::string& why);
    // Lets real time pass with the main loop running.
    void wait(double seconds);
    // Runs the main loop until `condition` holds; false when the bound passed first or the visit
    // was asked to stop.
    bool waitFor(const std::function<bool()>& condition, double seconds = kBoundSeconds);
    // Runs the main loop a moment, so that what a call started has shown.
    void settle();

    // The text is on screen: a view's text, the alert's title, message or a button, or the text
    // of the account page when nothing covers the web client.
    bool isShowing(const std::string& text) const;
    bool expect(const std::string& text, std::string& why, double seconds = kBoundSeconds);

    // describeScreen() of the application.
    std::string screen() const { return describeScreen(app_); }

    // A touch at the middle of the view reaches it (nothing covers it there).
    static bool reachable(const ui::ViewRef& view);

    ui::TestDriver driver() const;
    std::shared_ptr<MyOrvaneHybridClientAppDelegate> app() const { return app_; }
    std::shared_ptr<MainWebviewViewController> webClient() const;
    DemoStore& store() { return store_; }

private:
    // The first view `find` gives that is in sight, scrolled into it when needed; waits for one
    // up to the bound.
    ui::ViewRef awaitInSight(const std::function<std::vector<ui::ViewRef>()>& find);
    bool tapView(const ui::ViewRef& view);

    DemoStore& store_;
    std::shared_ptr<MyOrvaneHybridClientAppDelegate> app_;
    fnd::TimerRef radio_;
};

// The window's outline (with frames) as the screen reads: the views that show nothing of their
// own (plain containers) left out and their children moved up, the cells of lists from the top
// down, the frames dropped.
std::string compactOutline(const std::string& outline);

}  // namespace tool
