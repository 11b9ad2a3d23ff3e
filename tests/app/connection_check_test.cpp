// The keep-alive check of the web client against the account web server: run on a return to the
// foreground and on a reachability change once the splash has gone, warning only when the request
// cannot get through, and taking the warning down again when the server answers.
#include "tests/app/ShellTest.h"

#include "app/AlertPopupHandler.h"
#include "app/ConnectionCheckHandler.h"

#include "platform/net/Reachability.h"
#include "platform/ui/TestDriver.h"

namespace shelltest {
namespace {

using testsupport::AccountWebServer;
using testsupport::Reply;

// Counts the keep-alive GETs that reach the server to tell whether a check ran, and looks at the
// alert to tell how it ended. SetUp waits only for the launch POST and leaves the splash up, so a
// test must call pageReady() before a trigger can start a check. The server's reply has to be set
// before that trigger. The warning's text is this prefix followed by the error code, for example
// "-1005".
constexpr const char* kWarningPrefix = "Unable to connect to network. Please check your network connection: ";

class ConnectionCheckTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        withoutNotificationSettings();
        launch();
        waitForLaunch();
    }

    // The page reported that it is ready.
    void pageReady() { client()->removeSplashScreen(); }

    void returnToForeground() {
        application().enterBackground();
        // Each change of state is handled before the next one, so the client sees a full trip to
        // the background and back.
        fnd::RunLoop::main().runPending();
        application().enterForeground();
        fnd::RunLoop::main().runPending();
    }

    // A running total for the whole test, so later steps compare with an earlier count.
    std::size_t checks() const { return server.requests("GET", AccountWebServer::kKeepAlive).size(); }
    bool waitForChecks(std::size_t n) {
        // Both conditions are needed: the count rises before the handler has seen the answer, and
        // the flag is also false before a check starts.
        return runUntil([&] { return checks() >= n && !client()->connectionCheckHandler->performingConnectionCheck; });
    }
    // True for the connection warning only, whereas driver.hasAlert() also reports a reload alert.
    bool warningShows() const { return AlertPopupHandler::sharedHandler()->connectionManagerPopupShowing(); }

    ui::TestDriver driver;
};

struct CheckCase {
    const char* name;
    Reply reply;
    bool advanceToTimeout;
    const char* warnedCode;   // nullptr: no warning
};

class KeepAliveAnswer : public ConnectionCheckTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(KeepAliveAnswer, WarnsOnlyWhenTheRequestCannotGetThrough) {
    const CheckCase& c = GetParam();
    server.reply("GET", AccountWebServer::kKeepAlive, c.reply);
    pageReady();
    returnToForeground();
    // The launch POST counts as the first request and the keep-alive GET as the second.
    ASSERT_TRUE(server.waitForRequests(2));
    if (c.advanceToTimeout) {
        // Time may move only once the server holds the request; otherwise there would be no check
        // in flight to time out.
        ASSERT_TRUE(server.waitForHeld(1));
        advance(ConnectionCheckHandler::kCheckTimeout);
    }
    ASSERT_TRUE(waitForChecks(1));
    if (c.warnedCode) {
        ASSERT_TRUE(driver.hasAlert());
        EXPECT_EQ(driver.alertTitle(), "Warning");
        EXPECT_EQ(driver.alertMessage(), std::string(kWarningPrefix) + c.warnedCode);
    } else {
        // A status of 500 also ends here: the server was reached, so the connection works.
        EXPECT_FALSE(driver.hasAlert());
    }
}

// The codes are the platform's URL errors: -1005 for a lost connection and -1001 for a timeout.
INSTANTIATE_TEST_SUITE_P(
    Answers, KeepAliveAnswer,
    ::testing::Values(CheckCase{"Answered", Reply::text("OK"), false, nullptr},
                      CheckCase{"ServerError", Reply::withStatus(500), false, nullptr},
                      CheckCase{"ConnectionReset", Reply::reset(), false, "-1005"},
                      CheckCase{"NoAnswerWithinTenSeconds", Reply::neverAnswers(), true, "-1001"}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return info.param.name; });

TEST_F(ConnectionCheckTest, TheWarningGoesWhenTheServerAnswersAgain) {
    server.reply("GET", AccountWebServer::kKeepAlive, Reply::reset());
    pageReady();
    returnToForeground();
    ASSERT_TRUE(waitForChecks(1));
    ASSERT_TRUE(warningShows());

    // Wi-Fi comes back: the check runs again, the server answers, the warning goes.
    server.reply("GET", AccountWebServer::kKeepAlive, Reply::text("OK"));
    // Read before the status changes, so that a new check cannot slip into the old count.
    std::size_t before = checks();
    net::Reachability::setStatusForTesting(net::NetworkStatus::reachableViaWWAN);
    fnd::RunLoop::main().runPending();
    ASSERT_TRUE(waitForChecks(before + 1));
    EXPECT_FALSE(warningShows());
    EXPECT_FALSE(driver.hasAlert());
}

TEST_F(ConnectionCheckTest, NoCheckWhileTheSplashShowsNorASecondOneInFlight) {
    // The splash is still up, so this return must not send anything.
    returnToForeground();
    settle();
    EXPECT_EQ(checks(), 0u);

    server.reply("GET", AccountWebServer::kKeepAlive, Reply::neverAnswers());
    pageReady();
    returnToForeground();
    ASSERT_TRUE(server.waitForHeld(1));
    // The first request is still held, so this return finds a check in flight and must not add
    // another.
    returnToForeground();
    settle();
    EXPECT_EQ(checks(), 1u);
    EXPECT_TRUE(client()->connectionCheckHandler->performingConnectionCheck);

    ASSERT_TRUE(server.answerHeld(0, Reply::text("OK")));
    // The count is already 1, so this really waits for the flag to clear, after which a new check
    // may start.
    ASSERT_TRUE(waitForChecks(1));
    returnToForeground();
    // The server holds this request as well, so only its arrival is awaited; waitForChecks(2)
    // would wait for a flag that does not clear.
    EXPECT_TRUE(runUntil([&] { return checks() == 2; }));
}

TEST_F(ConnectionCheckTest, ARestartStopsTheWatcherAndTakesItsWarningDown) {
    server.reply("GET", AccountWebServer::kKeepAlive, Reply::reset());
    pageReady();
    returnToForeground();
    ASSERT_TRUE(waitForChecks(1));
    ASSERT_TRUE(warningShows());
    // Holds the handler itself, so its state can be examined after it has stopped.
    auto watcher = client()->connectionCheckHandler;
    std::size_t before = checks();

    watcher->stopMonitoring();
    EXPECT_FALSE(warningShows());
    EXPECT_FALSE(watcher->observersAdded);
    EXPECT_FALSE(watcher->wifiReach);
    // Both triggers are fired with the splash already gone, so only the stop can keep the count
    // unchanged.
    returnToForeground();
    net::Reachability::setStatusForTesting(net::NetworkStatus::reachableViaWWAN);
    settle();
    EXPECT_EQ(checks(), before);
}

}  // namespace
}  // namespace shelltest
