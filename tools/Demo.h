// The demo store visit: stand-in servers of the carrier on loopback ports, the application
// launched against them, and a visit played through the simulated phone one step at a time.
// After each step the screen is printed as the window's outline, with the requests the servers
// received during the step. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tool {

class DemoVisit {
public:
    DemoVisit();
    ~DemoVisit();
    // Plays every step; 0 when each saw what it expected.
    int run();

    struct Servers;

private:
    struct Step {
        std::string title;
        // Plays the step; false with `why` set when the screen or the servers show something else.
        std::function<bool(std::string& why)> play;
    };
    void addSteps();
    void printRequests();
    void printScreen();

    std::unique_ptr<Servers> servers_;
    std::vector<Step> steps_;
};

}  // namespace tool
