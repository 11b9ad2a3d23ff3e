// The URL cache as loads see it: which policy reads it, what it keeps, and emptying it.
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestEnvironment.h"

#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/URLCache.h"
#include "platform/net/URLError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using net::URLCache;
using net::URLRequest;
using net::URLRequestCachePolicy;
using testsupport::LoopbackServer;
using testsupport::Reply;

class URLCacheTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        URLCache::setShared(std::make_shared<URLCache>(10485760, 33554432));
        server.reply("GET", "/fresh", Reply::text("fresh").header("Cache-Control", "max-age=60"));
        server.reply("GET", "/plain", Reply::text("plain"));
        server.reply("GET", "/private", Reply::text("private").header("Cache-Control", "no-store, max-age=60"));
    }

    // The body the load gave, or "error <code>".
    std::string load(const std::string& path, URLRequestCachePolicy policy) {
        std::string got;
        auto op = net::HTTPRequestOperation::withRequest(
            URLRequest(server.url(path), policy),
            [&](const net::HTTPRequestOperation::Ref& o) { got = o->responseString(); },
            [&](const net::HTTPRequestOperation::Ref&, const fnd::ErrorRef& e) { got = "error " + std::to_string(e->code); });
        op->start();
        EXPECT_TRUE(runUntil([&] { return !got.empty(); }));
        return got;
    }
    std::size_t hits(const std::string& path) { return server.requests("GET", path).size(); }

    LoopbackServer server;
};

TEST_F(URLCacheTest, PoliciesDecideWhetherTheCacheServes) {
    const auto protocol = URLRequestCachePolicy::useProtocolCachePolicy;
    EXPECT_EQ(load("fresh", protocol), "fresh");
    EXPECT_EQ(load("fresh", protocol), "fresh");
    EXPECT_EQ(hits("/fresh"), 1u);
    EXPECT_EQ(load("fresh", URLRequestCachePolicy::reloadIgnoringLocalCacheData), "fresh");
    EXPECT_EQ(load("fresh", URLRequestCachePolicy::reloadIgnoringLocalAndRemoteCacheData), "fresh");
    EXPECT_EQ(hits("/fresh"), 3u);
    // Stale by the clock: the protocol's policy loads again, "return cache data" does not.
    advance(61);
    EXPECT_EQ(load("fresh", URLRequestCachePolicy::returnCacheDataElseLoad), "fresh");
    EXPECT_EQ(hits("/fresh"), 3u);
    EXPECT_EQ(load("fresh", protocol), "fresh");
    EXPECT_EQ(hits("/fresh"), 4u);

    // Without freshness headers an answer is kept but only "return cache data" uses it.
    EXPECT_EQ(load("plain", protocol), "plain");
    EXPECT_EQ(load("plain", protocol), "plain");
    EXPECT_EQ(load("plain", URLRequestCachePolicy::returnCacheDataDontLoad), "plain");
    EXPECT_EQ(hits("/plain"), 2u);

    // "no-store" is never kept.
    EXPECT_EQ(load("private", protocol), "private");
    EXPECT_EQ(load("private", URLRequestCachePolicy::returnCacheDataDontLoad),
              "error " + std::to_string(net::kURLErrorResourceUnavailable));
    EXPECT_EQ(hits("/private"), 1u);
}

TEST_F(URLCacheTest, RemovingAllCachedResponsesSendsTheNextLoadToTheNetwork) {
    EXPECT_EQ(load("fresh", URLRequestCachePolicy::useProtocolCachePolicy), "fresh");
    EXPECT_GT(URLCache::shared()->currentMemoryUsage(), 0u);
    URLCache::shared()->removeAllCachedResponses();
    EXPECT_EQ(URLCache::shared()->currentMemoryUsage(), 0u);
    EXPECT_EQ(load("fresh", URLRequestCachePolicy::useProtocolCachePolicy), "fresh");
    EXPECT_EQ(hits("/fresh"), 2u);

    // A memory capacity of 0 empties it too, and it keeps nothing until the capacity is back.
    URLCache::shared()->setMemoryCapacity(0);
    EXPECT_EQ(URLCache::shared()->currentMemoryUsage(), 0u);
    EXPECT_EQ(load("fresh", URLRequestCachePolicy::useProtocolCachePolicy), "fresh");
    EXPECT_EQ(hits("/fresh"), 3u);
    URLCache::shared()->setMemoryCapacity(10485760);
    EXPECT_EQ(URLCache::shared()->memoryCapacity(), 10485760u);
    EXPECT_EQ(URLCache::shared()->diskCapacity(), 33554432u);
}

}  // namespace
