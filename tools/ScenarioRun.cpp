/*
 * Plays a parsed scenario from its first step to its last on one phone, and on one demo store
 * unless servers were given. Images are looked up before the phone exists, store failures carried
 * over from an earlier process are queued again, and the application is launched unless the first
 * step does that itself. The loop then hands each step to play, which returns false with the
 * reason in why, and the first failure ends the run. Run carries what outlasts a single step, and
 * a launch after a termination hands that state to a new process.
 */
#include "tools/ScenarioRun.h"

#include "tools/DemoStore.h"
#include "tools/Phone.h"
#include "tools/Progress.h"

#include "platform/device/Application.h"
#include "platform/device/LocationManager.h"
#include "platform/foundation/Json.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tool {

namespace {

using Kind = ScenarioStep::Kind;

// The image as given when it is absolute, else in the scenario's folder, else in `dataFolder`;
// "" when it is in none.
std::string imagePath(const std::string& image, const std::string& scenarioFile, const std::string& dataFolder) {
    namespace fs = std::filesystem;
    const fs::path given(image);
    std::vector<fs::path> candidates;
    if (given.is_absolute()) {
        candidates.push_back(given);
    } else {
        // A relative image is tried beside the scenario first: "visits/a.txt" with "code.png"
        // gives "visits/code.png". A scenario named without a folder has an empty parent path, so
        // the image is then looked up from the working directory.
        candidates.push_back(fs::path(scenarioFile).parent_path() / given);
        candidates.push_back(fs::path(dataFolder) / given);
    }
    // With an error code, is_regular_file reports a missing or unreadable candidate as false
    // instead of throwing, so the search goes on to the next folder.
    std::error_code error;
    for (const fs::path& candidate : candidates)
        if (fs::is_regular_file(candidate, error)) return candidate.string();
    return {};
}

// Any answer other than "always" and "in-use" counts as denied.
dev::AuthorizationStatus statusOf(const std::string& answer) {
    if (answer == "always") return dev::AuthorizationStatus::AuthorizedAlways;
    if (answer == "in-use") return dev::AuthorizationStatus::AuthorizedWhenInUse;
    return dev::AuthorizationStatus::Denied;
}

// What the runner keeps beside the phone while it plays.
struct Run {
    Phone& phone;
    // Null when the scenario plays against given servers.
    DemoStore* store;
    const ScenarioOptions& options;
    // Also the tag a store failure is queued under, so it must be right before storeStep is
    // called.
    std::size_t index = 0;           // the step being played
    // Starts false in a relaunched process too, which lets the launch step it resumes at start the
    // application there instead of relaunching again without end.
    bool hadApplication = false;     // this process has run the application
    std::string notifications;       // the person's answer to the notification prompt
};

const char* fetchResultName(int result) {
    return result == 0 ? "new data" : result == 1 ? "no data" : "failed";
}

// Queues the failure under the step's index. The store hands the tags of failures still to come
// back to relaunch, and the next process finds the steps again by them.
bool storeStep(Run& run, const ScenarioStep& step) {
    // The reader refuses these steps against given servers.
    if (!run.store) return false;
    const int tag = static_cast<int>(run.index);
    if (step.kind == Kind::StoreFail) {
        if (step.text == "gateway")
            run.store->failNextGateway(tag);
        else
            run.store->failNext(step.text, tag);
    } else if (step.text == "search") {
        run.store->answerNextSearch(static_cast<int>(step.number), tag);
    } else {
        // An absent message is passed as nullopt, which keeps it distinct from a message given as
        // empty text.
        run.store->answerNext(step.text, std::to_string(step.number),
                              step.hasMessage ? std::optional<std::string>(step.name) : std::nullopt, tag);
    }
    return true;
}

// A phone starts an ended application as a new process: this one is replaced by one that plays
// on from this step (false when that could not be done).
bool relaunchesHere(const Run& run, const ScenarioStep& step) {
    // A launch while the application runs is left to launchStep, which reports it. Without a
    // relaunch callback, a later launch is played in this same process.
    return (step.kind == Kind::Launch || step.kind == Kind::LaunchUrl) && !run.phone.isRunning() &&
           run.hadApplication && run.options.relaunch;
}

// The resume step is the launch itself, not the one after it, because the launch has not been
// played yet. Returning from here at all means the new process did not start.
void relaunch(const Run& run) {
    ScenarioResume resume;
    resume.step = run.index;
    resume.location = static_cast<int>(dev::LocationManager::authorizationStatus());
    resume.notifications = run.notifications;
    if (run.store) resume.storeFailures = run.store->pendingFailures();
    run.options.relaunch(resume);
}

bool launchStep(Run& run, const ScenarioStep& step, std::string& why) {
    if (run.phone.isRunning()) {
        why = "the application is running (terminate it first)";
        return false;
    }
    run.hadApplication = true;
    // A plain launch passes an empty URL; only a launch by URL passes the step's text.
    if (!run.phone.launch(why, step.kind == Kind::LaunchUrl ? step.text : std::string())) return false;
    // The phone remembers the person's earlier answer to the notification prompt.
    if (!run.notifications.empty() && dev::Application::sharedApplication().isNotificationSettingsPromptPending())
        return run.phone.answerNotifications(run.notifications, why);
    run.phone.settle();
    return true;
}

// The one place each kind of step is played.
bool play(Run& run, const ScenarioStep& step, const std::string& image, std::string& why) {
    Phone& phone = run.phone;
    switch (step.kind) {
        case Kind::Task:
        case Kind::TaskRaw:
            // Both kinds hand the text on as written; it is not parsed here, so a malformed one
            // reaches the bridge as it is.
            return phone.bridgeTask(static_cast<int>(step.number), step.text, why);
        case Kind::Location:
            return phone.answerLocation(statusOf(step.location), why);
        case Kind::Beacons: {
            std::vector<StoreBeacon> beacons;
            for (const ScenarioStep::Beacon& b : step.beacons) beacons.push_back({b.zone, b.id, b.rssi, b.store});
            phone.beaconsInRange(beacons);
            return true;
        }
        case Kind::Tap:
            return phone.tap(step.text, why);
        case Kind::TapTag:
            return phone.tapTag(step.number, why);
        case Kind::Type:
            return phone.type(step.text, why);
        case Kind::Return:
            return phone.pressReturn(why);
        case Kind::Alert:
            return phone.pressAlertButton(step.text, why);
        case Kind::Wait:
            phone.wait(step.seconds);
            return true;
        case Kind::Scan:
            return phone.scan(image, why);
        case Kind::Expect:
            return phone.expect(step.text, why);
        case Kind::ExpectNo:
            return phone.expectNo(step.text, why);
        case Kind::ExpectSent: {
            std::string shown;
            if (!phone.expectSent(step.text, shown, why)) return false;
            // On success why is not an error but a note, which the caller passes to Progress along
            // with the result.
            why = "sent\n" + shown;
            return true;
        }
        case Kind::Push: {
            int result = 0;
            if (!phone.push(fnd::json::parse(step.text), result, why)) return false;
            why = "the application reported the fetch result " + std::to_string(result) + " (" +
                  fetchResultName(result) + ")";
            return true;
        }
        case Kind::PushAction:
            return phone.pushAction(step.name, fnd::json::parse(step.text), why);
        case Kind::Notifications:
            // Kept before it is delivered, so that later launches, in this process or the next,
            // can give the same answer.
            run.notifications = step.text;
            return phone.answerNotifications(step.text, why);
        case Kind::Pick:
            return phone.pick(step.text, why);
        case Kind::Background:
        case Kind::Foreground:
            return phone.sendToBackground(step.kind == Kind::Background, why);
        case Kind::Open:
            return phone.openURL(step.text, why);
        case Kind::Network:
            phone.setNetwork(step.text == "on");
            return true;
        case Kind::Terminate:
            return phone.terminate(why);
        case Kind::Launch:
        case Kind::LaunchUrl:
            return launchStep(run, step, why);
        case Kind::StoreAnswer:
        case Kind::StoreFail:
            return storeStep(run, step);
    }
    return false;
}

bool isLaunch(const ScenarioStep& step) { return step.kind == Kind::Launch || step.kind == Kind::LaunchUrl; }

// Looks at the whole scenario, not just at the steps still to play.
bool asksForNotifications(const Scenario& scenario) {
    return std::any_of(scenario.steps.begin(), scenario.steps.end(),
                       [](const ScenarioStep& step) { return step.kind == Kind::Notifications; });
}

}  // namespace

int playScenario(const Scenario& scenario, const ScenarioOptions& options) {
    // Runs parallel to the steps, so images[i] belongs to step i and stays empty unless that step
    // is a scan.
    std::vector<std::string> images(scenario.steps.size());
    for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
        const ScenarioStep& step = scenario.steps[i];
        if (step.kind != Kind::Scan) continue;
        images[i] = imagePath(step.text, scenario.file, options.dataFolder);
        if (images[i].empty()) {
            std::fprintf(stderr, "myorvane: %s:%d: no image file \"%s\" in the scenario's folder or in %s\n",
                         scenario.file.c_str(), step.line, step.text.c_str(), options.dataFolder.c_str());
            return 2;
        }
    }

    // Declared before the phone, which gets a pointer to it, so the store is destroyed after the
    // phone.
    std::optional<DemoStore> store;
    if (!options.servers) store.emplace();
    const ScenarioResume resume = options.resume.value_or(ScenarioResume{});
    // Once the person has answered the prompt, the phone answers later prompts the same way.
    const bool ask = resume.notifications.empty() ? asksForNotifications(scenario) : resume.notifications != "allow";
    // After an earlier "allow" ask is false. After "deny" or "fail" it is true, and launchStep
    // repeats that answer if a prompt is pending.
    Phone phone(store ? &*store : nullptr, options.servers ? *options.servers : store->roots(), ask);
    Run run{phone, store ? &*store : nullptr, options, 0, false, resume.notifications};
    // Done before any launch, so the application starts with the authorization it had in the
    // earlier process; -1 means there is none to restore.
    if (resume.location >= 0)
        dev::LocationServices::setAuthorizationStatus(static_cast<dev::AuthorizationStatus>(resume.location));
    for (int tag : resume.storeFailures)
        if (tag >= 0 && static_cast<std::size_t>(tag) < scenario.steps.size()) {
            // storeStep takes its tag from run.index, so the index is set to the original step and
            // the failure keeps its tag through further relaunches. The main loop sets the index
            // anew.
            run.index = static_cast<std::size_t>(tag);
            storeStep(run, scenario.steps[run.index]);
        }

    // Needs at least one step; the parser refuses an empty scenario.
    const bool launchFirst = !isLaunch(scenario.steps.front());
    Progress progress(phone, scenario.steps.size() + (launchFirst ? 1 : 0));
    std::string why;
    bool ok = true;
    std::size_t first = resume.step;
    if (options.resume) {
        // Continues the numbering, in which the implied launch counts as step 1. Resuming at index
        // 4 shows 6 with an implied launch and 5 without one.
        progress.continueAt(first + (launchFirst ? 2 : 1));
    } else if (launchFirst) {
        progress.begin(std::string("The phone starts the application against ") +
                       (options.servers ? "the given servers" : "the demo store"));
        run.hadApplication = true;
        ok = phone.launch(why);
        if (ok) phone.settle();
        progress.end(ok, why);
        if (!ok) {
            std::printf("scenario failed: %s\n", why.c_str());
            return 1;
        }
    }
    for (std::size_t i = first; ok && i < scenario.steps.size(); ++i) {
        const ScenarioStep& step = scenario.steps[i];
        run.index = i;
        if (relaunchesHere(run, step)) {
            // A successful relaunch does not return, so the lines below are the failure path.
            relaunch(run);
            why = "the application could not be started again in a new process";
            std::printf("scenario failed: %s:%d: %s\n", scenario.file.c_str(), step.line, why.c_str());
            ok = false;
            break;
        }
        progress.begin(scenario.file + ":" + std::to_string(step.line) + ": " + step.source);
        why.clear();
        // A stop signal fails the step even if it had succeeded, and its message then replaces the
        // step's own.
        ok = play(run, step, images[i], why) && !stopRequested();
        if (stopRequested()) why = "stopped by a signal";
        progress.end(ok, why);
        if (!ok) {
            std::printf("scenario failed: %s:%d: %s\n", scenario.file.c_str(), step.line, why.c_str());
            break;
        }
    }
    // The application ends as the phone ends it, also when a signal stopped the run.
    if (phone.isRunning()) {
        std::string ignored;
        (void)phone.terminate(ignored);
    }
    if (!ok) return 1;
    // The count covers the whole scenario, including steps played by earlier processes.
    std::printf("scenario passed: the %zu steps of %s did and saw what they said\n", scenario.steps.size(),
                scenario.file.c_str());
    return 0;
}

}  // namespace tool
