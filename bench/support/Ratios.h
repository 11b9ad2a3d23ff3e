// The benchmark programs' main: runs the registered benchmarks with the console output and then
// prints, for each subject, its time over its floor's time against the target ratio.
//
// A benchmark is named by the name it was registered under. With repetitions the median is used,
// else the single run's time; both are real (wall-clock) times per iteration.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct Ratio {
    std::string subject;
    std::string floor;
    double target = 0;   // the most the ratio may be; 0: shown for information only
};

// Runs everything that --benchmark_filter leaves and prints the ratios whose two sides both ran.
// Returns 0, or 1 for bad arguments.
int runWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios);

}  // namespace bench
