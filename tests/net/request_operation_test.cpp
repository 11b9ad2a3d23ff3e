// The HTTP client's request operation against the loopback servers: what goes over the wire,
// which handler runs for which outcome, time-outs on the manual clock, cancellation, and
// asynchronous operations in a bounded operation queue.
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestEnvironment.h"

#include "platform/net/CookieStorage.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/URLCache.h"
#include "platform/net/URLError.h"

#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using net::HTTPRequestOperation;
using net::URLRequest;
using testsupport::LoopbackServer;
using testsupport::Reply;

// Runs HTTP request operations against a local server and tallies their handler calls in an
// Outcome, so that a missing, doubled or wrong call shows up as a count. Tests build an operation
// with make, or with run when it should also be started and driven to its end. The server answers
// on its own while handlers are delivered through the main run loop, so a test has to pump that
// loop before it reads an Outcome. Where timing matters, a request is first seen held at the
// server, and only then is the clock advanced or the operation cancelled.
struct Outcome {
    int successes = 0;
    int failures = 0;
    fnd::ErrorRef error;
    // Combined with every call, so one handler off the main thread leaves it false for good. It
    // also stays true when no handler ran, and means something only together with the counts.
    bool onMainThread = true;
    // Whether the operation already reported itself finished, and no longer executing, while its
    // latest handler was running.
    bool finishedInHandler = false;
};

class RequestOperationTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The cookie store and the cache are shared by the whole process. Without clearing them, a
        // cookie such as hop=1 from the redirect test could turn up in another test's requests.
        net::CookieStorage::shared().deleteAllCookies();
        net::URLCache::shared()->removeAllCachedResponses();
    }

    // Builds the operation without starting it. Both handlers keep a reference to out, so the
    // Outcome has to outlive any handler call and must not move.
    HTTPRequestOperation::Ref make(const URLRequest& request, Outcome& out) {
        return HTTPRequestOperation::withRequest(
            request,
            [&out](const HTTPRequestOperation::Ref& op) {
                ++out.successes;
                out.onMainThread = out.onMainThread && fnd::RunLoop::isMainThread();
                out.finishedInHandler = op->isFinished() && !op->isExecuting();
            },
            [&out](const HTTPRequestOperation::Ref& op, const fnd::ErrorRef& error) {
                ++out.failures;
                out.error = error;
                out.onMainThread = out.onMainThread && fnd::RunLoop::isMainThread();
                out.finishedInHandler = op->isFinished() && !op->isExecuting();
            });
    }

    // Starts the operation and runs the main loop until a handler ran, then what is still queued,
    // so a second handler call would show.
    HTTPRequestOperation::Ref run(const URLRequest& request, Outcome& out) {
        auto op = make(request, out);
        op->start();
        // Either handler ends the wait, so an unexpected outcome shows up in the caller's counts
        // instead of as a time-out here.
        EXPECT_TRUE(runUntil([&] { return out.successes + out.failures > 0; }));
        fnd::RunLoop::main().runPending();
        return op;
    }

    // googletest builds a new fixture for each test, so the request log and the scripted replies
    // start empty.
    LoopbackServer server;
};

TEST_F(RequestOperationTest, PostGoesOutWithItsHeadersInTheOrderSetAndItsBody) {
    server.reply("POST", "/geofencing/instore/doAction/", Reply::json(R"({"response":{"statuscode":"200"}})"));
    const std::string body = "{\n  \"request\" : {\n    \"cmd\" : \"onEntry\"\n  }\n}";
    URLRequest request(server.url("geofencing/instore/doAction/"));
    // The first value for this header is deliberately different from the final one: it is
    // overwritten further down, and the test checks that the header still goes out first.
    request.setValue("text/plain", "Content-type");
    request.setValue("application/json", "Accept");
    request.setHTTPMethod("POST");
    request.setValue("no-cache", "cache-control");
    request.setValue("", "Cookie");
    request.setValue(std::to_string(body.size()), "Content-Length");
    request.setHTTPBody(body);
    // Set again in another case: replaces the value and keeps the place and first spelling.
    request.setValue("application/json", "Content-Type");

    Outcome out;
    auto op = run(request, out);
    ASSERT_EQ(out.successes, 1);
    ASSERT_EQ(server.requestCount(), 1u);
    const auto got = server.requests()[0];
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.body, body);
    std::vector<std::string> ours;
    // The transport may add headers of its own, so only names the request itself set are compared,
    // in the order they arrived.
    for (const auto& h : got.headers)
        if (request.allHTTPHeaderFields().contains(h.name)) ours.push_back(h.name + "=" + h.value);
    EXPECT_EQ(ours, (std::vector<std::string>{"Content-type=application/json", "Accept=application/json",
                                              "cache-control=no-cache", "Cookie=",
                                              "Content-Length=" + std::to_string(body.size())}));
    // The empty Cookie value must be sent as a header, once, and not be dropped. Likewise the two
    // spellings of the content type must not lead to two headers.
    EXPECT_EQ(got.headerCount("Cookie"), 1u);
    EXPECT_EQ(got.headerCount("Content-Type"), 1u);
    // An Expect header would make the client wait for an interim answer before it sends the body.
    EXPECT_FALSE(got.hasHeader("Expect"));
    EXPECT_EQ(op->responseString(), R"({"response":{"statuscode":"200"}})");
}

TEST_F(RequestOperationTest, StatusDecidesTheHandlerWhateverTheContentType) {
    struct Case {
        Reply reply;
        bool success;
    };
    // Success covers the 2xx range whatever the type or body, including 204 without content and
    // the upper edge 299. The 404 and 500 rows carry ordinary, complete answers and still have to
    // fail.
    const std::vector<Case> cases = {
        {Reply::html("<p>hi</p>"), true},
        {Reply::bytes("\x89PNG", "image/png"), true},
        {Reply::withStatus(204), true},
        {Reply::json("{}", 299), true},
        {Reply::text("gone", 404), false},
        {Reply::json(R"({"error":"boom"})", 500), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.status);
        // Queued, not standing: each pass uses up exactly the reply it added, so the rows can
        // share one path.
        server.enqueue("GET", "/status", c.reply);
        Outcome out;
        auto op = run(URLRequest(server.url("status")), out);
        EXPECT_EQ(out.successes, c.success ? 1 : 0);
        EXPECT_EQ(out.failures, c.success ? 0 : 1);
        EXPECT_TRUE(out.onMainThread);
        EXPECT_TRUE(out.finishedInHandler);
        ASSERT_TRUE(op->response());
        EXPECT_EQ(op->response()->statusCode(), c.reply.status);
        // A failing status still leaves the answer readable.
        EXPECT_EQ(std::string(op->responseData().begin(), op->responseData().end()), c.reply.body);
        if (!c.success) {
            ASSERT_TRUE(out.error);
            EXPECT_EQ(out.error->domain, "NSURLErrorDomain");
            // The error carries one code for both failing statuses; the actual number has to be
            // read from userInfo.
            EXPECT_EQ(out.error->code, net::kURLErrorBadServerResponse);
            EXPECT_EQ(out.error->userInfo["statusCode"].integerValue(), c.reply.status);
        }
    }
}

TEST_F(RequestOperationTest, TransportFailuresReachTheFailureHandlerWithTheirCodes) {
    LoopbackServer tls(LoopbackServer::Transport::Tls);
    tls.reply("GET", "/x", Reply::text("secret"));
    server.reply("GET", "/reset", Reply::reset());
    // Long enough to have a real body under way when the connection closes before the announced
    // 4000 bytes have come.
    server.reply("GET", "/short", Reply::truncatedBody(Reply::text(std::string(4000, 'a'))));
    int closedPort;
    {
        LoopbackServer gone;
        // The server is destroyed at the end of this block, which leaves a port number that was
        // valid a moment ago and now has no listener, so connecting to it is refused.
        closedPort = gone.port();
    }
    struct Case {
        std::string url;
        long code;
    };
    const std::vector<Case> cases = {
        {server.url("reset"), net::kURLErrorNetworkConnectionLost},
        {server.url("short"), net::kURLErrorNetworkConnectionLost},
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/", net::kURLErrorCannotConnectToHost},
        // The self-signed certificate is refused: verification is never switched off.
        {tls.url("x"), net::kURLErrorServerCertificateUntrusted},
        {"ftp://127.0.0.1/file", net::kURLErrorUnsupportedURL},
        {"not a url", net::kURLErrorBadURL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        Outcome out;
        run(URLRequest(c.url), out);
        EXPECT_EQ(out.successes, 0);
        // Asserted because the error is dereferenced next; it is empty when no failure handler
        // ran.
        ASSERT_EQ(out.failures, 1);
        EXPECT_EQ(out.error->code, c.code);
        // The URL is reported exactly as the caller wrote it, even for "not a url", which cannot
        // be parsed.
        EXPECT_EQ(out.error->userInfo["NSErrorFailingURLStringKey"].str(), c.url);
    }
    // The certificate is rejected during the handshake, so the request is never sent to the TLS
    // server.
    EXPECT_EQ(tls.requestCount(), 0u);
}

TEST_F(RequestOperationTest, PlainHttpToAnotherHostIsRefusedBeforeAnyConnection) {
    Outcome out;
    auto op = make(URLRequest("http://account.example.com/hybridClient/index.html"), out);
    op->start();
    fnd::RunLoop::main().runPending();
    ASSERT_EQ(out.failures, 1);
    EXPECT_EQ(out.error->code, net::kURLErrorAppTransportSecurityRequiresSecureConnection);
    EXPECT_NE(out.error->userInfo["NSDebugDescription"].str().find("https"), std::string::npos);
}

TEST_F(RequestOperationTest, AnOfflinePhoneRefusesEveryURLBeforeAnyConnection) {
    server.reply("GET", "/x", Reply::text("x"));
    // A process-wide switch, so it has to be turned back off below or later tests would fail as
    // offline.
    net::setOfflineForTesting(true);
    for (const std::string& url : {server.url("x"), std::string("https://shop.example.com/")}) {
        SCOPED_TRACE(url);
        Outcome out;
        // No reference to the operation is kept here, so it has to stay alive by itself until its
        // handler has run.
        make(URLRequest(url), out)->start();
        fnd::RunLoop::main().runPending();
        ASSERT_EQ(out.failures, 1);
        EXPECT_EQ(out.error->code, net::kURLErrorNotConnectedToInternet);
    }
    net::setOfflineForTesting(false);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(RequestOperationTest, TimeOutOnTheClockFailsTheOperationOnce) {
    server.reply("GET", "/slow", Reply::neverAnswers());
    URLRequest request(server.url("slow"));
    request.setTimeoutInterval(10);
    Outcome out;
    auto op = make(request, out);
    op->start();
    // The request must be at the server before the clock moves; otherwise the test could pass
    // without a transfer in flight.
    ASSERT_TRUE(server.waitForHeld(1));
    // The limit is 10: at 9.9 the operation is still executing, and the next step brings the clock
    // to 10.1, just past it.
    advance(9.9);
    EXPECT_EQ(out.failures, 0);
    EXPECT_TRUE(op->isExecuting());
    advance(0.2);
    fnd::RunLoop::main().runPending();
    ASSERT_EQ(out.failures, 1);
    EXPECT_EQ(out.successes, 0);
    EXPECT_EQ(out.error->code, net::kURLErrorTimedOut);
    EXPECT_EQ(out.error->localizedDescription, "The request timed out.");
    EXPECT_TRUE(op->isFinished());
    // The abandoned transfer answering late changes nothing.
    server.answerHeld(0, Reply::text("late"));
    // Goes far beyond the limit, so a timer left running or a late answer would show as a second
    // handler call.
    advance(120);
    fnd::RunLoop::main().runPending();
    EXPECT_EQ(out.failures, 1);
    EXPECT_EQ(out.successes, 0);
}

TEST_F(RequestOperationTest, CancelEndsThroughTheFailureHandlerOnce) {
    server.reply("GET", "/held", Reply::neverAnswers());
    Outcome out;
    auto op = make(URLRequest(server.url("held")), out);
    op->start();
    ASSERT_TRUE(server.waitForHeld(1));
    op->cancel();
    // The second cancel must have no effect; the failure count of one at the end covers both
    // calls.
    op->cancel();
    ASSERT_TRUE(runUntil([&] { return out.failures > 0; }));
    // The request may still be held at the server after the cancel. Answering it now checks that a
    // late reply does not reach the success handler.
    server.answerHeld(0, Reply::text("too late"));
    advance(120);
    fnd::RunLoop::main().runPending();
    EXPECT_EQ(out.failures, 1);
    EXPECT_EQ(out.successes, 0);
    EXPECT_EQ(out.error->code, net::kURLErrorCancelled);

    // Cancelled before it starts: it fails as soon as it is started, without a request.
    Outcome early;
    auto never = make(URLRequest(server.url("held")), early);
    never->cancel();
    // Starting is still needed: cancel before start only marks the operation, and the failure is
    // delivered once it is started.
    never->start();
    ASSERT_TRUE(runUntil([&] { return early.failures > 0; }));
    EXPECT_EQ(early.error->code, net::kURLErrorCancelled);
    // Only the first operation reached the server; the one cancelled early sent nothing.
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(RequestOperationTest, KeepsItsOwnCopyOfTheRequest) {
    server.reply("GET", "/a", Reply::text("a"));
    URLRequest request(server.url("a"));
    request.setValue("one", "X-Which");
    Outcome out;
    auto op = make(request, out);
    // Both changes come after the operation is built and before it starts. Had it kept a reference
    // to the request, it would ask for /b, which has no reply scripted, and send "two".
    request.setValue("two", "X-Which");
    request.setURL(server.url("b"));
    op->start();
    ASSERT_TRUE(runUntil([&] { return out.successes + out.failures > 0; }));
    EXPECT_EQ(out.successes, 1);
    EXPECT_EQ(server.requests()[0].header("X-Which"), "one");
}

TEST_F(RequestOperationTest, QueueCountsAsynchronousOperationsWhileInFlight) {
    server.reply("GET", "/img", Reply::neverAnswers());
    fnd::OperationQueue queue;
    queue.setMaxConcurrentOperationCount(2);
    std::vector<HTTPRequestOperation::Ref> ops;
    // Sized in advance because the handlers hold references to the elements; growing the vector
    // while adding operations would leave them dangling.
    std::vector<Outcome> outs(5);
    for (auto& out : outs) {
        ops.push_back(make(URLRequest(server.url("img")), out));
        queue.addOperation(ops.back());
    }
    ASSERT_TRUE(server.waitForHeld(2));
    // Counts running and waiting operations alike: two are at the server and three have not been
    // started.
    EXPECT_EQ(queue.operationCount(), 5u);
    ASSERT_TRUE(server.answerHeld(0, Reply::text("first")));
    // The two requests travel independently, so the one held at index 0 may belong to either of
    // the first two operations. The sum accepts both.
    ASSERT_TRUE(runUntil([&] { return outs[0].successes + outs[1].successes == 1; }));
    // The finished one freed its slot for the third.
    ASSERT_TRUE(server.waitForHeld(2));
    EXPECT_EQ(server.maxInFlight(), 2u);
    // Four operations are left: two in flight and two still waiting. Each has to end through a
    // handler, the waiting ones without having sent a request.
    queue.cancelAllOperations();
    ASSERT_TRUE(runUntil([&] {
        int done = 0;
        for (auto& o : outs) done += o.successes + o.failures;
        return done == 5;
    }));
    EXPECT_EQ(server.maxInFlight(), 2u);
    // The first two plus the one that took the freed slot; the last two were cancelled before they
    // reached the server.
    EXPECT_EQ(server.requestCount(), 3u);
    // With five calls in total and one each for indexes 1 to 4, the first operation must have
    // ended exactly once as well.
    for (std::size_t i = 1; i < outs.size(); ++i) EXPECT_EQ(outs[i].successes + outs[i].failures, 1) << i;
}

TEST_F(RequestOperationTest, RedirectsAreFollowedWithCookiesPerHop) {
    // Listens on another port of the same host, which makes it a different origin while the cookie
    // store still sees the same host.
    LoopbackServer other;
    other.reply("GET", "/landing", Reply::text("elsewhere"));
    server.reply("GET", "/start", Reply::withStatus(302).header("Location", "/next").setCookie("hop=1; Path=/"));
    server.reply("GET", "/next", Reply::text("arrived"));
    server.reply("POST", "/form", Reply::withStatus(303).header("Location", "/next"));
    server.reply("GET", "/away", Reply::withStatus(301).header("Location", other.url("landing")));

    Outcome out;
    auto op = run(URLRequest(server.url("start")), out);
    ASSERT_EQ(out.successes, 1);
    EXPECT_EQ(op->responseString(), "arrived");
    EXPECT_EQ(op->response()->URL(), server.url("next"));
    // The cookie arrived with the 302 itself, so it must be stored before the next hop's request
    // is built and not only when the chain ends.
    EXPECT_EQ(server.requests("GET", "/next")[0].header("Cookie"), "hop=1");

    // A 303 after a POST goes on as a GET without the body.
    URLRequest post(server.url("form"));
    post.setHTTPMethod("POST");
    post.setHTTPBody(std::string("a=1"));
    Outcome posted;
    run(post, posted);
    EXPECT_EQ(posted.successes, 1);
    // The first entry is left over from the redirect above, so the one that followed the form is
    // at index 1.
    ASSERT_EQ(server.requests("GET", "/next").size(), 2u);
    EXPECT_EQ(server.requests("GET", "/next")[1].body, "");

    // A Cookie header the caller wrote for one origin does not travel to another (another port
    // here); there the store's cookies for that host go instead.
    URLRequest own(server.url("away"));
    own.setValue("JSESSIONID=secret", "Cookie");
    Outcome away;
    run(own, away);
    EXPECT_EQ(away.successes, 1);
    EXPECT_EQ(server.requests("GET", "/away")[0].header("Cookie"), "JSESSIONID=secret");
    ASSERT_EQ(other.requestCount(), 1u);
    // hop=1 was set by the first server, yet it goes to this one too: cookies belong to a host and
    // not to a port. The caller's JSESSIONID must be gone, and the count below rules out a second
    // Cookie line.
    EXPECT_EQ(other.requests()[0].header("Cookie"), "hop=1");
    EXPECT_EQ(other.requests()[0].headerCount("Cookie"), 1u);
}

}  // namespace

namespace {

// A POST whose connection is reset before any answer must not reach the server a second time: the
// server may have acted on it already. Before the reset, a first POST leaves a keep-alive
// connection that would otherwise be reused.
TEST_F(RequestOperationTest, PostIsNeverResentWhenItsConnectionDies) {
    const std::string path = "/geofencing/instore/doAction/";
    server.enqueue("POST", path, Reply::json(R"({"response":{"statuscode":"200"}})"));
    server.enqueue("POST", path, Reply::reset());
    // Bait for a resend: a repeated POST would take this reply, turn the second run into a success
    // and raise the request count to three.
    server.enqueue("POST", path, Reply::json(R"({"response":{"statuscode":"200"}})"));
    URLRequest request(server.url("geofencing/instore/doAction/"));
    request.setHTTPMethod("POST");
    request.setHTTPBody(fnd::Bytes{'{', '}'});

    Outcome first, second;
    // Has to complete first, so that its connection is idle and available when the second POST
    // goes out.
    run(request, first);
    EXPECT_EQ(first.successes, 1);
    run(request, second);
    EXPECT_EQ(second.successes, 0);
    EXPECT_EQ(second.failures, 1);
    // One entry for each run: the POST that was reset did reach the server and was recorded, and
    // nothing followed it.
    EXPECT_EQ(server.requests("POST", path).size(), 2u);
}

}  // namespace
