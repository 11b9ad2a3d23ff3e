// The record of what the network layer sends: every hop with the headers that actually go out
// (the cookie store's included), the body, and the count of transfers under way.
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestEnvironment.h"

#include "platform/net/CookieStorage.h"
#include "platform/net/SentRequests.h"
#include "platform/net/URLConnection.h"

#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

using testsupport::LoopbackServer;
using testsupport::Reply;

// Records what the network layer reports as sent and compares it with what a loopback server
// received. SetUp installs a watcher that appends each report to a list under a mutex, the tests
// read that list through a locked copy, and TearDown removes the watcher. One test follows a
// redirected POST through both hops, the other checks that refused and cancelled transfers leave
// the in-flight count at zero.
class SentRequestsTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        net::setSentRequestWatcher([this](const net::SentRequest& r) {
            // The lock lets a report arrive on another thread while the test reads the list.
            std::lock_guard lock(mutex);
            sent.push_back(r);
        });
    }
    void TearDown() override {
        // The watcher captures this fixture, so it has to be gone before the fixture's members are
        // destroyed.
        net::setSentRequestWatcher(nullptr);
        AppTest::TearDown();
    }
    // Returns a copy, so a test can index and loop over it without holding the lock while more
    // reports come in.
    std::vector<net::SentRequest> taken() {
        std::lock_guard lock(mutex);
        return sent;
    }

    LoopbackServer server;
    std::mutex mutex;
    std::vector<net::SentRequest> sent;
};

TEST_F(SentRequestsTest, EveryHopIsSeenWithTheHeadersThatWentOut) {
    // Status 307 obliges the client to repeat the method and body, which is why the second hop is
    // expected as a POST with the same JSON. A 303 would turn it into a GET.
    server.reply("POST", "/pay", Reply::withStatus(307).header("Location", "/paid"));
    server.reply("POST", "/paid", Reply::text("ok"));
    // The cookie is stored for the first URL, but Path=/ makes it match the redirect's target as
    // well, so both hops must carry it.
    ASSERT_TRUE(net::CookieStorage::shared().setCookie(
        *net::HTTPCookie::parse("JSESSIONID=S3CR3T; Path=/", server.url("pay"))));

    net::URLRequest request(server.url("pay"));
    request.setHTTPMethod("POST");
    request.setValue("application/json", "Content-Type");
    request.setHTTPBody(std::string_view(R"({"cvv": "737"})"));
    bool done = false;
    auto finished = [&](net::HTTPURLResponseRef, fnd::Bytes, fnd::ErrorRef) { done = true; };
    net::URLConnection::sendAsynchronousRequest(request, fnd::OperationQueue::mainQueue(), finished);
    ASSERT_TRUE(runUntil([&] { return done; }));
    // The count is waited for instead of read once, so the test does not depend on whether it
    // drops before or after the completion runs.
    ASSERT_TRUE(runUntil([] { return net::transfersInFlight() == 0; }));

    std::vector<net::SentRequest> hops = taken();
    ASSERT_EQ(hops.size(), 2u);
    EXPECT_EQ(hops[0].method, "POST");
    EXPECT_EQ(hops[0].url, server.url("pay"));
    EXPECT_EQ(hops[1].url, server.url("paid"));
    for (const net::SentRequest& hop : hops) {
        EXPECT_EQ(hop.headers.value("Content-Type"), "application/json");
        EXPECT_EQ(hop.headers.value("Cookie"), "JSESSIONID=S3CR3T");
        EXPECT_EQ(std::string(hop.body.begin(), hop.body.end()), R"({"cvv": "737"})");
    }
    // What the server got is what the record says went out.
    ASSERT_EQ(server.requests().size(), 2u);
    // Index 1 is the redirected request, the one whose Cookie header had to be added again for the
    // new hop.
    EXPECT_EQ(server.requests()[1].header("Cookie"), "JSESSIONID=S3CR3T");
}

TEST_F(SentRequestsTest, ARefusedOrStoppedTransferIsNoLongerInFlight) {
    server.reply("GET", "/never", Reply::neverAnswers());
    bool refused = false;
    net::URLConnection::sendAsynchronousRequest(net::URLRequest("http://192.0.2.1/plain"),
                                                fnd::OperationQueue::mainQueue(),
                                                [&](net::HTTPURLResponseRef, fnd::Bytes, fnd::ErrorRef e) {
                                                    refused = e != nullptr;
                                                });
    ASSERT_TRUE(runUntil([&] { return refused; }));
    EXPECT_TRUE(taken().empty());   // refused before anything went out

    auto connection = net::URLConnection::connectionWithRequest(net::URLRequest(server.url("never")),
                                                                std::make_shared<net::URLConnectionDelegate>());
    // The count is read only once the server holds the request, when the transfer is certain to be
    // under way.
    ASSERT_TRUE(server.waitForHeld(1));
    // Exactly 1 also shows that the refused request above left nothing behind in the count.
    EXPECT_EQ(net::transfersInFlight(), 1u);
    connection->cancel();
    // The server is still holding its answer here, so only the cancel can bring the count down;
    // the release comes afterwards for that reason.
    EXPECT_TRUE(runUntil([] { return net::transfersInFlight() == 0; }));
    server.releaseHeld();
}

}  // namespace
