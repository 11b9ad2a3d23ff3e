// The shared cookie store: parsing of answers' cookies, what goes out in the "Cookie" header, the
// rule that a request's own "Cookie" header wins, expiry on the clock, and refusal of CR/LF.
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestEnvironment.h"

#include "platform/net/CookieStorage.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/URLRequest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using net::CookieStorage;
using net::HTTPCookie;
using net::HTTPRequestOperation;
using net::URLRequest;
using testsupport::LoopbackServer;
using testsupport::Reply;

// Tests the cookie rules both by calling the parser and store directly and by sending real
// requests to a loopback server that records the headers it receives. A cookie in an answer is
// parsed, checked against the accept policy and stored; a later request gets the matching ones in
// its "Cookie" header unless it brings its own or has cookie handling turned off. The store is
// shared by the whole process, so SetUp empties it and puts the accepting policy back before each
// test. Expiry follows the manual clock.
class CookieStorageTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        store().deleteAllCookies();
        store().setCookieAcceptPolicy(net::HTTPCookieAcceptPolicy::always);
    }
    static CookieStorage& store() { return CookieStorage::shared(); }

    // Sends the request and waits for either handler.
    void send(const URLRequest& request) {
        bool done = false;
        auto op = HTTPRequestOperation::withRequest(
            request, [&](const HTTPRequestOperation::Ref&) { done = true; },
            [&](const HTTPRequestOperation::Ref&, const fnd::ErrorRef&) { done = true; });
        op->start();
        // Waiting here keeps `done` alive until a handler has set it. A failed ASSERT leaves only
        // send(), not the test that called it.
        ASSERT_TRUE(runUntil([&] { return done; }));
    }

    LoopbackServer server;
};

TEST_F(CookieStorageTest, ParsesSetCookieAttributes) {
    const std::string from = "https://shop.orvane.example/account/profile";
    struct Case {
        std::string header;
        std::optional<std::string> domain;   // none: refused
        std::string path;
        bool secure, httpOnly, session;
    };
    // A cookie without Domain keeps the exact host; one with Domain is stored in lower case with a
    // leading dot, whether or not the header had one. Without a usable Path the directory of the
    // URL is taken, so "/account/profile" gives "/account", also for "Path=relative". A domain
    // that is unrelated to the host, or a bare "example", refuses the cookie. Max-Age or Expires
    // makes it outlive the session.
    const std::vector<Case> cases = {
        {"JSESSIONID=abc123; Path=/; HttpOnly", "shop.orvane.example", "/", false, true, true},
        {"a=1", "shop.orvane.example", "/account", false, false, true},
        {"a=1; Domain=.orvane.example; Secure", ".orvane.example", "/account", true, false, true},
        {"a=1; domain=ORVANE.example; path=/x; max-age=60", ".orvane.example", "/x", false, false, false},
        {"a=1; Expires=Wed, 21 Oct 2043 07:28:00 GMT", "shop.orvane.example", "/account", false, false, false},
        {"a=\"quoted\"; Path=relative", "shop.orvane.example", "/account", false, false, true},
        {"a=1; Domain=other.example", std::nullopt, "", false, false, false},
        {"a=1; Domain=example", std::nullopt, "", false, false, false},
        {"novalue", std::nullopt, "", false, false, false},
        {"=1", std::nullopt, "", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        auto cookie = HTTPCookie::parse(c.header, from);
        ASSERT_EQ(cookie.has_value(), c.domain.has_value());
        // A refused header has no cookie to compare, and the line above has already confirmed that
        // the refusal was expected.
        if (!cookie) continue;
        EXPECT_EQ(cookie->domain, *c.domain);
        EXPECT_EQ(cookie->path, c.path);
        EXPECT_EQ(cookie->secure, c.secure);
        EXPECT_EQ(cookie->httpOnly, c.httpOnly);
        EXPECT_EQ(cookie->isSessionOnly(), c.session);
    }
    EXPECT_EQ(HTTPCookie::parse("a=\"quoted\"", from)->value, "quoted");
}

TEST_F(CookieStorageTest, CookiesForURLFollowDomainPathSecureAndExpiry) {
    for (const char* header : {"host=1; Path=/", "dom=2; Domain=orvane.example; Path=/", "deep=3; Path=/account/orders",
                               "sec=4; Path=/; Secure", "brief=5; Path=/; Max-Age=30"})
        ASSERT_TRUE(store().setCookie(*HTTPCookie::parse(header, "https://shop.orvane.example/")));
    auto names = [](const std::vector<HTTPCookie>& cookies) {
        std::string out;
        for (const auto& c : cookies) out += c.name + " ";
        return out;
    };
    // The longest path comes first, which puts "deep" ahead; the others share "/" and keep the
    // order in which they were stored.
    EXPECT_EQ(names(store().cookiesForURL("https://shop.orvane.example/account/orders/7")), "deep host dom sec brief ");
    // A path matches only at a segment boundary, so "/account/orders" does not cover
    // "/account/ordersX".
    EXPECT_EQ(names(store().cookiesForURL("https://shop.orvane.example/account/ordersX")), "host dom sec brief ");
    EXPECT_EQ(names(store().cookiesForURL("http://127.0.0.1/")), "");
    // Only the cookie with a Domain reaches a sibling host; the others belong to
    // shop.orvane.example alone.
    EXPECT_EQ(names(store().cookiesForURL("https://img.orvane.example/")), "dom ");
    // The domain must match after a dot. Ending in the same letters is not enough.
    EXPECT_EQ(names(store().cookiesForURL("https://notorvane.example/")), "");

    // "brief" was given 30 seconds, so it has expired at 31.
    advance(31);
    EXPECT_FALSE(store().cookie("brief"));
    EXPECT_EQ(CookieStorage::requestHeaderFields(store().cookiesForURL("https://shop.orvane.example/")).value("Cookie"),
              "host=1; dom=2; sec=4");
    // An empty list gives no field at all rather than a blank "Cookie" header.
    EXPECT_TRUE(CookieStorage::requestHeaderFields({}).empty());

    // Max-Age=0 removes the stored match; deleteCookie removes one.
    store().setCookiesFromResponse({"host=gone; Path=/; Max-Age=0"}, "https://shop.orvane.example/", "");
    EXPECT_FALSE(store().cookie("host"));
    store().deleteCookie(*store().cookie("dom"));
    EXPECT_EQ(names(store().cookies()), "deep sec ");
}

TEST_F(CookieStorageTest, AnswersCookiesGoBackAndAnOwnCookieHeaderWins) {
    server.reply("GET", "/login", Reply::text("ok").setCookie("JSESSIONID=s1; Path=/").setCookie("pref=blue; Path=/"));
    server.reply("GET", "/next", Reply::text("ok"));
    send(URLRequest(server.url("login")));
    EXPECT_EQ(store().cookie("JSESSIONID")->value, "s1");

    send(URLRequest(server.url("next")));
    URLRequest own(server.url("next"));
    own.setValue("JSESSIONID=mine", "Cookie");
    send(own);
    URLRequest emptyOwn(server.url("next"));
    // An empty header still counts as the request's own, so it goes out blank and is not filled
    // from the store.
    emptyOwn.setValue("", "Cookie");
    send(emptyOwn);
    URLRequest noCookies(server.url("next"));
    noCookies.setHTTPShouldHandleCookies(false);
    send(noCookies);

    auto got = server.requests("GET", "/next");
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].header("Cookie"), "JSESSIONID=s1; pref=blue");
    EXPECT_EQ(got[1].header("Cookie"), "JSESSIONID=mine");
    EXPECT_TRUE(got[2].hasHeader("Cookie"));
    EXPECT_EQ(got[2].header("Cookie"), "");
    EXPECT_FALSE(got[3].hasHeader("Cookie"));
    // The request's own header replaces the stored cookies. Adding them as well would send two
    // "Cookie" lines.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(got[i].headerCount("Cookie"), 1u) << i;
}

TEST_F(CookieStorageTest, AcceptPolicyDecidesWhatAnswersMayStore) {
    server.reply("GET", "/set", Reply::text("ok").setCookie("a=1; Path=/"));
    store().setCookieAcceptPolicy(net::HTTPCookieAcceptPolicy::never);
    send(URLRequest(server.url("set")));
    EXPECT_TRUE(store().cookies().empty());

    store().setCookieAcceptPolicy(net::HTTPCookieAcceptPolicy::onlyFromMainDocumentDomain);
    URLRequest third(server.url("set"));
    third.setMainDocumentURL("https://account.orvane.example/");
    send(third);
    EXPECT_TRUE(store().cookies().empty());
    URLRequest first(server.url("set"));
    first.setMainDocumentURL("http://127.0.0.1/");
    send(first);
    EXPECT_EQ(store().cookies().size(), 1u);

    // Without cookie handling the answer's cookies are not kept either.
    store().deleteAllCookies();
    // With the accepting policy back, only the switched-off cookie handling can explain the empty
    // store below.
    store().setCookieAcceptPolicy(net::HTTPCookieAcceptPolicy::always);
    URLRequest off(server.url("set"));
    off.setHTTPShouldHandleCookies(false);
    send(off);
    EXPECT_TRUE(store().cookies().empty());
}

TEST_F(CookieStorageTest, LineBreaksNeverReachAHeader) {
    URLRequest request(server.url("next"));
    EXPECT_FALSE(request.setValue("a=1\r\nX-Injected: yes", "Cookie"));
    EXPECT_FALSE(request.setValue("a=1\nb", "X-Other"));
    EXPECT_FALSE(request.setValue("v", "Bad Name"));
    EXPECT_FALSE(request.setValue("v", "Name:"));
    // A refused value or name leaves nothing behind: it is not cut at the line break and no part
    // of it is set.
    EXPECT_TRUE(request.allHTTPHeaderFields().empty());

    // Builds the cookie by hand instead of parsing a header, so the check has to be made by
    // setCookie itself.
    HTTPCookie c;
    c.name = "a";
    c.domain = "127.0.0.1";
    // A semicolon would end the value and start another pair, so it is refused like a line break.
    // The NUL needs the explicit length 2, since a plain literal would stop before it and give the
    // valid value "1".
    for (const std::string& value : {std::string("1\r\nX-Injected: yes"), std::string("1\n"), std::string("1; admin=true"),
                                     std::string("1\0", 2)}) {
        c.value = value;
        EXPECT_FALSE(store().setCookie(c)) << value;
    }
    // The value is made valid again so that only the name can cause the refusal.
    c.value = "1";
    c.name = "a\r\nb";
    EXPECT_FALSE(store().setCookie(c));
    EXPECT_TRUE(store().cookies().empty());

    server.reply("GET", "/next", Reply::text("ok"));
    // The request whose headers were refused can still be sent, and it arrives with neither the
    // extra header nor a "Cookie".
    send(request);
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_FALSE(server.requests()[0].hasHeader("X-Injected"));
    EXPECT_FALSE(server.requests()[0].hasHeader("Cookie"));
}

}  // namespace
