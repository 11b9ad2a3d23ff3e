// The benchmark programs' main: runs the registered benchmarks with the console output and then
// prints, for each subject, its time over its floor's time against the target ratio.
//
// A benchmark is named by the name it was registered under. With repetitions the median is used,
// else the single run's time; both are times per iteration, real (wall-clock) unless the ratio
// asks for the CPU time of the benchmark's thread (the main thread, for the screens).
#pragma once

#include <string>
#include <vector>

namespace bench {

struct Ratio {
    enum class Clock { Real, Cpu };
    std::string subject;
    std::string floor;
    double target = 0;   // the most the ratio may be; 0: shown for information only
    Clock clock = Clock::Real;
    // The time ratio is divided by this: the subject's size over the floor's, for a ratio per item.
    double per = 1;
};

// Runs everything that --benchmark_filter leaves and prints the ratios whose two sides both ran.
// Returns 0, or 1 for bad arguments.
int runWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios);

}  // namespace bench
