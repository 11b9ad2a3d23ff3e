// Plays a scenario (Scenario.h) on the simulated phone against the demo store's stand-ins: the
// application is launched first, then each line is one step, printed as the demo prints its
// steps. The phone runs on the real clock, so "wait" lets real time pass. Main thread.
#pragma once

#include "tools/Scenario.h"
#include "tools/Shots.h"

#include <string>

namespace tool {

// 0 when every step did and saw what it said; 1 at the first step that did not (the rest are
// not played); 2, before anything is played, when an image to scan is in neither the
// scenario's folder nor `dataFolder`. With `shots`, each step leaves its picture there and a
// "shot" step its named one; without, a "shot" step does nothing.
int playScenario(const Scenario& scenario, const std::string& dataFolder, Shots* shots = nullptr);

}  // namespace tool
