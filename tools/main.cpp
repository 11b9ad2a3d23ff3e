// myorvane: the application on the simulated phone.
//
//   myorvane [--settings FILE] [--account-root URL] [--instore-root URL] [--gateway-root URL]
//            [--home DIR]
//       Runs the application against the given servers until SIGINT or SIGTERM, printing the
//       screen whenever it changes.
//   myorvane demo
//       Plays the demo store visit against stand-in servers of its own on loopback ports.
//   myorvane run [--settings FILE] [--account-root URL] [--instore-root URL] [--gateway-root URL] FILE
//       Plays the visit written in the scenario file against the same stand-ins, or against the
//       given servers. A scenario that relaunches the application goes on in a new process, which
//       this one becomes with the options --resume STEP --resume-home DIR --resume-location N
//       --resume-notifications ANSWER --resume-failures I,J,... (the runner's own).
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
#include "platform/foundation/Text.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: myorvane [--settings FILE] [--account-root URL] [--instore-root URL]\n"
                 "                [--gateway-root URL] [--home DIR]\n"
                 "       myorvane demo\n"
                 "       myorvane run [--settings FILE] [--account-root URL] [--instore-root URL]\n"
                 "                    [--gateway-root URL] FILE\n");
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

// Reads a server option at argv[i] and its value into `roots`; false when argv[i] is none (or, with
// `error` set, when its value is bad).
bool serverOption(int argc, char** argv, int& i, tool::ServerRoots& roots, std::string& error) {
    const std::string arg = argv[i];
    std::string* slot = arg == "--account-root" ? &roots.account
                      : arg == "--instore-root" ? &roots.instore
                      : arg == "--gateway-root" ? &roots.gateway
                                                : nullptr;
    if (!slot && arg != "--settings") return false;
    if (i + 1 >= argc) {
        error = arg + " needs a value";
        return true;
    }
    const std::string value = argv[++i];
    if (!slot) {
        (void)tool::readSettingsFile(value, roots, error);
        return true;
    }
    if (auto root = tool::checkedRoot(value, error)) *slot = *root;
    return true;
}

// Becomes a new process that plays the scenario on from `resume`, keeping the device home: the
// phone starts an ended application afresh.
void relaunch(const std::vector<std::string>& serverArgs, const std::string& file, const std::string& home,
              const tool::ScenarioResume& resume) {
    std::vector<std::string> args{"myorvane", "run"};
    args.insert(args.end(), serverArgs.begin(), serverArgs.end());
    std::string failures;
    for (int tag : resume.storeFailures) failures += (failures.empty() ? "" : ",") + std::to_string(tag);
    for (const std::string& arg :
         {std::string("--resume"), std::to_string(resume.step), std::string("--resume-home"), home,
          std::string("--resume-location"), std::to_string(resume.location), std::string("--resume-notifications"),
          resume.notifications, std::string("--resume-failures"), failures, file})
        args.push_back(arg);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    execv("/proc/self/exe", argv.data());
    std::fprintf(stderr, "myorvane: cannot start the application again: %s\n", std::strerror(errno));
}

int runScenario(int argc, char** argv) {
    tool::ServerRoots roots;
    bool given = false;
    std::vector<std::string> serverArgs;
    std::optional<tool::ScenarioResume> resume;
    std::string resumeHome;
    int i = 2;
    for (; i < argc - 1; ++i) {
        std::string error;
        const int at = i;
        if (serverOption(argc, argv, i, roots, error)) {
            if (!error.empty()) {
                std::fprintf(stderr, "myorvane: %s\n", error.c_str());
                return 2;
            }
            given = true;
            serverArgs.insert(serverArgs.end(), argv + at, argv + i + 1);
            continue;
        }
        const std::string arg = argv[i];
        if (arg.rfind("--resume", 0) != 0 || i + 1 >= argc - 1) break;
        const std::string value = argv[++i];
        if (!resume) resume.emplace();
        if (arg == "--resume") {
            resume->step = static_cast<std::size_t>(std::strtoul(value.c_str(), nullptr, 10));
        } else if (arg == "--resume-home") {
            resumeHome = value;
        } else if (arg == "--resume-location") {
            resume->location = std::atoi(value.c_str());
        } else if (arg == "--resume-notifications") {
            resume->notifications = value;
        } else if (arg == "--resume-failures") {
            for (const std::string& tag : fnd::text::split(value, ","))
                if (!tag.empty()) resume->storeFailures.push_back(std::atoi(tag.c_str()));
        } else {
            break;
        }
    }
    if (i != argc - 1) {
        usage();
        return 2;
    }
    const std::string path = argv[argc - 1];
    tool::Scenario scenario;
    std::string error;
    if (!tool::readScenario(path, scenario, error) || (given && !tool::checkForGivenServers(scenario, error))) {
        std::fprintf(stderr, "myorvane: %s\n", error.c_str());
        return 2;
    }
    auto play = [&](const std::string& home) {
        tool::ScenarioOptions options;
        options.dataFolder = MYORVANE_DEMO_DATA;
        if (given) options.servers = roots;
        options.resume = resume;
        options.relaunch = [&, home](const tool::ScenarioResume& next) { relaunch(serverArgs, path, home, next); };
        return tool::playScenario(scenario, options);
    };
    if (!resume) return inTemporaryHome([&] { return play(fnd::Home::path()); });
    // A relaunched process plays on in the home the first one made, and removes it at the end.
    fnd::Home::setPath(resumeHome);
    const int status = play(resumeHome);
    (void)fnd::files::remove(resumeHome);
    return status;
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
    // A signal ends the application as the phone ends it: its termination callback runs and what
    // it sends goes out before the process exits.
    (void)tool::endApplication(5.0);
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
        if (argc < 3) {
            usage();
            return 2;
        }
        return runScenario(argc, argv);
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
        std::string error;
        if (serverOption(argc, argv, i, roots, error)) {
            if (error.empty()) continue;
            std::fprintf(stderr, "myorvane: %s\n", error.c_str());
            return 2;
        }
        if (arg == "--home" && i + 1 < argc) {
            home = argv[++i];
            continue;
        }
        usage();
        return 2;
    }
    return runApplication(roots, home);
}
