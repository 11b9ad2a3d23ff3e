// The demo store visit: the demo store's stand-ins on loopback ports, the application launched
// against them, and a visit played through the simulated phone one step at a time, each step
// checking what the screen and the servers show. After each step the screen is printed as the
// window's outline, with the requests the servers received during the step. Main thread.
#pragma once

#include "tools/DemoStore.h"
#include "tools/Phone.h"
#include "tools/Shots.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace tool {

class DemoVisit {
public:
    DemoVisit();
    // Plays every step; 0 when each saw what it expected, 1 when one did not (the later steps,
    // which build on it, are not played). With `shots`, each step leaves its picture there.
    int run(Shots* shots = nullptr);
    const Phone& phone() const { return phone_; }

private:
    struct Step {
        std::string title;
        // Plays the step; false with `why` set when the screen or the servers show something else.
        std::function<bool(std::string& why)> play;
    };
    void step(std::string title, std::function<bool(std::string& why)> play);
    // The steps run after this returns: they reach the phone and the store through `this`.
    void addSteps();
    // How many commands `cmd` the in-store backend has received.
    std::size_t sent(const char* cmd) const;

    DemoStore store_;
    Phone phone_;
    std::vector<Step> steps_;
};

}  // namespace tool
