// Sessions and data tasks: where completions run, task states, time-out on the clock,
// cancellation and the session's configuration.
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestEnvironment.h"

#include "platform/net/URLError.h"
#include "platform/net/URLSession.h"

#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace {

using net::URLRequest;
using net::URLSession;
using net::URLSessionTaskState;
using testsupport::LoopbackServer;
using testsupport::Reply;

// Tests sessions and their data tasks by letting each completion fill in one of these records,
// which the test then inspects. The fixture's task() creates a suspended task wired to a record;
// the test resumes it, turns the main loop until the call count rises, and checks the thread,
// status, error and task state noted there. Records are captured by reference, so each has to
// outlive its task's completion. Time-outs are driven by the test clock, and a loopback server
// that withholds answers keeps transfers open for as long as a test needs.
struct Completed {
    std::mutex mutex;
    std::atomic<int> calls{0};
    std::string body;
    long status = 0;
    long errorCode = 0;
    bool onMain = false;
    bool onQueue = false;
    URLSessionTaskState stateSeen = URLSessionTaskState::running;
};

class URLSessionTest : public testsupport::AppTest {
protected:
    // Leaves the resume to the caller, so a test can look at the suspended state or cancel first.
    // With no watched queue given, onQueue stays false.
    net::URLSessionDataTaskRef task(const std::shared_ptr<URLSession>& session, const URLRequest& request,
                                    Completed& out, fnd::QueueRef watched = nullptr) {
        // The completion wants to read its own task's state, but the task exists only after the
        // call that takes the completion. This shared box is captured empty and filled right
        // after. It holds a weak pointer, since a strong one would let the task and its completion
        // keep each other alive.
        auto holder = std::make_shared<std::weak_ptr<net::URLSessionDataTask>>();
        auto t = session->dataTaskWithRequest(
            request, [&out, watched, holder](fnd::Bytes data, net::HTTPURLResponseRef response, fnd::ErrorRef error) {
                std::lock_guard<std::mutex> lock(out.mutex);
                out.body.assign(data.begin(), data.end());
                out.status = response ? response->statusCode() : 0;
                out.errorCode = error ? error->code : 0;
                out.onMain = fnd::RunLoop::isMainThread();
                out.onQueue = watched && watched->isCurrent();
                if (auto self = holder->lock()) out.stateSeen = self->state();
                // Counted last, so a waiting test that sees the new value finds the other fields
                // already written.
                ++out.calls;
            });
        *holder = t;
        return t;
    }

    LoopbackServer server;
};

TEST_F(URLSessionTest, CompletionRunsOnTheDelegateQueue) {
    server.reply("GET", "/usage", Reply::json(R"({"errorCode":"0"})", 500));
    URLRequest request(server.url("usage"));

    // A dispatch queue.
    auto serial = fnd::DispatchQueue::serial("test.delegate");
    Completed onSerial;
    // The session is a temporary that the test does not keep, so the task has to work without any
    // outside reference to it.
    auto t1 = task(URLSession::sessionWithConfiguration({}, serial), request, onSerial, serial);
    EXPECT_EQ(t1->state(), URLSessionTaskState::suspended);
    t1->resume();
    // The state changes within resume() itself, before the loop has run.
    EXPECT_EQ(t1->state(), URLSessionTaskState::running);
    ASSERT_TRUE(runUntil([&] { return onSerial.calls == 1; }));
    EXPECT_TRUE(onSerial.onQueue);
    EXPECT_EQ(onSerial.status, 500);   // any status is an answer, not an error
    EXPECT_EQ(onSerial.body, R"({"errorCode":"0"})");
    // The task already counts as completed while its completion is running, not just after it
    // returns.
    EXPECT_EQ(onSerial.stateSeen, URLSessionTaskState::completed);

    // The main operation queue.
    Completed onMain;
    task(URLSession::sessionWithConfiguration({}, fnd::OperationQueue::mainQueue()), request, onMain)->resume();
    ASSERT_TRUE(runUntil([&] { return onMain.calls == 1; }));
    EXPECT_TRUE(onMain.onMain);

    // No queue given, and the shared session: a queue of the session's own, never the main thread.
    Completed own, shared;
    task(URLSession::sessionWithConfiguration({}), request, own)->resume();
    task(URLSession::sharedSession(), request, shared)->resume();
    ASSERT_TRUE(runUntil([&] { return own.calls == 1 && shared.calls == 1; }));
    EXPECT_FALSE(own.onMain);
    EXPECT_FALSE(shared.onMain);
}

TEST_F(URLSessionTest, CancelAndTimeOutCompleteOnceWithTheirErrors) {
    server.reply("GET", "/held", Reply::neverAnswers());
    auto session = URLSession::sessionWithConfiguration({}, fnd::OperationQueue::mainQueue());

    Completed cancelled;
    auto t = task(session, URLRequest(server.url("held")), cancelled);
    t->resume();
    // Makes sure the cancel meets a transfer in progress; the case of a task that was never sent
    // comes at the end.
    ASSERT_TRUE(server.waitForHeld(1));
    t->cancel();
    // The completion is bound for the main queue, which has not run yet, so the state between
    // cancel and completion can be seen here.
    EXPECT_EQ(t->state(), URLSessionTaskState::canceling);
    ASSERT_TRUE(runUntil([&] { return cancelled.calls == 1; }));
    EXPECT_EQ(cancelled.errorCode, net::kURLErrorCancelled);
    EXPECT_EQ(t->state(), URLSessionTaskState::completed);
    // On a completed task both calls must do nothing. The totals further down would show a second
    // completion or another request.
    t->cancel();
    t->resume();

    // The configuration's time-out serves a request without its own; the request's own wins.
    net::URLSessionConfiguration config;
    config.timeoutIntervalForRequest = 7;
    auto polling = URLSession::sessionWithConfiguration(config, fnd::OperationQueue::mainQueue());
    Completed byConfig, byRequest;
    URLRequest own(server.url("held"));
    own.setTimeoutInterval(15);
    task(polling, URLRequest(server.url("held")), byConfig)->resume();
    task(polling, own, byRequest)->resume();
    // Three, because the server still holds the cancelled task's request along with the two new
    // ones.
    ASSERT_TRUE(server.waitForHeld(3));
    // At 7.5 seconds the configuration's limit of 7 has passed and the request's own 15 has not.
    // The later step of 8 brings the clock to 15.5, past both.
    advance(7.5);
    fnd::RunLoop::main().runPending();
    EXPECT_EQ(byConfig.calls, 1);
    EXPECT_EQ(byConfig.errorCode, net::kURLErrorTimedOut);
    EXPECT_EQ(byRequest.calls, 0);
    advance(8);
    fnd::RunLoop::main().runPending();
    EXPECT_EQ(byRequest.calls, 1);
    EXPECT_EQ(byRequest.errorCode, net::kURLErrorTimedOut);
    // Lets the withheld answers go and moves the clock again. Tasks that have already ended must
    // not complete a second time, so the sum of calls stays 3.
    server.releaseHeld();
    advance(100);
    fnd::RunLoop::main().runPending();
    EXPECT_EQ(cancelled.calls + byConfig.calls + byRequest.calls, 3);

    // Cancelled before it was resumed: completes with the cancelled error, sends nothing.
    Completed early;
    auto never = task(session, URLRequest(server.url("held")), early);
    never->cancel();
    // Resuming after the cancel must not bring the task back to life.
    never->resume();
    ASSERT_TRUE(runUntil([&] { return early.calls == 1; }));
    EXPECT_EQ(early.errorCode, net::kURLErrorCancelled);
    // The same 3 requests as before: the early task added none.
    EXPECT_EQ(server.requestCount(), 3u);
}

TEST_F(URLSessionTest, AddsTheConfigurationsHeadersAndNumbersItsTasks) {
    server.reply("POST", "/receipt", Reply::json("{}"));
    net::URLSessionConfiguration config;
    config.HTTPAdditionalHeaders.set("X-App", "JTK");
    // Clashes on purpose with the request's own Content-Type, to show which of the two goes out.
    config.HTTPAdditionalHeaders.set("Content-Type", "text/plain");
    auto session = URLSession::sessionWithConfiguration(config, fnd::OperationQueue::mainQueue());
    URLRequest request(server.url("receipt"));
    request.setHTTPMethod("POST");
    request.setValue("application/json", "Content-Type");
    request.setHTTPBody(std::string("{\"appName\":\"JTK\"}"));
    Completed a, b;
    auto first = task(session, request, a);
    auto second = task(session, request, b);
    // Identifiers already differ before either task is resumed, so they do not depend on sending.
    EXPECT_NE(first->taskIdentifier(), second->taskIdentifier());
    first->resume();
    ASSERT_TRUE(runUntil([&] { return a.calls == 1; }));
    auto got = server.requests()[0];
    EXPECT_EQ(got.header("X-App"), "JTK");
    EXPECT_EQ(got.header("Content-Type"), "application/json");
    // The request's value has to replace the configuration's. Were both sent, the value check
    // alone might still pass.
    EXPECT_EQ(got.headerCount("Content-Type"), 1u);
    EXPECT_EQ(got.body, "{\"appName\":\"JTK\"}");
    EXPECT_EQ(b.calls, 0);   // never resumed, never sent
}

}  // namespace
