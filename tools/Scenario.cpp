#include "tools/Scenario.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

namespace tool {

namespace {

using Kind = ScenarioStep::Kind;

constexpr const char* kKeywords = "task, location, beacons, tap, type, return, alert, wait, scan, expect, shot";

std::optional<long> wholeNumber(std::string_view text) {
    long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::optional<double> decimalNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double value = 0;
    in >> value;
    if (in.fail() || !in.eof()) return std::nullopt;
    return value;
}

// A text in double quotes is taken as it stands between them.
std::string unquoted(const std::string& text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
    return text;
}

// A picture's name stays a plain file name inside the shots folder: no folder, no "..", no hidden
// file, and not the name of a step's own picture.
bool checkShotName(const std::string& name, std::string& error) {
    constexpr std::size_t kLongestName = 100;
    const bool plain = !name.empty() && name.size() <= kLongestName && name[0] != '.' &&
                       std::all_of(name.begin(), name.end(), [](char c) {
                           return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
                       });
    if (!plain) {
        error = "shot \"" + name + "\": a picture's name is letters, digits, '-', '_' and '.' (at most 100, " +
                "not starting with '.'), a file in the shots folder";
        return false;
    }
    if (name.rfind("step-", 0) == 0 && name.size() > 5 &&
        std::all_of(name.begin() + 5, name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        error = "shot \"" + name + "\" is the name of a step's own picture";
        return false;
    }
    return true;
}

// "ZONE/ID" or "ZONE/ID@RSSI".
bool parseBeacon(const std::string& token, ScenarioStep::Beacon& beacon, std::string& error) {
    const std::size_t slash = token.find('/');
    const std::size_t at = token.find('@');
    const std::string_view view(token);
    std::optional<long> zone, id, rssi = -60;
    if (slash != std::string::npos) {
        zone = wholeNumber(view.substr(0, slash));
        id = wholeNumber(view.substr(slash + 1, at == std::string::npos ? std::string::npos : at - slash - 1));
        if (at != std::string::npos) rssi = wholeNumber(view.substr(at + 1));
    }
    if (!zone || !id || !rssi || (at != std::string::npos && at < slash)) {
        error = "\"" + token + "\" is not a beacon (ZONE/ID or ZONE/ID@RSSI, e.g. 5/1@-60)";
        return false;
    }
    if (*zone < 0 || *zone > 255 || *id < 0 || *id > 255) {
        error = "\"" + token + "\": zone and beacon id go from 0 to 255";
        return false;
    }
    if (*rssi < -127 || *rssi > 0) {
        error = "\"" + token + "\": the signal strength goes from -127 to 0";
        return false;
    }
    beacon = {static_cast<int>(*zone), static_cast<int>(*id), *rssi};
    return true;
}

// Fills `step` from the keyword and the rest of its line; false with `error` set.
bool parseStep(const std::string& keyword, const std::string& rest, ScenarioStep& step, std::string& error) {
    const std::string text = unquoted(rest);
    auto needsText = [&](Kind kind, const char* what) {
        if (text.empty()) {
            error = keyword + " needs " + what;
            return false;
        }
        step.kind = kind;
        step.text = text;
        return true;
    };

    if (keyword == "task") {
        const std::size_t space = rest.find_first_of(" \t");
        const std::string code = rest.substr(0, space);
        const std::optional<long> number = wholeNumber(code);
        if (!number || *number <= 0) {
            error = code.empty() ? "task needs a task code, e.g. task 10020 {}" : "\"" + code + "\" is not a task code";
            return false;
        }
        std::string json = space == std::string::npos ? "{}" : fnd::text::trimWhitespace(rest.substr(space));
        fnd::ErrorRef parseError;
        if (fnd::json::parse(json, &parseError).isAbsent()) {
            error = "the JSON of task " + code + " does not parse" +
                    (parseError ? ": " + parseError->localizedDescription : std::string());
            return false;
        }
        step.kind = Kind::Task;
        step.number = *number;
        step.text = json;
        return true;
    }
    if (keyword == "location") {
        if (rest != "always" && rest != "in-use" && rest != "denied") {
            error = "location takes always, in-use or denied";
            return false;
        }
        step.kind = Kind::Location;
        step.location = rest;
        return true;
    }
    if (keyword == "beacons") {
        if (rest.empty()) {
            error = "beacons needs the beacons in range (ZONE/ID[@RSSI] ...) or none";
            return false;
        }
        step.kind = Kind::Beacons;
        if (rest == "none") return true;
        std::istringstream tokens(rest);
        std::string token;
        while (tokens >> token) {
            ScenarioStep::Beacon beacon;
            if (!parseBeacon(token, beacon, error)) return false;
            step.beacons.push_back(beacon);
        }
        return true;
    }
    if (keyword == "tap") {
        if (rest.rfind("tag", 0) == 0 && (rest.size() == 3 || rest[3] == ' ' || rest[3] == '\t')) {
            const std::optional<long> tag = wholeNumber(fnd::text::trimWhitespace(rest.substr(3)));
            if (!tag) {
                error = "tap tag needs a whole number, e.g. tap tag 12 (to tap a text \"tag ...\", quote it)";
                return false;
            }
            step.kind = Kind::TapTag;
            step.number = *tag;
            return true;
        }
        return needsText(Kind::Tap, "the text of what to tap, or \"tag N\"");
    }
    if (keyword == "type") return needsText(Kind::Type, "the text to type");
    if (keyword == "alert") return needsText(Kind::Alert, "the title of the alert's button");
    if (keyword == "scan") return needsText(Kind::Scan, "an image file");
    if (keyword == "expect") return needsText(Kind::Expect, "the text expected on screen");
    if (keyword == "shot") {
        std::string name = text;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) name.resize(name.size() - 4);
        if (text.empty()) {
            error = "shot needs the picture's name, e.g. shot cart";
            return false;
        }
        if (!checkShotName(name, error)) return false;
        step.kind = Kind::Shot;
        step.text = name;
        return true;
    }
    if (keyword == "return") {
        if (!rest.empty()) {
            error = "return takes nothing after it";
            return false;
        }
        step.kind = Kind::Return;
        return true;
    }
    if (keyword == "wait") {
        const std::optional<double> seconds = decimalNumber(rest);
        if (!seconds || !(*seconds > 0) || *seconds > kScenarioMaxWaitSeconds) {
            error = "wait takes a number of seconds above 0 and at most 60";
            return false;
        }
        step.kind = Kind::Wait;
        step.seconds = *seconds;
        return true;
    }
    error = "unknown step \"" + keyword + "\"; a step is one of " + kKeywords;
    return false;
}

}  // namespace

bool parseScenario(const std::string& text, const std::string& file, Scenario& scenario, std::string& error) {
    scenario = Scenario{file, {}};
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        const std::string trimmed = fnd::text::trimWhitespaceAndNewlines(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;
        const std::size_t space = trimmed.find_first_of(" \t");
        const std::string keyword = trimmed.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : fnd::text::trimWhitespace(trimmed.substr(space));
        ScenarioStep step;
        step.line = number;
        step.source = trimmed;
        std::string why;
        if (!parseStep(keyword, rest, step, why)) {
            error = file + ":" + std::to_string(number) + ": " + why;
            return false;
        }
        for (const ScenarioStep& earlier : scenario.steps)
            if (step.kind == Kind::Shot && earlier.kind == Kind::Shot && earlier.text == step.text) {
                error = file + ":" + std::to_string(number) + ": shot \"" + step.text + "\" is taken by line " +
                        std::to_string(earlier.line);
                return false;
            }
        scenario.steps.push_back(std::move(step));
    }
    if (scenario.steps.empty()) {
        error = file + ": the scenario has no steps";
        return false;
    }
    return true;
}

bool readScenario(const std::string& path, Scenario& scenario, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read the scenario";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseScenario(text.str(), path, scenario, error);
}

}  // namespace tool
