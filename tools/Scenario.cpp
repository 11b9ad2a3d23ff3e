/*
 * Turns the text of a scenario into a list of typed steps, refusing the whole text at the first
 * line that is wrong. readScenario loads the file and hands it to parseScenario, which skips blank
 * and comment lines, splits off the keyword and lets parseStep fill the step. The helpers below
 * write only the bare reason of a refusal; parseScenario puts the file and line before it. Nothing
 * is played here. checkForGivenServers is a separate pass over a scenario already parsed, for
 * rules that depend on which servers it plays against.
 */
#include "tools/Scenario.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string_view>

namespace tool {

namespace {

using Kind = ScenarioStep::Kind;

// Shown in the unknown-step message only. parseStep makes its own comparisons, so a keyword added
// or dropped there has to be changed here too.
constexpr const char* kKeywords =
    "task, location, beacons, tap, type, return, alert, wait, scan, expect, push, notifications, pick, background, "
    "foreground, open, network, terminate, launch, store";

// The in-store backend's commands, as the demo store answers them.
constexpr const char* kStoreCommands[] = {
    "onEntry", "onExit", "getHelp", "exploreZone", "getOptProductDetailsPageInfo", "getStoredCreditCards",
    "processPayment", "getMtnList", "getDWItems", "checkOut", "sendEmail", "compareDevices", "selfCheckin",
    "getScheduledWorkshops", "getScheduledApointments", "registerWorkshop", "registerApointment", "cancelWorkshop",
    "cancelApointment",
};

// The number must fill the whole text: "12" and "-60" pass, while "12x", "+5", " 5", an empty text
// and a value too large for long give nothing. Callers rely on the empty result to catch missing
// words as well as malformed ones.
std::optional<long> wholeNumber(std::string_view text) {
    long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// Reads with the classic locale, so the decimal point is a dot whatever locale the process runs
// in. The stream must have reached its end: "2.5" does, "2.5s" leaves the s unread and gives
// nothing.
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
    // The length test keeps a lone quote character as it is, since it would otherwise count as
    // both the opening and the closing one. Two quotes with nothing between give an empty text,
    // which needsText then refuses.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
    return text;
}

// "[STORE:]ZONE/ID[@RSSI]".
bool parseBeacon(const std::string& token, ScenarioStep::Beacon& beacon, std::string& error) {
    const std::size_t colon = token.find(':');
    std::string_view view(token);
    // Parts that may be left out start with a value, -1 standing for no store named; zone and id
    // start empty, so a token without a slash fails the test below.
    std::optional<long> store = -1, zone, id, rssi = -60;
    if (colon != std::string::npos) {
        store = wholeNumber(view.substr(0, colon));
        view.remove_prefix(colon + 1);
    }
    // Both positions count from after the store prefix, which was removed above. An @ in front of
    // the slash leaves zone and id unread, and the token is refused.
    const std::size_t slash = view.find('/');
    const std::size_t at = view.find('@');
    if (slash != std::string_view::npos && (at == std::string_view::npos || at > slash)) {
        zone = wholeNumber(view.substr(0, slash));
        // For "5/1@-60" the slash is at 1 and the @ at 3, so the id is 3 - 1 - 1 = 1 character
        // long: "1". Without an @ it runs to the end.
        const std::size_t idLength = at == std::string_view::npos ? std::string_view::npos : at - slash - 1;
        id = wholeNumber(view.substr(slash + 1, idLength));
        if (at != std::string_view::npos) rssi = wholeNumber(view.substr(at + 1));
    }
    // Has to come before the range checks, which dereference all four values.
    if (!store || !zone || !id || !rssi) {
        error = "\"" + token + "\" is not a beacon ([STORE:]ZONE/ID[@RSSI], e.g. 5/1@-60 or 2408:5/1)";
        return false;
    }
    // The range is checked only when a store was written, because the default -1 lies outside it
    // on purpose: checkForGivenServers recognises an unnamed store by its negative number.
    if (colon != std::string::npos && (*store < 0 || *store > 65535)) {
        error = "\"" + token + "\": a store id goes from 0 to 65535";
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
    // The range checks above make the narrowing to int lossless.
    beacon = {static_cast<int>(*zone), static_cast<int>(*id), *rssi, static_cast<int>(*store)};
    return true;
}

// The first word of `rest` is `word`: "tap tag 12", "expect no Explore".
bool startsWithWord(const std::string& rest, const char* word) {
    // The word must end the text or be followed by a space or tab, so "no Explore" starts with
    // "no" but "nothing" does not. The size is compared first, which keeps rest[n] inside the
    // text.
    const std::size_t n = std::char_traits<char>::length(word);
    return rest.compare(0, n, word) == 0 && (rest.size() == n || rest[n] == ' ' || rest[n] == '\t');
}

// Call it only after startsWithWord has matched: substr throws when the text is shorter than the
// word. A word with nothing behind it gives an empty text.
std::string afterWord(const std::string& rest, const char* word) {
    return fnd::text::trimWhitespace(rest.substr(std::char_traits<char>::length(word)));
}

// `json` is a JSON object; else `error` says what of `what` is wrong.
bool isJsonObject(const std::string& json, const std::string& what, std::string& error) {
    // The parsed value serves the check alone and is dropped; the step keeps the JSON as text. An
    // absent value means a parse failure, which is reported apart from valid JSON of another type,
    // such as an array.
    fnd::ErrorRef parseError;
    const fnd::Value value = fnd::json::parse(json, &parseError);
    if (value.isAbsent()) {
        error = "the JSON of " + what + " does not parse" +
                (parseError ? ": " + parseError->localizedDescription : std::string());
        return false;
    }
    if (!value.isDictionary()) {
        error = "the JSON of " + what + " is not an object";
        return false;
    }
    return true;
}

// One of `words`, else `error` lists them.
bool oneOf(const std::string& rest, std::initializer_list<const char*> words, const std::string& keyword,
           std::string& error) {
    // The list for the message grows while the words are compared, so it is complete exactly when
    // none matched, e.g. "network takes off, on".
    std::string list;
    for (const char* word : words) {
        if (rest == word) return true;
        list += std::string(list.empty() ? "" : ", ") + word;
    }
    error = keyword + " takes " + list;
    return false;
}

bool nothingAfter(const std::string& keyword, const std::string& rest, std::string& error) {
    if (rest.empty()) return true;
    error = keyword + " takes nothing after it";
    return false;
}

// "store answer CMD STATUS [MESSAGE]", "store answer search HTTPSTATUS", "store fail CMD",
// "store fail gateway".
bool parseStore(const std::string& rest, ScenarioStep& step, std::string& error) {
    // Knowing the verb first matters, since it decides which extra target is allowed and whether a
    // status is read or refused.
    const bool answer = startsWithWord(rest, "answer");
    if (!answer && !startsWithWord(rest, "fail")) {
        error = "store takes answer CMD STATUS [MESSAGE], answer search HTTPSTATUS, fail CMD or fail gateway";
        return false;
    }
    // Two blank-separated words are taken and the remainder of the line is the message: answer
    // checkOut 500 "Try later" gives checkOut, 500 and Try later. Words that are not there stay
    // empty and are caught below.
    std::istringstream words(afterWord(rest, answer ? "answer" : "fail"));
    std::string target, status;
    words >> target >> status;
    std::string message;
    std::getline(words, message);
    message = unquoted(fnd::text::trimWhitespace(message));
    const bool search = target == "search", gateway = target == "gateway";
    // "search" goes with answer only and "gateway" with fail only, so "answer gateway" and "fail
    // search" are refused like an unknown command.
    if (target.empty() || (!isStoreCommand(target) && !(answer ? search : gateway))) {
        error = target.empty() ? std::string("store ") + (answer ? "answer" : "fail") + " needs a command"
                               : "\"" + target + "\" is not a command of the in-store backend" +
                                     (answer ? " nor search" : " nor gateway");
        return false;
    }
    step.text = target;
    if (!answer) {
        // The second word lands in status whatever it is, so a filled status means something
        // followed the command.
        if (!status.empty()) {
            error = "store fail takes only the command";
            return false;
        }
        step.kind = Kind::StoreFail;
        return true;
    }
    // A missing status is an empty text here and gives no number, so both branches below refuse
    // it.
    const std::optional<long> number = wholeNumber(status);
    // A search answer is a bare HTTP status and takes no message. A command's status may be any
    // non-negative number written in at most six characters, so 999999 is the largest.
    if (search ? (!number || *number < 100 || *number > 599 || !message.empty())
               : (!number || *number < 0 || status.size() > 6)) {
        error = search ? "store answer search takes an HTTP status from 100 to 599"
                       : "store answer " + target + " needs a status code, e.g. 500, then the message if any";
        return false;
    }
    step.kind = Kind::StoreAnswer;
    step.number = *number;
    // name carries the message for this kind of step. hasMessage is false both for a message left
    // out and for one written as empty quotes.
    step.name = message;
    step.hasMessage = !message.empty();
    return true;
}

// Fills `step` from the keyword and the rest of its line; false with `error` set.
bool parseStep(const std::string& keyword, const std::string& rest, ScenarioStep& step, std::string& error) {
    // The quotes come off for text arguments, while the word tests below look at rest with its
    // quotes on. That is how a person escapes a special word: expect "no signal" looks for the
    // text no signal, but expect no signal wants the text signal absent.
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
        // Without a blank the position is npos, the code is the whole rest and the JSON defaults
        // to an empty object.
        const std::size_t space = rest.find_first_of(" \t");
        const std::string code = rest.substr(0, space);
        const std::optional<long> number = wholeNumber(code);
        if (!number || *number <= 0) {
            error = code.empty() ? "task needs a task code, e.g. task 10020 {}" : "\"" + code + "\" is not a task code";
            return false;
        }
        std::string json = space == std::string::npos ? "{}" : fnd::text::trimWhitespace(rest.substr(space));
        // Raw text goes to the page unparsed, so that a scenario can send what is not valid JSON;
        // it only must not be empty.
        if (startsWithWord(json, "raw")) {
            step.kind = Kind::TaskRaw;
            step.number = *number;
            step.text = unquoted(afterWord(json, "raw"));
            if (step.text.empty()) {
                error = "task " + code + " raw needs the text the page sends";
                return false;
            }
            return true;
        }
        fnd::ErrorRef parseError;
        // Parsing is all that is asked for here; unlike a push, the value is not required to be an
        // object.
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
        // An empty beacon list is the meaning of "none", which is why leaving the list out
        // altogether is an error rather than the same thing.
        if (rest == "none") return true;
        std::istringstream tokens(rest);
        std::string token;
        while (tokens >> token) {
            ScenarioStep::Beacon beacon;
            // parseBeacon has already written the error. Beacons are kept in the order written,
            // repeats included.
            if (!parseBeacon(token, beacon, error)) return false;
            step.beacons.push_back(beacon);
        }
        return true;
    }
    if (keyword == "tap") {
        // A bare "tap tag" enters this branch too and is refused for its missing number, instead
        // of tapping a view that shows the text tag. With quotes, rest begins with the quote
        // character and falls through to the text form.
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
    if (keyword == "expect") {
        const struct {
            const char* word;
            Kind kind;
            const char* what;
        } variants[] = {{"no", Kind::ExpectNo, "the text that must not show"},
                        {"sent", Kind::ExpectSent, "the text a request must hold"}};
        // These forms must be tried before the plain one below, which would take "no Explore" as
        // the text to look for.
        for (const auto& variant : variants) {
            if (!startsWithWord(rest, variant.word)) continue;
            step.text = unquoted(afterWord(rest, variant.word));
            step.kind = variant.kind;
            if (!step.text.empty()) return true;
            error = std::string("expect ") + variant.word + " needs " + variant.what;
            return false;
        }
        return needsText(Kind::Expect, "the text expected on screen");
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
        // Written as !(x > 0), the test turns down NaN as well as zero and negative numbers. The
        // message spells out the bound, so it has to be changed together with
        // kScenarioMaxWaitSeconds.
        if (!seconds || !(*seconds > 0) || *seconds > kScenarioMaxWaitSeconds) {
            error = "wait takes a number of seconds above 0 and at most 60";
            return false;
        }
        step.kind = Kind::Wait;
        step.seconds = *seconds;
        return true;
    }
    if (keyword == "push") {
        // A JSON object opens with a brace, so the word cannot be mistaken for the start of a
        // plain push.
        if (startsWithWord(rest, "action")) {
            const std::string after = afterWord(rest, "action");
            const std::size_t space = after.find_first_of(" \t");
            step.kind = Kind::PushAction;
            // For "PAY_NOW {}" the blank is at 7: the name is PAY_NOW and the text {}. Without a
            // blank the name takes everything and the empty text is refused next.
            step.name = after.substr(0, space);
            step.text = space == std::string::npos ? "" : fnd::text::trimWhitespace(after.substr(space));
            if (step.name.empty() || step.text.empty()) {
                error = "push action needs the action's identifier and the push's JSON, e.g. push action PAY_NOW {}";
                return false;
            }
            return isJsonObject(step.text, "push action " + step.name, error);
        }
        if (rest.empty()) {
            error = "push needs the push's JSON, e.g. push {\"aps\": {}}";
            return false;
        }
        step.kind = Kind::Push;
        step.text = rest;
        return isJsonObject(rest, "push", error);
    }
    if (keyword == "notifications") {
        step.kind = Kind::Notifications;
        step.text = rest;
        return oneOf(rest, {"allow", "deny", "fail"}, keyword, error);
    }
    if (keyword == "network") {
        step.kind = Kind::Network;
        step.text = rest;
        return oneOf(rest, {"off", "on"}, keyword, error);
    }
    if (keyword == "pick") return needsText(Kind::Pick, "the text of the row to choose");
    if (keyword == "background" || keyword == "foreground" || keyword == "terminate") {
        // The kind is set before the check, here as in several branches above; a refused step is
        // dropped by parseScenario, so a half-filled one does not reach the scenario.
        step.kind = keyword == "background" ? Kind::Background : keyword == "foreground" ? Kind::Foreground
                                                                                          : Kind::Terminate;
        return nothingAfter(keyword, rest, error);
    }
    // Has to stand before the plain launch below, which refuses anything after the keyword, "url"
    // included.
    if (keyword == "open" || (keyword == "launch" && startsWithWord(rest, "url"))) {
        const std::string url = keyword == "open" ? rest : afterWord(rest, "url");
        const std::optional<fnd::Url> parsed = fnd::Url::parse(url);
        // Blanks are looked for in the text itself, so a URL followed by another word is refused
        // whatever the parser makes of it.
        if (!parsed || parsed->scheme().empty() || url.find_first_of(" \t") != std::string::npos) {
            error = keyword + (keyword == "open" ? "" : " url") +
                    " needs a URL with its scheme, e.g. openjtk://?pageType=usage";
            return false;
        }
        step.kind = keyword == "open" ? Kind::Open : Kind::LaunchUrl;
        step.text = url;
        return true;
    }
    if (keyword == "launch") {
        step.kind = Kind::Launch;
        if (rest.empty()) return true;
        error = "launch takes nothing after it, or url URL";
        return false;
    }
    if (keyword == "store") return parseStore(rest, step, error);
    error = "unknown step \"" + keyword + "\"; a step is one of " + kKeywords;
    return false;
}

}  // namespace

// The scenario passed in is overwritten first. On failure it holds the steps read before the bad
// line, so use it only when the result is true.
bool parseScenario(const std::string& text, const std::string& file, Scenario& scenario, std::string& error) {
    scenario = Scenario{file, {}};
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // A UTF-8 byte order mark would otherwise stick to the first word, making it an unknown
        // keyword or hiding the # of a comment.
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        const std::string trimmed = fnd::text::trimWhitespaceAndNewlines(line);
        // Tested after trimming, so an indented # starts a comment too. A # further along a line
        // belongs to the step.
        if (trimmed.empty() || trimmed[0] == '#') continue;
        const std::size_t space = trimmed.find_first_of(" \t");
        const std::string keyword = trimmed.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : fnd::text::trimWhitespace(trimmed.substr(space));
        ScenarioStep step;
        // Skipped lines are counted as well, so the number matches what an editor shows.
        step.line = number;
        step.source = trimmed;
        std::string why;
        if (!parseStep(keyword, rest, step, why)) {
            error = file + ":" + std::to_string(number) + ": " + why;
            return false;
        }
        scenario.steps.push_back(std::move(step));
    }
    // A text of nothing but blanks and comments ends here, as does an empty file.
    if (scenario.steps.empty()) {
        error = file + ": the scenario has no steps";
        return false;
    }
    return true;
}

// The match is exact, upper and lower case included.
bool isStoreCommand(const std::string& cmd) {
    return std::find(std::begin(kStoreCommands), std::end(kStoreCommands), cmd) != std::end(kStoreCommands);
}

// Stops at the first step that needs the demo store. The parser accepts such steps, because it is
// not told which servers the scenario will play against.
bool checkForGivenServers(const Scenario& scenario, std::string& error) {
    for (const ScenarioStep& step : scenario.steps) {
        // "beacons 5/1" is stopped and "beacons 2408:5/1" passes. "beacons none" passes too, as
        // any_of over an empty list is false.
        const bool demoBeacon = step.kind == Kind::Beacons &&
                                std::any_of(step.beacons.begin(), step.beacons.end(),
                                            [](const ScenarioStep::Beacon& b) { return b.store < 0; });
        if (step.kind != Kind::StoreAnswer && step.kind != Kind::StoreFail && !demoBeacon) continue;
        error = scenario.file + ":" + std::to_string(step.line) + ": " +
                (demoBeacon ? "against given servers every beacon names its store (STORE:ZONE/ID)"
                            : "store steps ask the demo store for failures; this scenario plays against given servers");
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
    // An empty file inserts nothing and sets the fail bit of text, which does no harm: str() is
    // then empty and parseScenario reports that there are no steps.
    text << in.rdbuf();
    return parseScenario(text.str(), path, scenario, error);
}

}  // namespace tool
