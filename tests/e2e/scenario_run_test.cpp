// `myorvane run` as a tester uses it: scenarios played by the runnable application in its own
// process, against the demo store or against the suite's own loopback stand-ins given as server
// roots, with what each step printed and what the servers received.
#include "tests/support/AccountWebServer.h"
#include "tests/support/DataMeterGateway.h"
#include "tests/support/InStoreBackend.h"

#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

struct Played {
    int status = -1;
    std::string output;
};

// Writes the scenario to a file of its own and plays it with the given options.
Played play(const std::string& scenario, const std::string& options = {}) {
    char path[] = "/tmp/myorvane-scenario-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    close(fd);
    std::ofstream(path) << scenario;
    const std::string command = std::string(MYORVANE_EXE) + " run " + options + " " + path + " 2>&1";
    Played played;
    if (FILE* out = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) played.output.append(buffer, n);
        const int status = pclose(out);
        played.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::remove(path);
    for (std::size_t at = 0; (at = played.output.find(path, at)) != std::string::npos;)
        played.output.replace(at, std::string(path).size(), "s.visit");
    return played;
}

const char* const kIntoTheStore =
    "task 10020 {\"systemFlagsVO\": {\"geofencingEnabled\": \"Y\"}}\n"
    "location always\n"
    "beacons 99/9\n"
    "expect Welcome to Orvane Market Street\n";

struct StepCase {
    std::string name;
    std::string steps;
    int status;
    std::string printed;
};

class ScenarioStepTest : public ::testing::TestWithParam<StepCase> {};

// Every step that cannot do what it says fails the run at its line; those that can pass it.
TEST_P(ScenarioStepTest, AStepThatDidNotDoWhatItSaidFailsAtItsLine) {
    const StepCase& c = GetParam();
    Played played = play(kIntoTheStore + c.steps);
    EXPECT_EQ(played.status, c.status) << played.output;
    EXPECT_NE(played.output.find(c.printed), std::string::npos) << played.output;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ScenarioStepTest,
    ::testing::Values(
        // The store's name in the bar takes no touch.
        StepCase{"TapOnATitle", "tap Welcome to Orvane Market Street\n", 1,
                 "scenario failed: s.visit:5: the tap on \"Welcome to Orvane Market Street\" reached nothing that "
                 "acts on it"},
        StepCase{"ExpectNoWhatShows", "expect no Welcome to Orvane Market Street\n", 1,
                 "scenario failed: s.visit:5: \"Welcome to Orvane Market Street\" is on screen"},
        StepCase{"ExpectNoAndSentThatHold", "expect no See you again!\nexpect sent \"ap\"\nexpect sent 2408_99\n", 0,
                 "scenario passed"},
        StepCase{"ExpectSentWhatWasNot", "expect sent processPayment\n", 1,
                 "scenario failed: s.visit:5: no request sent since the previous expect sent holds \"processPayment\""},
        StepCase{"PickWithoutAPicker", "pick 2\n", 1,
                 "scenario failed: s.visit:5: no picker on screen has a row \"2\""},
        StepCase{"ForegroundWhileInFront", "foreground\n", 1,
                 "scenario failed: s.visit:5: the application is not in the background"},
        // A failure asked for before the application ends still comes after its relaunch.
        StepCase{"FailureCarriedOverARelaunch",
                 "beacons none\nalert Ok\nstore answer onEntry 500 Closed\nterminate\nlaunch\n"
                 "task 10020 {\"systemFlagsVO\": {\"geofencingEnabled\": \"Y\"}}\nbeacons 99/9\n"
                 "expect sent 2408_99\nexpect no Welcome to Orvane Market Street\n"
                 "beacons none\nbeacons 99/9\nexpect Welcome to Orvane Market Street\n",
                 0, "scenario passed"},
        StepCase{"LaunchWhileRunning", "launch\n", 1,
                 "scenario failed: s.visit:5: the application is running (terminate it first)"},
        // The page's own link, clicked in the page, is followed by the engine to the other page.
        StepCase{"ALinkOfAnInStorePage",
                 "tap Trade In\nexpect Bring your old phone\ntap Workshops this week\nexpect Photo basics\n", 0,
                 "in-store backend: GET /geofencing/instore/pages/workshops.html"}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return info.param.name; });

// A push in the background reports what its usage record did: stored, not newer than the one
// stored, or not a record.
TEST(ScenarioRunTest, APushInTheBackgroundPrintsItsFetchResult) {
    const std::string record = "\"data\": \"//QRLDMNEW;2026/03/01 10:15:00 AM;1.5;x;4;GB;x;Shared Data;\"";
    Played played = play("background\n"
                         "push {\"aps\": {\"content-available\": 1}, " + record + "}\n"
                         "push {\"aps\": {\"content-available\": 1}, " + record + "}\n"
                         "push {\"aps\": {}, \"data\": \"//QRLDMNEW;short\", \"transId\": \"T-9\"}\n"
                         "expect sent Delivered\n"
                         "foreground\n");
    EXPECT_EQ(played.status, 0) << played.output;
    const std::size_t first = played.output.find("ok: the application reported the fetch result 0 (new data)");
    const std::size_t second = played.output.find("ok: the application reported the fetch result 1 (no data)");
    const std::size_t third = played.output.find("ok: the application reported the fetch result 2 (failed)");
    ASSERT_NE(first, std::string::npos) << played.output;
    ASSERT_NE(second, std::string::npos) << played.output;
    ASSERT_NE(third, std::string::npos) << played.output;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
}

// The account page's own script hears the application (the opt-in, leaving the screen, coming
// back) and shows it; a task step's JSON text reaches the application as written, through the
// page's executeTask: here the switch of account, whose user name rides on the next launch POST.
TEST(ScenarioRunTest, ThePageHearsTheApplicationAndItsTasksKeepTheirText) {
    Played played = play("location always\n"
                         "expect In-store offers: on\n"
                         "background\n"
                         "expect See you soon.\n"
                         "foreground\n"
                         "expect Back after\n"
                         "task 10025 {\"username\": \"jo #1?a/b'c\\\"d\", \"password\": \"pw\"}\n"
                         "expect sent username=jo #1?a/b'c\"d\n");
    EXPECT_EQ(played.status, 0) << played.output;
}

// Against given servers the scenario reaches those servers and no others, taps and types on their
// page as on the application's own views; a beacon names its store.
TEST(ScenarioRunTest, AScenarioPlaysAgainstGivenServers) {
    testsupport::AccountWebServer account;
    testsupport::InStoreBackend backend;
    testsupport::DataMeterGateway gateway;
    // The account page's own script keeps a nickname and hears the application's life cycle.
    account.reply("POST", testsupport::AccountWebServer::kPostpayStart, testsupport::Reply::html(R"(
        <html><body><h1>My Account</h1>
        <input placeholder="Nickname" id="nick">
        <button onclick="saved.textContent = 'Saved: ' + nick.value">Save</button>
        <p id="saved"></p><p id="away"></p>
        <script>
          function onPause() { away.textContent = 'paused'; }
          function onResume(ms) { away.textContent = 'resumed after ' + (ms >= 0 ? 'a while' : 'no time'); }
        </script></body></html>)"));
    const std::string options = "--account-root " + account.baseUrl() + " --instore-root " + backend.baseUrl() +
                                " --gateway-root " + gateway.baseUrl();
    Played played = play("expect My Account\n"
                         "task 10020 {\"systemFlagsVO\": {\"geofencingEnabled\": \"Y\"}}\n"
                         "tap Nickname\n"
                         "type Jo\n"
                         "tap Save\n"
                         "expect Saved: Jo\n"
                         "background\n"
                         "foreground\n"
                         "expect resumed after a while\n"
                         "location always\n"
                         "beacons 4711:99/9@-58\n"
                         "expect sent 4711_99\n"
                         "push {\"aps\": {}, \"transId\": \"T-7\"}\n"
                         "beacons none\n",
                         options);
    EXPECT_EQ(played.status, 0) << played.output;
    EXPECT_NE(played.output.find("The phone starts the application against the given servers"), std::string::npos);
    EXPECT_EQ(account.launches().size(), 1u);
    fnd::Value entry = backend.lastCommand("onEntry");
    EXPECT_EQ(entry["ap"][0].stringValue(), "4711_99") << played.output;
    ASSERT_EQ(gateway.deliveryReceipts().size(), 1u);
    EXPECT_EQ(fnd::json::parse(gateway.deliveryReceipts()[0].body)["transactionID"].stringValue(), "T-7");
    // The printout lists what went out, with the session cookie masked.
    EXPECT_NE(played.output.find("POST " + backend.baseUrl() + "geofencing/instore/doAction/"), std::string::npos);
}

TEST(ScenarioRunTest, BadServersOrStepsForThemAreRefusedBeforeAnythingStarts) {
    struct Case {
        std::string scenario, options, printed;
    } cases[] = {
        {"expect Home\n", "--account-root http://example.com/",
         "a server root must be https, or http to a loopback host: http://example.com/"},
        {"expect Home\n", "--instore-root ftp://127.0.0.1/", "a server root must be https, or http to a loopback host"},
        {"store fail gateway\n", "--account-root https://qa.example.com/",
         "s.visit:1: store steps ask the demo store for failures; this scenario plays against given servers"},
        {"beacons 99/9\n", "--account-root https://qa.example.com/",
         "s.visit:1: against given servers every beacon names its store (STORE:ZONE/ID)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        Played played = play(c.scenario, c.options);
        EXPECT_EQ(played.status, 2);
        EXPECT_NE(played.output.find(c.printed), std::string::npos) << played.output;
        EXPECT_EQ(played.output.find("[step"), std::string::npos);
    }
}

// A server that never answers ends the step after its wait, naming what did not happen.
TEST(ScenarioRunTest, AServerThatNeverAnswersEndsTheStepWithItsReason) {
    testsupport::AccountWebServer account;
    account.reply("POST", testsupport::AccountWebServer::kPostpayStart, testsupport::Reply::neverAnswers());
    Played played = play("expect My Account\n", "--account-root " + account.baseUrl());
    account.releaseHeld();
    EXPECT_EQ(played.status, 1);
    EXPECT_NE(played.output.find("scenario failed: the account page did not finish loading"), std::string::npos)
        << played.output;
}

// A process of the runnable application, its output in a file.
struct Running {
    pid_t pid = -1;
    std::string log;

    Running(std::vector<std::string> args, std::string logFile) : log(std::move(logFile)) {
        args.insert(args.begin(), MYORVANE_EXE);
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&pid, MYORVANE_EXE, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    // The exit status after the signal, or -1 when the process did not end within the bound.
    int stop(int signal, double realSeconds) {
        kill(pid, signal);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string output() const {
        std::ifstream in(log);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// SIGTERM ends the plain run as the phone ends the application: the termination callback runs
// (the data meter notes that no pushes reach it any more) before the process exits.
TEST(ScenarioRunTest, ASignalEndsThePlainRunThroughTheTerminationCallback) {
    testsupport::AccountWebServer account;
    char home[] = "/tmp/myorvane-home-XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    const std::string suite = std::string(home) + "/Library/Group Containers/group.qrl.datameter/Library/Preferences/"
                                                  "group.qrl.datameter.json";
    Running app({"--home", home, "--account-root", account.baseUrl()}, std::string(home) + ".log");
    ASSERT_GT(app.pid, 0);
    ASSERT_TRUE(account.waitForRequests(1, 30));
    // The launch tells the data meter that pushes reach the application.
    for (int i = 0; i < 500 && fileText(suite).find("\"PARENT_CAN_GET_PUSH\":true") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_NE(fileText(suite).find("\"PARENT_CAN_GET_PUSH\":true"), std::string::npos) << app.output();
    EXPECT_EQ(app.stop(SIGTERM, 20), 0) << app.output();
    EXPECT_NE(fileText(suite).find("\"PARENT_CAN_GET_PUSH\":false"), std::string::npos) << fileText(suite);
    std::filesystem::remove_all(home);
    std::filesystem::remove(std::string(home) + ".log");
}

// SIGINT stops a scenario after the step under way, failing it.
TEST(ScenarioRunTest, ASignalStopsAScenarioAfterTheStepUnderWay) {
    testsupport::AccountWebServer account;
    char file[] = "/tmp/myorvane-scenario-XXXXXX";
    const int fd = mkstemp(file);
    ASSERT_GE(fd, 0);
    close(fd);
    std::ofstream(file) << "wait 60\nexpect My Account\n";
    Running run({"run", "--account-root", account.baseUrl(), file}, std::string(file) + ".log");
    ASSERT_GT(run.pid, 0);
    ASSERT_TRUE(account.waitForRequests(1, 30));
    for (int i = 0; i < 500 && run.output().find("wait 60") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(run.stop(SIGINT, 20), 1) << run.output();
    const std::string output = run.output();
    EXPECT_NE(output.find("FAILED: stopped by a signal"), std::string::npos) << output;
    EXPECT_EQ(output.find("expect My Account"), std::string::npos) << output;
    std::remove(file);
    std::remove((std::string(file) + ".log").c_str());
}

}  // namespace
