// A store visit written for testers, one step a line, as `myorvane run FILE` plays it:
//
//   # a comment; blank lines are skipped
//   task 10020 {"systemFlagsVO": {"geofencingEnabled": "Y"}}   the account page runs a bridge task
//   location always                 the person answers the location prompt (always, in-use, denied)
//   beacons 99/9 5/1@-75            exactly these beacons of the store are in range (zone/id[@rssi])
//   beacons 1234:99/9               a beacon of store 1234 (store:zone/id[@rssi])
//   beacons none                    every beacon is out of range
//   tap Explore                     taps what shows this text (a tab, a button, a label, an id)
//   tap tag 12                      taps the view with this tag
//   type buds                       types into the field being edited
//   return                          presses the keyboard's return key
//   alert Ok                        presses the button of the alert on screen
//   wait 2.5                        lets real time pass, at most 60 seconds
//   scan barcode-ean13.png          shows an image file to the camera
//   expect Orvane Buds              fails the run unless the text shows within 15 seconds
//   expect no Orvane Buds           fails the run when the text shows once the screen is still
//   expect sent cmd=processPayment  fails the run unless a request sent since holds the text
//   push {"aps": {}}                a remote notification arrives
//   push action PAY_NOW {...}       the person chose the notification's action
//   notifications allow             the answer to the notification prompt (allow, deny, fail)
//   pick Aug                        chooses the row showing the text in the picker on screen
//   background / foreground         the application leaves the screen and comes back
//   open openjtk://?pageType=x      the phone opens the application by URL
//   network off / network on        the phone loses and regains its network
//   terminate / launch              the phone ends the application, and starts it again
//   launch url openjtk://?a=b       the phone starts the application cold by URL
//   task 10020 raw {"broken"        the page asks for a task with the text unparsed
//   store answer processPayment 500 "Card declined"   the demo store refuses the next command
//   store fail processPayment       the demo store drops the next command's connection
//   store answer search 503         the search service answers its next request with the status
//   store fail gateway              the data-meter gateway drops its next connection
//
// A text in double quotes keeps its spaces. Parsing only; nothing here touches the phone.
#pragma once

#include <string>
#include <vector>

namespace tool {

struct ScenarioStep {
    enum class Kind {
        Task, Location, Beacons, Tap, TapTag, Type, Return, Alert, Wait, Scan, Expect,
        ExpectNo, ExpectSent, Push, PushAction, Notifications, Pick, Background, Foreground, Open, Network,
        Terminate, Launch, LaunchUrl, TaskRaw, StoreAnswer, StoreFail,
    };
    struct Beacon {
        int zone = 0;
        int id = 0;
        long rssi = -60;
        int store = -1;   // -1: the demo store's
        bool operator==(const Beacon&) const = default;
    };

    Kind kind = Kind::Expect;
    int line = 0;                  // 1-based line in the file
    std::string source;            // the line as written, trimmed
    // tap, type, alert, scan, expect, pick: the text; task, push: the JSON; task raw: the text as
    // written; open, launch url: the URL; push action: the JSON; notifications: allow, deny or
    // fail; network: off or on; store: the command, "search" or "gateway"
    std::string text;
    std::string name;              // push action: the action's identifier; store answer: the message
    long number = 0;               // task: the code; tap tag: the tag; store answer: the status
    bool hasMessage = false;       // store answer: a message was given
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

// The in-store backend's commands the demo store can be told to refuse.
bool isStoreCommand(const std::string& cmd);

// Reads the scenario `text` of `file`. False, with `error` "file:line: message" (or "file:
// message" for an empty scenario), when a line is malformed.
[[nodiscard]] bool parseScenario(const std::string& text, const std::string& file, Scenario& scenario,
                                 std::string& error);
// Reads and parses the file.
[[nodiscard]] bool readScenario(const std::string& path, Scenario& scenario, std::string& error);
// False, with `error` naming the first "store" step, when the scenario asks the demo store for
// failures but plays against given servers.
[[nodiscard]] bool checkForGivenServers(const Scenario& scenario, std::string& error);

}  // namespace tool
