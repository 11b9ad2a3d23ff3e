// Launch, measured on the runnable application: from the moment the process is spawned to the
// moment the loopback account server receives its launch POST. The simulated phone answers the
// notification settings at once. Each launch gets a fresh device home, as a first start does, and
// is stopped with SIGTERM once the POST has come.
//
// The floor is the same spawn of a program that does nothing (it is awaited to its exit) plus one
// bare libcurl POST, on a new connection, of the launch's own form body to the same start page.
//
// The peak memory of the demo visit is the peak resident set of `myorvane demo` (wait4's
// ru_maxrss), reported as a counter next to the visit's duration.
#include "bench/support/BareCurl.h"
#include "bench/support/Ratios.h"

#include "tests/support/AccountWebServer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kLaunch = "launch/spawn-to-launch-POST/myorvane";
constexpr const char* kFloor = "launch/floor:spawn-true+curl-POST";
constexpr const char* kSpawnOnly = "launch/spawn-true-to-exit";
constexpr const char* kPostOnly = "launch/curl-POST-fresh-connection";
constexpr const char* kDemo = "launch/demo-visit";
constexpr int kLaunches = 10;
constexpr double kBoundSeconds = 30;

// The account server, noting when each launch POST arrives.
class TimedAccountServer {
public:
    TimedAccountServer() {
        for (const char* path : {testsupport::AccountWebServer::kPostpayStart, testsupport::AccountWebServer::kPrepayStart})
            server.handle("POST", path, [this](const testsupport::RecordedRequest& request) {
                {
                    std::lock_guard lock(mutex_);
                    arrived_ = Clock::now();
                    body_ = request.body;
                }
                changed_.notify_all();
                return testsupport::Reply::html("<html><head><title>My Account</title></head><body></body></html>");
            });
    }
    ~TimedAccountServer() { server.stop(); }

    void reset() {
        std::lock_guard lock(mutex_);
        arrived_.reset();
    }
    // When the next launch POST arrived; nothing when none came within the bound.
    std::optional<Clock::time_point> waitForLaunch() {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::duration<double>(kBoundSeconds), [&] { return arrived_.has_value(); });
        return arrived_;
    }
    std::string body() {
        std::lock_guard lock(mutex_);
        return body_;
    }

    testsupport::AccountWebServer server;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Clock::time_point> arrived_;
    std::string body_;
};

// Spawns `argv` with its output thrown away; -1 when it could not be spawned.
pid_t spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// Waits for the child; its exit status (-1 when it did not exit normally) and its peak RSS in KiB.
int reap(pid_t pid, long& peakKiB) {
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    peakKiB = usage.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string freshHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "myorvane-launch-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

// One launch to its POST; the seconds it took, or nothing when it failed. The child is stopped
// and reaped (not timed); `peakKiB` is its peak resident set.
std::optional<double> launchOnce(TimedAccountServer& account, long& peakKiB) {
    std::string home = freshHome();
    if (home.empty()) return std::nullopt;
    account.reset();
    Clock::time_point start = Clock::now();
    pid_t pid = spawn({MYORVANE_BINARY, "--account-root", account.server.baseUrl(), "--home", home});
    std::optional<double> seconds;
    if (pid > 0) {
        if (auto arrived = account.waitForLaunch()) seconds = std::chrono::duration<double>(*arrived - start).count();
        kill(pid, SIGTERM);
        reap(pid, peakKiB);
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return seconds;
}

void launch(benchmark::State& state) {
    TimedAccountServer account;
    long peakKiB = 0;
    for (auto _ : state) {
        std::optional<double> seconds = launchOnce(account, peakKiB);
        if (!seconds) {
            state.SkipWithError("the launch POST never reached the account server");
            break;
        }
        state.SetIterationTime(*seconds);
    }
    state.counters["peak_rss_MiB"] = static_cast<double>(peakKiB) / 1024;
}

// The floor's POST: the launch's own body, taken from one launch (not timed).
struct FloorPost {
    TimedAccountServer account;
    std::string body;
    std::string url = account.server.url(testsupport::AccountWebServer::kPostpayStart);

    FloorPost() {
        long ignored = 0;
        if (launchOnce(account, ignored)) body = account.body();
    }
};

double spawnTrue() {
    Clock::time_point start = Clock::now();
    pid_t pid = spawn({"/bin/true"});
    if (pid <= 0) return -1;
    long ignored = 0;
    if (reap(pid, ignored) != 0) return -1;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double postOnce(const FloorPost& floor) {
    // A new handle, so the POST opens its own connection, as the launch's first request does.
    bench::BareCurl curl({"Content-Type: application/x-www-form-urlencoded"}, bench::BareCurl::Connection::fresh);
    Clock::time_point start = Clock::now();
    if (!curl.post(floor.url, floor.body)) return -1;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void floorOf(benchmark::State& state, bool withSpawn, bool withPost) {
    std::optional<FloorPost> post;
    if (withPost) {
        post.emplace();
        if (post->body.empty()) {
            state.SkipWithError("the launch's body was not recorded");
            return;
        }
        state.counters["body_bytes"] = static_cast<double>(post->body.size());
    }
    for (auto _ : state) {
        double spawned = withSpawn ? spawnTrue() : 0;
        double posted = withPost ? postOnce(*post) : 0;
        if (spawned < 0 || posted < 0) {
            state.SkipWithError(spawned < 0 ? "/bin/true could not be run" : "the bare POST failed");
            break;
        }
        state.SetIterationTime(spawned + posted);
    }
}

void demoVisit(benchmark::State& state) {
    long peakKiB = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        pid_t pid = spawn({MYORVANE_BINARY, "demo"});
        if (pid <= 0 || reap(pid, peakKiB) != 0) {
            state.SkipWithError("the demo visit failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["peak_rss_MiB"] = static_cast<double>(peakKiB) / 1024;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark(kLaunch, launch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kLaunches);
    benchmark::RegisterBenchmark(kFloor, [](benchmark::State& s) { floorOf(s, true, true); })
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kLaunches);
    benchmark::RegisterBenchmark(kSpawnOnly, [](benchmark::State& s) { floorOf(s, true, false); })
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kLaunches);
    benchmark::RegisterBenchmark(kPostOnly, [](benchmark::State& s) { floorOf(s, false, true); })
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kLaunches);
    benchmark::RegisterBenchmark(kDemo, demoVisit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
    return bench::runWithRatios(argc, argv, {{kLaunch, kFloor, 0}, {kLaunch, kSpawnOnly, 0}});
}
