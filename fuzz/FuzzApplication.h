// The application started once in a fuzz target's process, as the platform starts it, for the
// targets that drive it from outside (bridge calls, opened URLs).
//
// The phone is offline (setUpProcess), so each request the application makes fails at once, on
// the main queue; nothing waits for a network. The account page is put on screen from a string
// under the account server's origin.
// reset() brings the application back to the same resting state before every input: the account
// page loaded and nothing over it, no launch values waiting, no timers, the phone's side fresh
// and the device home's files as they were at rest. Main thread only.
#pragma once

#include "fuzz/FuzzSupport.h"

#include <memory>
#include <string>

class MainWebviewViewController;
class MyOrvaneHybridClientAppDelegate;

namespace fuzz {

class StartedApplication {
public:
    static constexpr const char* kAccountRoot = "http://account.example.com/";
    static constexpr const char* kForeignRoot = "http://account.example.net/";

    // Starts the application on the first call (after setUpProcess) and brings it to rest.
    static StartedApplication& shared();

    // Back to the resting state; returns the home's files the last input had changed.
    std::vector<std::string> reset();
    // Runs what the web client's background queue and the main queue were given, until both are idle.
    void settle();
    // Shows a page of the given origin in the web client's web view and waits until it is loaded.
    void showPage(const std::string& baseURL);

    const std::shared_ptr<MyOrvaneHybridClientAppDelegate>& delegate() const { return delegate_; }
    std::shared_ptr<MainWebviewViewController> client() const;
    const HomeSnapshot& home() const { return home_; }
    // The launch POST's fields at rest (form-encoded).
    const std::string& restingPostData() const { return restingPostData_; }

private:
    StartedApplication();

    std::shared_ptr<MyOrvaneHybridClientAppDelegate> delegate_;
    HomeSnapshot home_;
    bool snapshotTaken_ = false;
    std::string restingPostData_;
    int restingPresenceState_ = 0;
    double restingBottomConstant_ = 0;
};

}  // namespace fuzz
