#include "tools/ScenarioRun.h"

#include "tools/DemoStore.h"
#include "tools/Phone.h"
#include "tools/Progress.h"
#include "tools/ScreenPicture.h"

#include <cstdio>
#include <filesystem>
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
        candidates.push_back(fs::path(scenarioFile).parent_path() / given);
        candidates.push_back(fs::path(dataFolder) / given);
    }
    std::error_code error;
    for (const fs::path& candidate : candidates)
        if (fs::is_regular_file(candidate, error)) return candidate.string();
    return {};
}

dev::AuthorizationStatus statusOf(const std::string& answer) {
    if (answer == "always") return dev::AuthorizationStatus::AuthorizedAlways;
    if (answer == "in-use") return dev::AuthorizationStatus::AuthorizedWhenInUse;
    return dev::AuthorizationStatus::Denied;
}

bool play(Phone& phone, const ScenarioStep& step, const std::string& image, Shots* shots, std::string& why) {
    switch (step.kind) {
        case Kind::Task:
            return phone.bridgeTask(static_cast<int>(step.number), step.text, why);
        case Kind::Location:
            return phone.answerLocation(statusOf(step.location), why);
        case Kind::Beacons: {
            std::vector<StoreBeacon> beacons;
            for (const ScenarioStep::Beacon& b : step.beacons) beacons.push_back({b.zone, b.id, b.rssi});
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
        case Kind::Shot:
            return !shots || shots->named(step.text, why);
    }
    return false;
}

}  // namespace

int playScenario(const Scenario& scenario, const std::string& dataFolder, Shots* shots) {
    std::vector<std::string> images(scenario.steps.size());
    for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
        const ScenarioStep& step = scenario.steps[i];
        if (step.kind != Kind::Scan) continue;
        images[i] = imagePath(step.text, scenario.file, dataFolder);
        if (images[i].empty()) {
            std::fprintf(stderr, "myorvane: %s:%d: no image file \"%s\" in the scenario's folder or in %s\n",
                         scenario.file.c_str(), step.line, step.text.c_str(), dataFolder.c_str());
            return 2;
        }
    }

    DemoStore store;
    Phone phone(store);
    ShotsOfPhone drawn(shots, phone);
    Progress progress(phone, scenario.steps.size() + 1, shots);
    progress.begin("The phone starts the application against the demo store");
    std::string why;
    bool ok = phone.launch(why);
    phone.settle();
    progress.end(ok, why);
    for (std::size_t i = 0; ok && i < scenario.steps.size(); ++i) {
        const ScenarioStep& step = scenario.steps[i];
        progress.begin(scenario.file + ":" + std::to_string(step.line) + ": " + step.source);
        ok = play(phone, step, images[i], shots, why) && !stopRequested();
        if (stopRequested()) why = "stopped by a signal";
        progress.end(ok, why);
        if (!ok) {
            std::printf("scenario failed: %s:%d: %s\n", scenario.file.c_str(), step.line, why.c_str());
            return 1;
        }
    }
    if (!ok) {
        std::printf("scenario failed: %s\n", why.c_str());
        return 1;
    }
    if (shots && shots->failures() > 0) {
        std::printf("scenario failed: %zu pictures or pages could not be written to %s\n", shots->failures(),
                    shots->folder().c_str());
        return 1;
    }
    std::printf("scenario passed: the %zu steps of %s did and saw what they said\n", scenario.steps.size(),
                scenario.file.c_str());
    return 0;
}

}  // namespace tool
