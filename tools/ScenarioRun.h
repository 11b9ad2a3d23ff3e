// Plays a scenario (Scenario.h) on the simulated phone against the demo store's stand-ins or
// given servers: the application is launched first (unless the scenario starts with a launch),
// then each line is one step, printed as the demo prints its steps. The phone runs on the real
// clock, so "wait" lets real time pass. Main thread.
//
// The application ends as the phone ends it: "terminate" runs its termination callback and closes
// its screens, and the next "launch" starts it in a new process (the `relaunch` callback replaces
// this one) on the same device home, as a phone starts an application afresh.
#pragma once

#include "tools/Scenario.h"
#include "tools/Settings.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tool {

// What a relaunched process takes over: where the scenario goes on and what the phone remembers
// of the person's answers.
struct ScenarioResume {
    std::size_t step = 0;              // index of the launch step to play first
    int location = -1;                 // the location authorization given, or -1
    std::string notifications;         // the answer to the notification prompt, or "" for none
    std::vector<int> storeFailures;    // indexes of "store" steps whose failure is still to come
};

struct ScenarioOptions {
    std::string dataFolder;                    // where images to scan are looked up last
    std::optional<ServerRoots> servers;        // none: the demo store's stand-ins
    std::optional<ScenarioResume> resume;      // set in a relaunched process
    // Replaces the process with one that plays on from `resume`; returns only when that failed.
    std::function<void(const ScenarioResume& resume)> relaunch;
};

// 0 when every step did and saw what it said; 1 at the first step that did not (the rest are
// not played), or when a signal stopped the run; 2, before anything is played, when an image to
// scan is in neither the scenario's folder nor the data folder.
int playScenario(const Scenario& scenario, const ScenarioOptions& options);

}  // namespace tool
