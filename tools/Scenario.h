// A store visit written for testers, one step a line, as `myorvane run FILE` plays it:
//
//   # a comment; blank lines are skipped
//   task 10020 {"systemFlagsVO": {"geofencingEnabled": "Y"}}   the account page runs a bridge task
//   location always                 the person answers the location prompt (always, in-use, denied)
//   beacons 99/9 5/1@-75            exactly these beacons of the store are in range (zone/id[@rssi])
//   beacons none                    every beacon is out of range
//   tap Explore                     taps what shows this text (a tab, a button, a label, an id)
//   tap tag 12                      taps the view with this tag
//   type buds                       types into the field being edited
//   return                          presses the keyboard's return key
//   alert Ok                        presses the button of the alert on screen
//   wait 2.5                        lets real time pass, at most 60 seconds
//   scan barcode-ean13.png          shows an image file to the camera
//   expect Orvane Buds              fails the run unless the text shows within 15 seconds
//   shot cart                       a picture of the screen as cart.png in the --shots folder
//
// A text in double quotes keeps its spaces. Parsing only; nothing here touches the phone.
#pragma once

#include <string>
#include <vector>

namespace tool {

struct ScenarioStep {
    enum class Kind { Task, Location, Beacons, Tap, TapTag, Type, Return, Alert, Wait, Scan, Expect, Shot };
    struct Beacon {
        int zone = 0;
        int id = 0;
        long rssi = -60;
        bool operator==(const Beacon&) const = default;
    };

    Kind kind = Kind::Expect;
    int line = 0;                  // 1-based line in the file
    std::string source;            // the line as written, trimmed
    std::string text;              // tap, type, alert, scan, expect: the text; task: the JSON; shot: the name
    long number = 0;               // task: the code; tap tag: the tag
    double seconds = 0;            // wait
    std::string location;          // "always", "in-use" or "denied"
    std::vector<Beacon> beacons;   // beacons: those in range (none: every one out of range)
};

struct Scenario {
    std::string file;
    std::vector<ScenarioStep> steps;
};

// Longest a "wait" may be.
inline constexpr double kScenarioMaxWaitSeconds = 60;

// Reads the scenario `text` of `file`. False, with `error` "file:line: message" (or "file:
// message" for an empty scenario), when a line is malformed.
[[nodiscard]] bool parseScenario(const std::string& text, const std::string& file, Scenario& scenario,
                                 std::string& error);
// Reads and parses the file.
[[nodiscard]] bool readScenario(const std::string& path, Scenario& scenario, std::string& error);

}  // namespace tool
