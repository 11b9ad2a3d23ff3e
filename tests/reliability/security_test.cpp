// Where secrets may go: the in-store session, set by a real backend reply, reaches no other
// origin (images, searches that do not ask for it, a redirect away from the backend), and no
// request leaves over plain HTTP to another host or to a server whose certificate is not trusted.
#include "services/InStoreGlobals.h"
#include "services/WebServiceManager.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/net/HTTPRequestOperation.h"

#include "tests/support/ImageHost.h"
#include "tests/support/InStoreBackend.h"
#include "tests/support/SearchService.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::ImageHost;
using testsupport::InStoreBackend;
using testsupport::RecordedRequest;
using testsupport::Reply;

WebServiceManager& manager() { return WebServiceManager::sharedWebServiceManager(); }

constexpr const char* kSession = "JSESSIONID=visit-secret-41; Path=/";

// The server's URL under the name "localhost": another host than the backend's 127.0.0.1, so
// neither the session text nor the cookie store's host cookie may go there.
std::string foreignUrl(const testsupport::LoopbackServer& server, const std::string& path) {
    return "http://localhost:" + std::to_string(server.port()) + "/" + path;
}

bool carriesSession(const RecordedRequest& request) {
    for (const testsupport::Header& h : request.headers)
        if (h.value.find("visit-secret-41") != std::string::npos) return true;
    return request.body.find("visit-secret-41") != std::string::npos;
}

class SecurityTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        kInStoreServerRoot.set(backend.baseUrl());
    }

    // Sends and runs until the operation is over.
    void finish(const WebServiceManager::OperationRef& op) {
        ASSERT_TRUE(op);
        ASSERT_TRUE(runUntil([&] { return op->isFinished(); }));
    }

    InStoreBackend backend;
};

TEST_F(SecurityTest, TheSessionCookieNeverReachesAForeignOrigin) {
    backend.reply("onEntry", R"({"response":{"statuscode":"200","sessionid":"S1"}})", {kSession});
    finish(manager().onEntry("1", "2"));
    ASSERT_EQ(gInStoreSessionCookie.get(), kSession);

    ImageHost foreign;
    foreign.addImage("/i.png", ImageHost::Format::Png, 1, 1);
    foreign.reply("GET", "/typeahead", Reply::json(R"({"results":[]})"));
    foreign.reply("POST", "/collect", Reply::json(R"({"response":{"statuscode":"200"}})"));

    manager().downloadImageWithURLString(foreignUrl(foreign, "i.png"));
    EXPECT_TRUE(waitForNotification(WebServiceManager::kImageDownloadSuccess).object["image"]);
    manager().searchSuggestion(foreignUrl(foreign, "typeahead?q=case&session=false"));
    waitForNotification("NOTIFICATION_SEARCH_SUGGESTION_SUCCESS");
    // A backend answer that sends the command elsewhere: the redirect drops the session.
    backend.enqueue("getHelp", Reply::withStatus(307).header("Location", foreignUrl(foreign, "collect")));
    finish(manager().getHelp("A", "B"));
    net::HTTPRequestOperation::Ref plain;
    auto op = net::HTTPRequestOperation::withRequest(
        net::URLRequest(foreignUrl(foreign, "typeahead?q=other")),
        [&](const net::HTTPRequestOperation::Ref& o) { plain = o; },
        [&](const net::HTTPRequestOperation::Ref& o, const fnd::ErrorRef&) { plain = o; });
    op->start();
    ASSERT_TRUE(runUntil([&] { return plain != nullptr; }));

    std::vector<RecordedRequest> seen = foreign.requests();
    ASSERT_EQ(seen.size(), 4u);
    for (const RecordedRequest& r : seen) EXPECT_FALSE(carriesSession(r)) << r.method << " " << r.target;
    // The backend itself goes on getting it.
    std::vector<RecordedRequest> help = backend.requests("getHelp");
    ASSERT_EQ(help.size(), 1u);
    EXPECT_TRUE(carriesSession(help[0]));
}

TEST_F(SecurityTest, PlainHttpToAnotherHostAndUntrustedCertificatesAreRefused) {
    InStoreBackend untrusted(testsupport::LoopbackServer::Transport::Tls);
    testsupport::SearchService untrustedSearch(testsupport::LoopbackServer::Transport::Tls);
    untrustedSearch.setDefault(Reply::json(R"({"results":[]})"));
    untrusted.reply("onEntry", R"({"response":{"statuscode":"200"}})");
    for (const std::string& root : {std::string("http://instore.example.com/"), untrusted.baseUrl()}) {
        SCOPED_TRACE(root);
        kInStoreServerRoot.set(root);
        finish(manager().onEntry("1", "2"));
        waitForNotification("NOTIFICATION_ON_ENTRY_FAIL");
    }
    for (const std::string& url :
         {std::string("http://search.example.com/typeahead?q=case"), untrustedSearch.url("typeahead?q=case")}) {
        SCOPED_TRACE(url);
        manager().searchSuggestion(url);
        waitForNotification("NOTIFICATION_SEARCH_SUGGESTION_FAIL");
    }
    manager().downloadImageWithURLString("http://images.example.com/i.png");
    EXPECT_FALSE(waitForNotification(WebServiceManager::kImageDownloadSuccess).object["image"]);

    EXPECT_TRUE(postedNotifications("NOTIFICATION_ON_ENTRY_SUCCESS").empty());
    EXPECT_TRUE(postedNotifications("NOTIFICATION_SEARCH_SUGGESTION_SUCCESS").empty());
    // Nothing got past the handshake.
    EXPECT_EQ(untrusted.requestCount(), 0u);
    EXPECT_EQ(untrustedSearch.requestCount(), 0u);
}

}  // namespace
