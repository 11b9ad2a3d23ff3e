// myorvane: the application on the simulated phone.
//
//   myorvane [--settings FILE] [--account-root URL] [--instore-root URL] [--gateway-root URL]
//            [--home DIR] [--shots DIR]
//       Runs the application against the given servers until SIGINT or SIGTERM, printing the
//       screen whenever it changes (and, with --shots, writing its picture there).
//   myorvane demo [--shots DIR]
//       Plays the demo store visit against stand-in servers of its own on loopback ports.
//   myorvane run FILE [--shots DIR]
//       Plays the visit written in the scenario file against the same stand-ins.
// With --shots, a visit leaves a picture of each step and its page, index.html, in DIR.
#include "tools/Demo.h"
#include "tools/Phone.h"
#include "tools/Scenario.h"
#include "tools/ScenarioRun.h"
#include "tools/ScreenPicture.h"
#include "tools/Settings.h"
#include "tools/Shots.h"

#include "app/Main.h"
#include "app/MyOrvaneHybridClientAppDelegate.h"

#include "platform/device/Application.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: myorvane [--settings FILE] [--account-root URL] [--instore-root URL]\n"
                 "                [--gateway-root URL] [--home DIR] [--shots DIR]\n"
                 "       myorvane demo [--shots DIR]\n"
                 "       myorvane run FILE [--shots DIR]\n");
}

// SIGINT and SIGTERM stop the main run loop, and a visit being played; a thread waits for them,
// so nothing runs in a signal handler. The signals are blocked before any other thread starts.
void stopOnSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set] {
        int signal = 0;
        sigwait(&set, &signal);
        tool::requestStop();
        fnd::RunLoop::main().stop();
    }).detach();
}

std::string makeTemporaryHome() {
    std::string pattern = "/tmp/myorvane-demo-XXXXXX";
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

// Plays a visit in a device home of its own, removed afterwards.
template <class Play>
int inTemporaryHome(Play play) {
    std::string home = makeTemporaryHome();
    if (home.empty()) {
        std::fprintf(stderr, "myorvane: cannot make a device home under /tmp\n");
        return 1;
    }
    fnd::Home::setPath(home);
    int status = play();
    (void)fnd::files::remove(home);
    return status;
}

// The shots folder, made ready; false after printing why it cannot be.
bool openShots(tool::Shots& shots) {
    std::string error;
    if (shots.open(error)) return true;
    std::fprintf(stderr, "myorvane: %s\n", error.c_str());
    return false;
}

int runDemo(const std::string& shotsFolder) {
    tool::Shots shots(shotsFolder, "MyOrvane demo store visit");
    if (!shotsFolder.empty() && !openShots(shots)) return 2;
    return inTemporaryHome([&] {
        tool::DemoVisit visit;
        return visit.run(shotsFolder.empty() ? nullptr : &shots);
    });
}

int runScenario(const std::string& path, const std::string& shotsFolder) {
    tool::Scenario scenario;
    std::string error;
    if (!tool::readScenario(path, scenario, error)) {
        std::fprintf(stderr, "myorvane: %s\n", error.c_str());
        return 2;
    }
    tool::Shots shots(shotsFolder, "MyOrvane scenario " + path);
    if (!shotsFolder.empty() && !openShots(shots)) return 2;
    return inTemporaryHome(
        [&] { return tool::playScenario(scenario, MYORVANE_DEMO_DATA, shotsFolder.empty() ? nullptr : &shots); });
}

int runApplication(const tool::ServerRoots& roots, const std::string& home, const std::string& shotsFolder) {
    tool::Shots shots(shotsFolder, "MyOrvane");
    if (!shotsFolder.empty() && !openShots(shots)) return 2;
    fnd::Home::setPath(home);
    tool::applyServerRoots(roots);
    tool::prepareSimulatedPhone();
    auto app = startApplication();
    shots.setPainter([&app] { return tool::pictureOfScreen(app); });
    // The screen as the platform's outline, printed (and drawn) when it has changed: looked at
    // once a second, so a picture is written at most once a second.
    std::string shown;
    auto timer = fnd::Timer::scheduled(1.0, true, [&](fnd::Timer&) {
        std::string outline = tool::describeScreen(app);
        if (outline.empty() || outline == shown) return;
        shown = outline;
        std::printf("---- screen ----\n%s", outline.c_str());
        std::fflush(stdout);
        std::string why;
        if (!shotsFolder.empty() && !shots.next(why)) std::fprintf(stderr, "myorvane: %s\n", why.c_str());
    });
    fnd::RunLoop::main().run();
    timer->invalidate();
    shots.setPainter(nullptr);
    // The screens close before the process's static objects go.
    dev::Application::sharedApplication().setDelegate(nullptr);
    app->window.reset();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    stopOnSignals();
    fnd::RunLoop::main();   // this thread is the main thread

    // "--shots DIR" anywhere among the arguments; the others stay in order.
    std::string shotsFolder;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) != "--shots") {
            args.push_back(argv[i]);
            continue;
        }
        if (i + 1 >= argc || !shotsFolder.empty() || argv[i + 1][0] == '\0') {
            usage();
            return 2;
        }
        shotsFolder = argv[++i];
    }

    if (!args.empty() && args[0] == "demo") {
        if (args.size() > 1) {
            usage();
            return 2;
        }
        return runDemo(shotsFolder);
    }
    if (!args.empty() && args[0] == "run") {
        if (args.size() != 2) {
            usage();
            return 2;
        }
        return runScenario(args[1], shotsFolder);
    }

    tool::ServerRoots roots;
    const char* envHome = std::getenv("HOME");
    std::string home = std::string(envHome ? envHome : "/tmp") + "/.myorvane";
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        }
        if (i + 1 >= args.size()) {
            usage();
            return 2;
        }
        std::string value = args[++i];
        std::string error;
        if (arg == "--settings") {
            if (!tool::readSettingsFile(value, roots, error)) {
                std::fprintf(stderr, "myorvane: %s\n", error.c_str());
                return 2;
            }
            continue;
        }
        if (arg == "--home") {
            home = value;
            continue;
        }
        std::string* slot = arg == "--account-root" ? &roots.account
                          : arg == "--instore-root" ? &roots.instore
                          : arg == "--gateway-root" ? &roots.gateway
                                                    : nullptr;
        if (!slot) {
            usage();
            return 2;
        }
        auto root = tool::checkedRoot(value, error);
        if (!root) {
            std::fprintf(stderr, "myorvane: %s\n", error.c_str());
            return 2;
        }
        *slot = *root;
    }
    return runApplication(roots, home, shotsFolder);
}
