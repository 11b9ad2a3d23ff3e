// myorvane: the application on the simulated phone.
//
//   myorvane [--settings FILE] [--account-root URL] [--instore-root URL] [--gateway-root URL]
//            [--home DIR]
//       Runs the application against the given servers until SIGINT or SIGTERM, printing the
//       screen whenever it changes.
//   myorvane demo
//       Plays the demo store visit against stand-in servers of its own on loopback ports.
//   myorvane run FILE
//       Plays the visit written in the scenario file against the same stand-ins.
#include "tools/Demo.h"
#include "tools/Phone.h"
#include "tools/Scenario.h"
#include "tools/ScenarioRun.h"
#include "tools/Settings.h"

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

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: myorvane [--settings FILE] [--account-root URL] [--instore-root URL]\n"
                 "                [--gateway-root URL] [--home DIR]\n"
                 "       myorvane demo\n"
                 "       myorvane run FILE\n");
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

int runDemo() {
    return inTemporaryHome([] {
        tool::DemoVisit visit;
        return visit.run();
    });
}

int runScenario(const std::string& path) {
    tool::Scenario scenario;
    std::string error;
    if (!tool::readScenario(path, scenario, error)) {
        std::fprintf(stderr, "myorvane: %s\n", error.c_str());
        return 2;
    }
    return inTemporaryHome([&] { return tool::playScenario(scenario, MYORVANE_DEMO_DATA); });
}

int runApplication(const tool::ServerRoots& roots, const std::string& home) {
    fnd::Home::setPath(home);
    tool::applyServerRoots(roots);
    tool::prepareSimulatedPhone();
    auto app = startApplication();
    // The screen as the platform's outline, printed when it has changed.
    std::string shown;
    auto timer = fnd::Timer::scheduled(1.0, true, [&](fnd::Timer&) {
        std::string outline = tool::describeScreen(app);
        if (outline.empty() || outline == shown) return;
        shown = outline;
        std::printf("---- screen ----\n%s", outline.c_str());
        std::fflush(stdout);
    });
    fnd::RunLoop::main().run();
    timer->invalidate();
    // The screens close before the process's static objects go.
    dev::Application::sharedApplication().setDelegate(nullptr);
    app->window.reset();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    stopOnSignals();
    fnd::RunLoop::main();   // this thread is the main thread

    if (argc >= 2 && std::string(argv[1]) == "demo") {
        if (argc > 2) {
            usage();
            return 2;
        }
        return runDemo();
    }
    if (argc >= 2 && std::string(argv[1]) == "run") {
        if (argc != 3) {
            usage();
            return 2;
        }
        return runScenario(argv[2]);
    }

    tool::ServerRoots roots;
    const char* envHome = std::getenv("HOME");
    std::string home = std::string(envHome ? envHome : "/tmp") + "/.myorvane";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        }
        if (i + 1 >= argc) {
            usage();
            return 2;
        }
        std::string value = argv[++i];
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
    return runApplication(roots, home);
}
