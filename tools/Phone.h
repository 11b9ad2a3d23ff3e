// The simulated phone with the application on it, against the demo store's stand-ins or given
// servers: what a person does (taps, typing, pickers, alert buttons, the location and notification
// prompts, sending the application to the background), what the world does (beacons coming in and
// out of range, a barcode before the camera, pushes, the network coming and going, the account
// page's bridge tasks), what the screen shows (the window's outline, the web pages' text) and
// what the network layer sent.
//
// The phone runs on the real clock. Its radio reports a ranging pass every second, as the
// platform does. Every call waits for what it started for at most a bound of real time; a call
// that could not do its part returns false with `why` set. Main thread only.
#pragma once

#include "tools/DemoStore.h"
#include "tools/Settings.h"

#include "platform/device/LocationManager.h"
#include "platform/net/SentRequests.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WebView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <mutex>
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

// The phone ends the application: its termination callback runs and what it sends goes out
// (waiting at most `seconds`, also after a stop was asked for). False when the callback did not run.
bool endApplication(double seconds);

// The screen as the person sees it: the windows' outline without the bare container views, then
// the account page's title and text when nothing covers the web client.
std::string describeScreen(const std::shared_ptr<MyOrvaneHybridClientAppDelegate>& app);

class Phone {
public:
    // Real time a call waits for what it started.
    static constexpr double kBoundSeconds = 15.0;

    explicit Phone(DemoStore& store);
    // Against the demo store when `store` is given, else against `servers`. With
    // `askForNotifications` the person answers the notification prompt (answerNotifications);
    // otherwise notifications are allowed at once.
    Phone(DemoStore* store, const ServerRoots& servers, bool askForNotifications);
    ~Phone();
    Phone(const Phone&) = delete;
    Phone& operator=(const Phone&) = delete;

    // The phone starts the application, which loads the account web application (once the
    // notification prompt, when there is one, is answered); with `url`, it starts it to open it.
    bool launch(std::string& why, const std::string& url = {});
    bool isRunning() const { return app_ != nullptr; }
    // The phone ends the application: its termination callback runs and its screens close.
    bool terminate(std::string& why);
    // The account page asks for a bridge task: its script calls executeTask(CODE, JSON) in the page.
    bool bridgeTask(int code, const std::string& json, std::string& why);
    // The person answers the notification prompt: "allow", "deny", or "fail" (allowed, but the
    // token registration fails).
    bool answerNotifications(const std::string& answer, std::string& why);
    // A remote notification arrives as the phone delivers it in the application's state; `result`
    // is the fetch result the application reported.
    bool push(const fnd::Value& userInfo, int& result, std::string& why);
    // The person chose the notification's action.
    bool pushAction(const std::string& identifier, const fnd::Value& userInfo, std::string& why);
    // The application leaves the screen (`background`) or comes back to it.
    bool sendToBackground(bool background, std::string& why);
    // Another application opens the URL in this one.
    bool openURL(const std::string& url, std::string& why);
    // The phone loses or regains its network.
    void setNetwork(bool on);
    // Chooses the row showing `text` in the first column of a picker on screen that holds it.
    bool pick(const std::string& text, std::string& why);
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
    // Fails when the text is on screen once the outline has stayed the same for a second.
    bool expectNo(const std::string& text, std::string& why);
    // Waits for a request that holds `text` in its request line, a header or its body, sent since
    // the request the last call found (that one included); `shown` is it, secrets masked.
    bool expectSent(const std::string& text, std::string& shown, std::string& why);

    // The requests sent since the last call, one line each: those the demo store's stand-ins
    // received, or those the network layer sent to given servers.
    std::vector<std::string> takeNewRequests();
    // describeScreen() of the application.
    std::string screen() const { return describeScreen(app_); }

    // A touch at the middle of the view reaches it (nothing covers it there).
    static bool reachable(const ui::ViewRef& view);

    ui::TestDriver driver() const;
    std::shared_ptr<MyOrvaneHybridClientAppDelegate> app() const { return app_; }
    std::shared_ptr<MainWebviewViewController> webClient() const;
    DemoStore& store() { return *store_; }

private:
    // The first view `find` gives that is in sight, scrolled into it when needed; waits for one
    // up to the bound.
    ui::ViewRef awaitInSight(const std::function<std::vector<ui::ViewRef>()>& find);
    bool tapView(const ui::ViewRef& view, const std::string& what, std::string& why);
    // Waits for the account page to finish loading.
    bool awaitPage(std::string& why);
    void answerLaterRegistrations();
    // Copies of the requests sent, from `first` on.
    std::vector<net::SentRequest> sentSince(std::size_t first) const;

    DemoStore* store_;
    ServerRoots servers_;
    bool askForNotifications_;
    std::string notificationAnswer_;   // the person's answer to the prompt, once given
    std::shared_ptr<MyOrvaneHybridClientAppDelegate> app_;
    fnd::TimerRef radio_;
    // What the network layer sent, as its watcher records it (on the network thread).
    struct SentLog {
        std::mutex mutex;
        std::vector<net::SentRequest> requests;
    };
    std::shared_ptr<SentLog> sent_ = std::make_shared<SentLog>();
    std::size_t expectedUpTo_ = 0, reportedUpTo_ = 0;
};

// The request as a tester reads it, with passwords, card numbers, security codes and cookie
// values masked: the request line, the headers and the body.
std::string maskedRequest(const net::SentRequest& request);

// The window's outline (with frames) as the screen reads: the views that show nothing of their
// own (plain containers) left out and their children moved up, the cells of lists from the top
// down, the frames dropped.
std::string compactOutline(const std::string& outline);

}  // namespace tool
