/*
 * Runs the registered benchmarks and then prints how the time of each subject compares with that
 * of its floor. The reporter passes the runs on to the console and also stores times by function
 * name, in nanoseconds whatever unit was shown; runWithRatios looks up both sides of each Ratio
 * there once the runs are done.
 */
#include "bench/support/Ratios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace bench {

namespace {

// The console reporter that also keeps each benchmark's real and CPU time per iteration, in
// nanoseconds.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Skipping zero iterations also protects the divisions below.
            if (run.error_occurred || run.iterations == 0) continue;
            const std::string& name = run.run_name.function_name;
            const double iterations = static_cast<double>(run.iterations);
            // Accumulated times are seconds over all iterations: 0.5 s in 1000 iterations is
            // 500000 ns.
            const Times single{run.real_accumulated_time * 1e9 / iterations, run.cpu_accumulated_time * 1e9 / iterations};
            // Repetitions can report single runs as well as aggregates. Other aggregates, such as
            // the mean, are ignored, and a later run of the same name replaces the earlier one.
            if (run.aggregate_name == "median")
                medians_[name] = {run.GetAdjustedRealTime() * nanosecondsPer(run.time_unit),
                                  run.GetAdjustedCPUTime() * nanosecondsPer(run.time_unit)};
            else if (run.aggregate_name.empty())
                singles_[name] = single;
        }
    }

    // Median when there were repetitions, else the last single run; negative when it did not run.
    double nanoseconds(const std::string& name, Ratio::Clock clock) const {
        const Times* t = nullptr;
        if (auto it = medians_.find(name); it != medians_.end()) t = &it->second;
        else if (auto it = singles_.find(name); it != singles_.end()) t = &it->second;
        if (!t) return -1;
        return clock == Ratio::Clock::Cpu ? t->cpu : t->real;
    }

private:
    static double nanosecondsPer(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kNanosecond: return 1;
            case benchmark::kMicrosecond: return 1e3;
            case benchmark::kMillisecond: return 1e6;
            case benchmark::kSecond: return 1e9;
        }
        return 1;
    }

    struct Times {
        double real = 0, cpu = 0;
    };
    std::map<std::string, Times> medians_;
    std::map<std::string, Times> singles_;
};

}  // namespace

int runWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows, so an argument still left is unknown and nothing
    // is run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    bool header = false;
    for (const Ratio& r : ratios) {
        const double subject = reporter.nanoseconds(r.subject, r.clock);
        const double floor = reporter.nanoseconds(r.floor, r.clock);
        // A side that did not run gives -1, and its ratio is left out.
        if (subject <= 0 || floor <= 0) continue;
        if (!header) {
            std::printf("\nRatios (median time of the subject over its floor's; real time unless marked CPU)\n");
            header = true;
        }
        // With a subject of 30 us, a floor of 10 us and per 10, this is 0.3.
        const double ratio = subject / floor / r.per;
        std::printf("  %s / %s%s\n      %.1f us / %.1f us", r.subject.c_str(), r.floor.c_str(),
                    r.clock == Ratio::Clock::Cpu ? "  (CPU time of the main thread)" : "", subject / 1e3, floor / 1e3);
        if (r.per != 1) std::printf(" / %g", r.per);
        std::printf(" = %.3f", ratio);
        // A missed target is only printed; the exit code stays 0. The comparison uses the
        // unrounded ratio.
        if (r.target > 0)
            std::printf("  target <= %.2f  %s\n", r.target, ratio <= r.target ? "met" : "MISSED");
        else
            std::printf("  (for information)\n");
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace bench
