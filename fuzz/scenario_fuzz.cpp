// Scenario files as testers write them: any text. A scenario that reads has steps, each from a
// line of the text in order, with what its kind needs within bounds (task JSON that parses,
// beacons of the store's ranges, waits above 0 and at most 60 seconds); one that does not read
// names the file, and the line when one is at fault.
#include "fuzz/FuzzSupport.h"

#include "tools/Scenario.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

#include <algorithm>
#include <string>

namespace {

constexpr const char* kFile = "fuzz.visit";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    tool::Scenario scenario;
    std::string error;
    if (!tool::parseScenario(text, kFile, scenario, error)) {
        fuzz::require(fnd::text::hasPrefix(error, std::string(kFile) + ":"), "an error names the file");
        return 0;
    }
    using Kind = tool::ScenarioStep::Kind;
    const long lines = static_cast<long>(std::count(text.begin(), text.end(), '\n')) + 1;
    fuzz::require(!scenario.steps.empty() && scenario.file == kFile, "a scenario that reads has steps");
    int previous = 0;
    for (const tool::ScenarioStep& step : scenario.steps) {
        fuzz::require(step.line > previous && step.line <= lines, "steps come from the text's lines in order");
        previous = step.line;
        fuzz::require(!step.source.empty() && step.source[0] != '#', "a step is no blank line or comment");
        switch (step.kind) {
            case Kind::Task:
                fuzz::require(step.number > 0 && !fnd::json::parse(step.text).isAbsent(), "a task has a code and JSON");
                break;
            case Kind::Beacons:
                for (const auto& b : step.beacons)
                    fuzz::require(b.zone >= 0 && b.zone <= 255 && b.id >= 0 && b.id <= 255 && b.rssi >= -127 &&
                                      b.rssi <= 0,
                                  "beacons are of the store's ranges");
                break;
            case Kind::Wait:
                fuzz::require(step.seconds > 0 && step.seconds <= tool::kScenarioMaxWaitSeconds, "a wait is bounded");
                break;
            case Kind::Location:
                fuzz::require(step.location == "always" || step.location == "in-use" || step.location == "denied",
                              "a location answer is one of the three");
                break;
            case Kind::Tap: case Kind::Type: case Kind::Alert: case Kind::Scan: case Kind::Expect:
                fuzz::require(!step.text.empty(), "a step that needs a text has one");
                break;
            case Kind::TapTag: case Kind::Return:
                break;
        }
    }
    return 0;
}
