// The scenario reader of `myorvane run`: what each kind of line becomes, and the error, naming
// the file and line, that a malformed scenario gives.
#include "tools/Scenario.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tool::ScenarioStep;
using Kind = ScenarioStep::Kind;

// Reads one text holding many kinds of line and compares each step with a table. Fields that a
// kind does not use are compared as well and must be empty or zero.
TEST(ScenarioTest, EachKindOfLineBecomesItsStep) {
    const std::string text =
        "\xEF\xBB\xBF# a visit\n"
        "\n"
        "task 10020 {\"systemFlagsVO\": {\"geofencingEnabled\": \"Y\"}}\r\n"
        "task 10058\n"
        "location in-use\n"
        "beacons 99/9 5/1@-75\t7/3@0\n"
        "beacons none\n"
        "tap Scan & Pay\n"
        "tap tag 12\n"
        "tap \"tag 12\"\n"
        "tap tagline\n"
        "type \"  two  spaces \"\n"
        "   return   \n"
        "alert Ok\n"
        "wait 2.5\n"
        "scan ../data/barcode-ean13.png\n"
        "expect Welcome back, Jordan.\n";
    tool::Scenario scenario;
    std::string error;
    ASSERT_TRUE(tool::parseScenario(text, "v.visit", scenario, error)) << error;

    // The number is the task code or the tag, so "wait 2.5" leaves it 0 and is checked through
    // seconds further down. A task without JSON gets "{}". Only the bare word tag followed by a
    // number makes a TapTag: the quoted "tag 12" and the word tagline are plain texts to tap.
    // Quotes also keep the outer spaces of a text to type.
    struct Expected {
        Kind kind;
        int line;
        std::string text;
        long number;
    } expected[] = {
        {Kind::Task, 3, R"({"systemFlagsVO": {"geofencingEnabled": "Y"}})", 10020},
        {Kind::Task, 4, "{}", 10058},
        {Kind::Location, 5, "", 0},
        {Kind::Beacons, 6, "", 0},
        {Kind::Beacons, 7, "", 0},
        {Kind::Tap, 8, "Scan & Pay", 0},
        {Kind::TapTag, 9, "", 12},
        {Kind::Tap, 10, "tag 12", 0},
        {Kind::Tap, 11, "tagline", 0},
        {Kind::Type, 12, "  two  spaces ", 0},
        {Kind::Return, 13, "", 0},
        {Kind::Alert, 14, "Ok", 0},
        {Kind::Wait, 15, "", 0},
        {Kind::Scan, 16, "../data/barcode-ean13.png", 0},
        {Kind::Expect, 17, "Welcome back, Jordan.", 0},
    };
    // The sizes must agree before the loop, which indexes the steps by the table's length.
    ASSERT_EQ(scenario.steps.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const ScenarioStep& step = scenario.steps[i];
        // Shows the line's own text when one of the checks below fails.
        SCOPED_TRACE(step.source);
        EXPECT_EQ(step.kind, expected[i].kind);
        EXPECT_EQ(step.line, expected[i].line);
        EXPECT_EQ(step.text, expected[i].text);
        EXPECT_EQ(step.number, expected[i].number);
    }
    EXPECT_EQ(scenario.steps[2].location, "in-use");
    // A beacon without a strength gets -60, as 99/9 does here. The last one shows that 0, the top
    // of the range, is accepted.
    const std::vector<ScenarioStep::Beacon> beacons{{99, 9, -60}, {5, 1, -75}, {7, 3, 0}};
    EXPECT_EQ(scenario.steps[3].beacons, beacons);
    // The word none gives a step with an empty list, whereas a bare "beacons" is an error.
    EXPECT_TRUE(scenario.steps[4].beacons.empty());
    // 2.5 has an exact binary form, so plain equality is enough.
    EXPECT_EQ(scenario.steps[12].seconds, 2.5);
    // The source is kept without the spaces that surrounded it in the text.
    EXPECT_EQ(scenario.steps[10].source, "return");
}

// Covers the remaining kinds in the same way, with the name field in place of the line number.
TEST(ScenarioTest, EachNewKindOfLineBecomesItsStep) {
    // Some lines differ by a single word or by quotes: "expect no" starts another kind of step,
    // but the quoted "no parking" is ordinary text to expect. Likewise "launch url" and "push
    // action" are kinds of their own. The raw task holds broken JSON, which is accepted because
    // raw text is passed on unparsed.
    const std::string text =
        "beacons 1234:99/9@-70 5/1\n"
        "expect no Orvane Buds\n"
        "expect sent \"sourceID=jtk_url\"\n"
        "expect \"no parking\"\n"
        "push {\"aps\": {\"content-available\": 1}, \"transId\": \"T1\"}\n"
        "push action PAY_NOW {\"aps\": {}}\n"
        "notifications fail\n"
        "pick 2027\n"
        "background\n"
        "foreground\n"
        "open openjtk://?pageType=usage&a=b\n"
        "network off\n"
        "terminate\n"
        "launch\n"
        "launch url oidc://?alias=x\n"
        "task 10020 raw {\"systemFlagsVO\": \n"
        "store answer processPayment 500 \"Card declined\"\n"
        "store answer checkOut 404\n"
        "store answer search 503\n"
        "store fail getDWItems\n"
        "store fail gateway\n";
    tool::Scenario scenario;
    std::string error;
    ASSERT_TRUE(tool::parseScenario(text, "n.visit", scenario, error)) << error;

    // The name holds a push action's identifier or the message of a store answer, while a store
    // step's text is its command. The number is the task code or the answer's status. The raw
    // task's text ends at the colon, since the space at the end of its line is dropped.
    struct Expected {
        Kind kind;
        std::string text;
        std::string name;
        long number;
    } expected[] = {
        {Kind::Beacons, "", "", 0},
        {Kind::ExpectNo, "Orvane Buds", "", 0},
        {Kind::ExpectSent, "sourceID=jtk_url", "", 0},
        {Kind::Expect, "no parking", "", 0},
        {Kind::Push, "{\"aps\": {\"content-available\": 1}, \"transId\": \"T1\"}", "", 0},
        {Kind::PushAction, "{\"aps\": {}}", "PAY_NOW", 0},
        {Kind::Notifications, "fail", "", 0},
        {Kind::Pick, "2027", "", 0},
        {Kind::Background, "", "", 0},
        {Kind::Foreground, "", "", 0},
        {Kind::Open, "openjtk://?pageType=usage&a=b", "", 0},
        {Kind::Network, "off", "", 0},
        {Kind::Terminate, "", "", 0},
        {Kind::Launch, "", "", 0},
        {Kind::LaunchUrl, "oidc://?alias=x", "", 0},
        {Kind::TaskRaw, "{\"systemFlagsVO\":", "", 10020},
        {Kind::StoreAnswer, "processPayment", "Card declined", 500},
        {Kind::StoreAnswer, "checkOut", "", 404},
        {Kind::StoreAnswer, "search", "", 503},
        {Kind::StoreFail, "getDWItems", "", 0},
        {Kind::StoreFail, "gateway", "", 0},
    };
    ASSERT_EQ(scenario.steps.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const ScenarioStep& step = scenario.steps[i];
        SCOPED_TRACE(step.source);
        EXPECT_EQ(step.kind, expected[i].kind);
        EXPECT_EQ(step.text, expected[i].text);
        EXPECT_EQ(step.name, expected[i].name);
        EXPECT_EQ(step.number, expected[i].number);
    }
    // The store belongs to the one beacon it is written on: 1234 goes with 99/9 and is not carried
    // over to 5/1, which keeps the default store and the default strength of -60.
    const std::vector<ScenarioStep::Beacon> beacons{{99, 9, -70, 1234}, {5, 1, -60}};
    EXPECT_EQ(scenario.steps[0].beacons, beacons);
    // Step 16 has a message and step 17 has none; the flag tells this apart without relying on an
    // empty name.
    EXPECT_TRUE(scenario.steps[16].hasMessage);
    EXPECT_FALSE(scenario.steps[17].hasMessage);
}

// Against given servers there is no demo store to fail on demand, nor a store to take for a
// beacon that names none.
TEST(ScenarioTest, GivenServersRefuseTheDemoStoresSteps) {
    // A null error marks a scenario that must be accepted. In the second case one beacon names its
    // store and the other does not, which is enough to refuse the line. In the third, "beacons
    // none" passes because it lists no beacon that would need a store.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"beacons 1234:99/9\ntap Explore\nstore fail gateway\n",
         "g.visit:3: store steps ask the demo store for failures; this scenario plays against given servers"},
        {"# a store\nbeacons 1234:99/9 5/1\n", "g.visit:2: against given servers every beacon names its store "
                                                "(STORE:ZONE/ID)"},
        {"beacons 1234:99/9\nbeacons none\nexpect Home\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        tool::Scenario scenario;
        std::string error;
        // Each text parses without error. The refusal comes from a separate check on the parsed
        // steps, so the same scenario stays valid for the demo store.
        ASSERT_TRUE(tool::parseScenario(c.text, "g.visit", scenario, error)) << error;
        EXPECT_EQ(tool::checkForGivenServers(scenario, error), c.error == nullptr);
        // The text is compared only after a refusal; what error holds after acceptance is left
        // open.
        if (c.error) EXPECT_EQ(error, c.error);
    }
}

// Each case holds one mistake, and the message must start with the file and the line. Step words
// are case-sensitive, so "Tap" is unknown.
TEST(ScenarioTest, AMalformedScenarioNamesItsFileAndLine) {
    // Numbers are tried just outside their ranges: 256 for a zone, -128 for a strength, 65536 for
    // a store, 60.5 for a wait. A number out of range and a word that is no number get different
    // messages: "-1:5/1" breaks the store's range, while "x:5/1" is not a beacon at all. For store
    // steps, search can only be answered and gateway can only fail, so each is refused with the
    // other verb.
    struct Case {
        // A quoted empty text counts as a missing one for tap and expect sent. A scenario that is
        // empty or holds only comments is an error too, and its message has no line number because
        // no single line is at fault.
        const char* text;
        // Only the start of the message, so it may be cut short, as the list of steps is in the
        // "Tap" case.
        const char* error;
    } cases[] = {
        {"dance\n", "s.visit:1: unknown step \"dance\"; a step is one of task, location, beacons, tap, type, return, "
                    "alert, wait, scan, expect, push, notifications, pick, background, foreground, open, network, "
                    "terminate, launch, store"},
        {"Tap Home\n", "s.visit:1: unknown step \"Tap\"; a step is one of task, location, beacons, tap, type, "},
        // Comments and blank lines count as lines.
        {"# one\n\n  # three\ntask\n", "s.visit:4: task needs a task code, e.g. task 10020 {}"},
        {"task ten {}\n", "s.visit:1: \"ten\" is not a task code"},
        {"task -5\n", "s.visit:1: \"-5\" is not a task code"},
        {"task 10020 {\"systemFlagsVO\": \n", "s.visit:1: the JSON of task 10020 does not parse"},
        {"location sometimes\n", "s.visit:1: location takes always, in-use or denied"},
        {"beacons\n", "s.visit:1: beacons needs the beacons in range (ZONE/ID[@RSSI] ...) or none"},
        {"beacons 5\n",
         "s.visit:1: \"5\" is not a beacon ([STORE:]ZONE/ID[@RSSI], e.g. 5/1@-60 or 2408:5/1)"},
        {"beacons 5/1@loud\n",
         "s.visit:1: \"5/1@loud\" is not a beacon ([STORE:]ZONE/ID[@RSSI], e.g. 5/1@-60 or 2408:5/1)"},
        {"beacons 5@-60/1\n",
         "s.visit:1: \"5@-60/1\" is not a beacon ([STORE:]ZONE/ID[@RSSI], e.g. 5/1@-60 or 2408:5/1)"},
        {"beacons 99/9 256/1\n", "s.visit:1: \"256/1\": zone and beacon id go from 0 to 255"},
        {"beacons 5/1@-128\n", "s.visit:1: \"5/1@-128\": the signal strength goes from -127 to 0"},
        {"beacons 5/1@3\n", "s.visit:1: \"5/1@3\": the signal strength goes from -127 to 0"},
        {"tap\n", "s.visit:1: tap needs the text of what to tap, or \"tag N\""},
        {"tap \"\"\n", "s.visit:1: tap needs the text of what to tap, or \"tag N\""},
        {"tap tag twelve\n",
         "s.visit:1: tap tag needs a whole number, e.g. tap tag 12 (to tap a text \"tag ...\", quote it)"},
        {"type\n", "s.visit:1: type needs the text to type"},
        {"alert\n", "s.visit:1: alert needs the title of the alert's button"},
        {"scan\n", "s.visit:1: scan needs an image file"},
        {"expect\n", "s.visit:1: expect needs the text expected on screen"},
        {"return now\n", "s.visit:1: return takes nothing after it"},
        {"wait\n", "s.visit:1: wait takes a number of seconds above 0 and at most 60"},
        {"wait 0\n", "s.visit:1: wait takes a number of seconds above 0 and at most 60"},
        {"wait 60.5\n", "s.visit:1: wait takes a number of seconds above 0 and at most 60"},
        {"wait 2s\n", "s.visit:1: wait takes a number of seconds above 0 and at most 60"},
        {"wait nan\n", "s.visit:1: wait takes a number of seconds above 0 and at most 60"},
        {"beacons 2408:5\n",
         "s.visit:1: \"2408:5\" is not a beacon ([STORE:]ZONE/ID[@RSSI], e.g. 5/1@-60 or 2408:5/1)"},
        {"beacons x:5/1\n",
         "s.visit:1: \"x:5/1\" is not a beacon ([STORE:]ZONE/ID[@RSSI], e.g. 5/1@-60 or 2408:5/1)"},
        {"beacons 65536:5/1\n", "s.visit:1: \"65536:5/1\": a store id goes from 0 to 65535"},
        {"beacons -1:5/1\n", "s.visit:1: \"-1:5/1\": a store id goes from 0 to 65535"},
        {"beacons 1:5/256\n", "s.visit:1: \"1:5/256\": zone and beacon id go from 0 to 255"},
        {"expect no\n", "s.visit:1: expect no needs the text that must not show"},
        {"expect sent \"\"\n", "s.visit:1: expect sent needs the text a request must hold"},
        {"push\n", "s.visit:1: push needs the push's JSON, e.g. push {\"aps\": {}}"},
        {"push {\"aps\":\n", "s.visit:1: the JSON of push does not parse"},
        {"push [1, 2]\n", "s.visit:1: the JSON of push is not an object"},
        {"push action PAY_NOW\n",
         "s.visit:1: push action needs the action's identifier and the push's JSON, e.g. push action PAY_NOW {}"},
        {"push action OK {aps}\n", "s.visit:1: the JSON of push action OK does not parse"},
        {"task 10020 raw\n", "s.visit:1: task 10020 raw needs the text the page sends"},
        {"notifications maybe\n", "s.visit:1: notifications takes allow, deny, fail"},
        {"network flaky\n", "s.visit:1: network takes off, on"},
        {"pick\n", "s.visit:1: pick needs the text of the row to choose"},
        {"background now\n", "s.visit:1: background takes nothing after it"},
        {"terminate 1\n", "s.visit:1: terminate takes nothing after it"},
        {"launch now\n", "s.visit:1: launch takes nothing after it, or url URL"},
        {"launch url\n", "s.visit:1: launch url needs a URL with its scheme, e.g. openjtk://?pageType=usage"},
        {"open pageType=usage\n", "s.visit:1: open needs a URL with its scheme, e.g. openjtk://?pageType=usage"},
        {"store\n", "s.visit:1: store takes answer CMD STATUS [MESSAGE], answer search HTTPSTATUS, fail CMD or fail "
                     "gateway"},
        {"store answer payNow 500\n", "s.visit:1: \"payNow\" is not a command of the in-store backend nor search"},
        {"store fail search\n", "s.visit:1: \"search\" is not a command of the in-store backend nor gateway"},
        {"store answer gateway 500\n", "s.visit:1: \"gateway\" is not a command of the in-store backend nor search"},
        {"store answer processPayment\n",
         "s.visit:1: store answer processPayment needs a status code, e.g. 500, then the message if any"},
        {"store answer processPayment failed\n",
         "s.visit:1: store answer processPayment needs a status code, e.g. 500, then the message if any"},
        {"store answer search 99\n", "s.visit:1: store answer search takes an HTTP status from 100 to 599"},
        {"store answer search 500 oops\n", "s.visit:1: store answer search takes an HTTP status from 100 to 599"},
        {"store fail processPayment now\n", "s.visit:1: store fail takes only the command"},
        {"store fail\n", "s.visit:1: store fail needs a command"},
        {"", "s.visit: the scenario has no steps"},
        {"# only a comment\n\n", "s.visit: the scenario has no steps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Fresh for every case, so a message left by an earlier one cannot satisfy the check.
        tool::Scenario scenario;
        std::string error;
        // A failed expectation does not end the loop, so one run reports every case that went
        // wrong.
        EXPECT_FALSE(tool::parseScenario(c.text, "s.visit", scenario, error));
        // The JSON reader adds its own reason after the line's message.
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error);
    }

    tool::Scenario scenario;
    std::string error;
    // A file that cannot be read fails before there are any lines, so the error names just the
    // path.
    EXPECT_FALSE(tool::readScenario("/nonexistent/visit", scenario, error));
    EXPECT_EQ(error, "/nonexistent/visit: cannot read the scenario");
}

}  // namespace
