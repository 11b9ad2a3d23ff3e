// URL connections: the streaming delegate's order of calls, silence after cancel, the
// asynchronous send's queue and the synchronous send from a worker thread.
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestEnvironment.h"

#include "platform/net/URLConnection.h"
#include "platform/net/URLError.h"

#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using net::URLConnection;
using net::URLRequest;
using testsupport::LoopbackServer;
using testsupport::Reply;

// Exercises URL connections against a loopback server through a delegate that turns its callbacks
// into a short text log. The streaming tests compare that log with the exact sequence expected, so
// a missing, extra or misplaced call shows up as a difference. The remaining tests cover the two
// one-shot sends: the asynchronous one by the queue its completion runs on, the synchronous one by
// blocking worker threads while the main loop stands still. Time-outs come from advancing the test
// clock, not from real waiting.
class Recorder : public net::URLConnectionDelegate {
public:
    void connectionDidReceiveResponse(URLConnection&, const net::HTTPURLResponseRef& r) override {
        log.push_back("response " + std::to_string(r->statusCode()));
        check();
    }
    void connectionDidReceiveData(URLConnection&, const fnd::Bytes& chunk) override {
        // Neighbouring chunks collapse into one entry, so the log does not depend on how the body
        // was split. Data arriving after another event, such as "finish", would still add a new
        // entry.
        if (log.empty() || log.back() != "data") log.push_back("data");
        body.append(chunk.begin(), chunk.end());
        ++chunks;
        check();
    }
    void connectionDidFailWithError(URLConnection&, const fnd::ErrorRef& e) override {
        log.push_back("fail " + std::to_string(e->code));
        check();
    }
    void connectionDidFinishLoading(URLConnection&) override {
        log.push_back("finish");
        check();
    }
    // Looks at the last entry only. The rfind from position 0 is a prefix test, needed because the
    // error code follows the word "fail".
    bool ended() const {
        return !log.empty() && (log.back() == "finish" || log.back().rfind("fail", 0) == 0);
    }
    // Once a single callback has run off the main thread the flag stays false, whatever comes
    // later.
    void check() { allOnMain = allOnMain && fnd::RunLoop::isMainThread(); }

    std::vector<std::string> log;
    std::string body;
    int chunks = 0;
    bool allOnMain = true;
};

class URLConnectionTest : public testsupport::AppTest {
protected:
    LoopbackServer server;
};

TEST_F(URLConnectionTest, StreamingDelegateHearsResponseDataThenTheEndOnce) {
    std::string big(3 * 1024 * 1024, 'x');
    // Puts a varying letter at every 997th byte: 'a' at 0, 'j' at 997 (997 % 26 is 9), 's' at
    // 1994. Chunks lost or swapped would then change the body, which a run of equal bytes could
    // hide.
    for (std::size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char>('a' + (i % 26));
    server.reply("GET", "/icon.png", Reply::bytes(big, "image/png"));
    server.reply("GET", "/cut.png", Reply::truncatedBody(Reply::bytes(std::string(100000, 'y'), "image/png")));
    server.reply("GET", "/missing.png", Reply::text("no", 404));

    struct Case {
        std::string path;
        std::vector<std::string> log;
    };
    const std::vector<Case> cases = {
        {"icon.png", {"response 200", "data", "finish"}},
        {"cut.png", {"response 200", "data", "fail " + std::to_string(net::kURLErrorNetworkConnectionLost)}},
        // A failing status is still an answer for a connection.
        {"missing.png", {"response 404", "data", "finish"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto rec = std::make_shared<Recorder>();
        auto connection = URLConnection::connectionWithRequest(URLRequest(server.url(c.path)), rec);
        ASSERT_TRUE(runUntil([&] { return rec->ended(); }));
        // Runs whatever is still queued after the end was heard, so a second ending or late data
        // would get into the log before it is compared.
        fnd::RunLoop::main().runPending();
        EXPECT_EQ(rec->log, c.log);
        EXPECT_TRUE(rec->allOnMain);
        if (c.path == "icon.png") {
            EXPECT_EQ(rec->body, big);
            // Shows that the body was streamed: a connection that gathered all 3 MiB first would
            // deliver one chunk.
            EXPECT_GT(rec->chunks, 1);
        }
    }
}

TEST_F(URLConnectionTest, CancelledConnectionCallsNothingMore) {
    server.reply("GET", "/held", Reply::neverAnswers());
    auto rec = std::make_shared<Recorder>();
    // The final false keeps the connection from starting by itself, which the zero request count
    // confirms; start() then sends it.
    auto connection = URLConnection::connectionWithRequest(URLRequest(server.url("held")), rec, false);
    EXPECT_EQ(server.requestCount(), 0u);
    connection->start();
    ASSERT_TRUE(server.waitForHeld(1));
    connection->cancel();
    // The connection let go of its delegate.
    EXPECT_EQ(rec.use_count(), 1);
    // Tries both ways a cancelled connection could still speak: a late answer from the server,
    // then a clock step well beyond the time-out.
    server.answerHeld(0, Reply::text("late"));
    advance(120);
    fnd::RunLoop::main().runPending();
    EXPECT_TRUE(rec->log.empty());

    // A time-out on the clock is a failure the delegate hears.
    auto timed = std::make_shared<Recorder>();
    URLRequest request(server.url("held"));
    request.setTimeoutInterval(60);
    // Without the third argument the connection starts at once, so there is no start() call here.
    auto second = URLConnection::connectionWithRequest(request, timed);
    ASSERT_TRUE(server.waitForHeld(1));
    advance(60);
    fnd::RunLoop::main().runPending();
    // The step equals the interval of 60, so the time-out must fire on reaching it, not only after
    // passing it. No response entry comes first.
    EXPECT_EQ(timed->log, (std::vector<std::string>{"fail " + std::to_string(net::kURLErrorTimedOut)}));
}

TEST_F(URLConnectionTest, AsynchronousSendCompletesOnTheGivenQueue) {
    server.reply("GET", "/keep-alive", Reply::withStatus(500));
    auto worker = std::make_shared<fnd::OperationQueue>();
    struct Got {
        // Atomic because the main thread polls it while a completion may be running on the worker
        // queue.
        std::atomic<int> calls{0};
        long status = 0;
        long code = 0;
        bool onMain = false;
    };
    Got onMain, onWorker, refused;
    // The returned completion keeps a reference to its Got, so that object has to live until the
    // call has come.
    auto record = [](Got& g) {
        return [&g](net::HTTPURLResponseRef r, fnd::Bytes, fnd::ErrorRef e) {
            g.status = r ? r->statusCode() : 0;
            g.code = e ? e->code : 0;
            g.onMain = fnd::RunLoop::isMainThread();
            // Raised last, after the plain fields are written: a thread that sees the new count
            // may then read those fields without a lock.
            ++g.calls;
        };
    };
    URLRequest check(server.url("keep-alive"), net::URLRequestCachePolicy::reloadIgnoringLocalCacheData, 10.0);
    URLConnection::sendAsynchronousRequest(check, fnd::OperationQueue::mainQueue(), record(onMain));
    URLConnection::sendAsynchronousRequest(check, worker, record(onWorker));
    // A null queue is accepted and the completion still comes. The test checks only its error
    // code, not the thread it ran on.
    URLConnection::sendAsynchronousRequest(URLRequest("http://10.1.2.3/keep-alive"), nullptr, record(refused));
    ASSERT_TRUE(runUntil([&] { return onMain.calls + onWorker.calls + refused.calls == 3; }));
    EXPECT_TRUE(onMain.onMain);
    EXPECT_EQ(onMain.status, 500);
    EXPECT_EQ(onMain.code, 0);
    EXPECT_FALSE(onWorker.onMain);
    EXPECT_EQ(onWorker.status, 500);
    EXPECT_EQ(refused.code, net::kURLErrorAppTransportSecurityRequiresSecureConnection);
}

TEST_F(URLConnectionTest, SynchronousSendWaitsOnAWorkerWithoutTheMainLoop) {
    server.reply("GET", "/img/a.png", Reply::bytes("PNGDATA", "image/png"));
    server.reply("GET", "/img/held.png", Reply::neverAnswers());
    std::string body;
    long status = 0, heldCode = 0;
    // The worker writes plain locals; the join orders those writes before the checks that read
    // them.
    std::thread worker([&] {
        net::HTTPURLResponseRef response;
        fnd::ErrorRef error;
        fnd::Bytes data = URLConnection::sendSynchronousRequest(URLRequest(server.url("img/a.png")), &response, &error);
        body.assign(data.begin(), data.end());
        status = response ? response->statusCode() : 0;
    });
    // The main loop does not run while the worker waits.
    worker.join();
    EXPECT_EQ(body, "PNGDATA");
    EXPECT_EQ(status, 200);

    // A worker waiting on a request that never ends is released by the clock as well.
    std::atomic<bool> done{false};
    std::thread waiting([&] {
        fnd::ErrorRef error;
        URLConnection::sendSynchronousRequest(URLRequest(server.url("img/held.png")), nullptr, &error);
        heldCode = error ? error->code : 0;
        done = true;
    });
    // The clock may move only after the request has reached the server. Advanced earlier, the step
    // could pass before the time-out began to count.
    ASSERT_TRUE(server.waitForHeld(1));
    // The request sets no time-out of its own, so this step relies on the default being no longer
    // than 60 seconds.
    advance(60);
    waiting.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(heldCode, net::kURLErrorTimedOut);
}

}  // namespace
