// The backend client and the search requests against servers that misbehave: cut and reset
// connections, answers that are not replies, huge and deeply nested bodies, and connections that
// stall until the time-out on the clock. Each ends in the command's failure notification, once.
#include "services/InStoreGlobals.h"
#include "services/WebServiceManager.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"

#include "tests/support/BackendTest.h"
#include "tests/support/InStoreBackend.h"
#include "tests/support/SearchService.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using testsupport::InStoreBackend;
using testsupport::Reply;
using testsupport::SearchService;
using Op = WebServiceManager::OperationRef;

// Crosses a table of backend commands with a table of bad answers and checks which notifications
// each pairing leaves behind. A round queues an answer under the command's name, sends the
// command, runs the loop until its operation has finished and compares what was posted with the
// command's row. The fixture's list of seen notifications is shared by all rounds, so it is
// emptied before each send. Stalls are driven by moving the test clock instead of waiting. Two
// further tests put the search requests next to the backend commands, or in their place.
WebServiceManager& manager() { return WebServiceManager::sharedWebServiceManager(); }

// A good reply on purpose: where it is cut short or stalled below, the failure can only come from
// the delivery, not from the content.
const char* const kSuccess = R"({"response":{"statuscode":"200","sessionid":"S1"}})";

// One row per request. The call is kept as a function so that it goes out only after the hostile
// answer has been queued.
struct Command {
    const char* name;
    const char* sent;               // the "cmd" the backend sees
    std::function<Op()> send;
    const char* transportFailure;   // posted when the request itself fails
    // With nullptr the test demands silence: the exit report posts nothing when an answer arrives
    // that is no reply, yet it does post when the transport fails.
    const char* replyFailure;       // posted for an answer that is no success reply; nullptr: none
};

// The order matters to the cookie test, which takes rows 0 and 2 by index. The two lookups send
// the same "cmd" and differ only in the notifications they post, so a mix-up between them would
// show here.
std::vector<Command> commands() {
    return {
        {"store entry", "onEntry", [] { return manager().onEntry("1", "2"); }, "NOTIFICATION_ON_ENTRY_FAIL",
         "NOTIFICATION_ON_ENTRY_FAIL"},
        {"exit report", "onExit", [] { gInStoreStoreId = "1"; return manager().OnExit(); }, "NOTIFICATION_ON_EXIT_FAIL",
         nullptr},
        {"help", "getHelp", [] { return manager().getHelp("A", "B"); }, "NOTIFICATION_GET_HELP_FAIL",
         "NOTIFICATION_GET_HELP_FAIL"},
        {"explore", "exploreZone", [] { return manager().exploreZoneRequest(); }, "NOTIFICATION_EXPLORE_FAIL",
         "NOTIFICATION_EXPLORE_FAIL"},
        {"lookup", "getOptProductDetailsPageInfo", [] { return manager().getDetailsForProductWithUPC("1", 111); },
         "NOTIFICATION_GET_SCANNED_PRODUCT_DETAIL_FAIL", "NOTIFICATION_GET_SCANNED_PRODUCT_DETAIL_FAIL"},
        {"banner lookup", "getOptProductDetailsPageInfo",
         [] { return manager().getDetailsForProductBannerWithUPC("1", 111); },
         "NOTIFICATION_GET_SCANNED_BANNER_PRODUCT_DETAIL_FAIL", "NOTIFICATION_GET_SCANNED_BANNER_PRODUCT_DETAIL_FAIL"},
        {"stored cards", "getStoredCreditCards", [] { return manager().getStoredCreditCardsForUserID("u", "p"); },
         "NOTIFICATION_GET_STORED_CREDIT_CARD_FAIL", "NOTIFICATION_GET_STORED_CREDIT_CARD_FAIL"},
        {"payment", "processPayment", [] { return manager().paymentProcessForBillToOrvane("u", "p"); },
         "NOTIFICATION_PROCESS_PAYMENT_FAIL", "NOTIFICATION_PROCESS_PAYMENT_FAIL"},
        {"lines", "getMtnList", [] { return manager().getMtnList(); }, "NOTIFICATION_GETMTNLIST_FAIL",
         "NOTIFICATION_GETMTNLIST_FAIL"},
        {"device wall", "getDWItems", [] { return manager().getDWItemsForBeaconTypes(fnd::Value::array({"3"}), 1, "5"); },
         "NOTIFICATION_GETDWITEMS_FAIL", "NOTIFICATION_GETDWITEMS_FAIL"},
        {"checkout", "checkOut", [] { return manager().getCheckout(fnd::Value::array()); },
         "NOTIFICATION_SELF_CHECKOUT_FAIL", "NOTIFICATION_SELF_CHECKOUT_FAIL"},
        {"receipt", "sendEmail", [] { return manager().sendEmail("a@b.c"); }, "NOTIFICATION_SEND_EMAIL_FAIL",
         "NOTIFICATION_SEND_EMAIL_FAIL"},
        {"comparison", "compareDevices", [] { return manager().compareDevices(fnd::Value::array()); },
         "NOTIFICATION_COMPARE_DEVICES_FAIL", "NOTIFICATION_COMPARE_DEVICES_FAIL"},
    };
}

// Brackets are balanced, so nested(2) is "[[]]". The text stays well-formed at any depth, and
// depth alone is what the parser can object to.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

struct Hostile {
    const char* what;
    Reply reply;
    // Picks which of the command's two failure names is expected.
    bool transport;   // the request fails; else an answer arrives that is no reply
    bool isJson = false;   // a search takes any JSON as its answer
};

// The deeply nested row carries status code 200 inside valid JSON, so a parser that took it would
// report success. The 10 MB text is used twice: bare it is not JSON, while in quotes and brackets
// it is an array of one string, which a command must refuse and a search accepts.
std::vector<Hostile> hostileReplies() {
    const std::string tenMegabytes(10 * 1024 * 1024, 'x');
    return {
        {"truncated body", Reply::truncatedBody(Reply::json(kSuccess)), true},
        {"reset", Reply::reset(), true},
        {"HTML where JSON belongs", Reply::wrongContentType("<html><body>Service unavailable</body></html>"), false},
        {"invalid UTF-8", Reply::invalidUtf8(), false},
        {"10 MB that is not JSON", Reply::json(tenMegabytes), false},
        {"10 MB of JSON that is no reply", Reply::json("[\"" + tenMegabytes + "\"]"), false, true},
        {"JSON nested 100,000 deep", Reply::json(R"({"response":{"statuscode":"200","x":)" + nested(100000) + "}}"),
         false},
    };
}

class HostileServerTest : public testsupport::BackendTest {
protected:
    // The backend notifications of one command, once its operation has finished.
    std::vector<fnd::Notification> outcome(const Command& command) {
        // Drops what the previous command posted; otherwise the count of one would fail.
        seen.clear();
        Op op = command.send();
        EXPECT_TRUE(op);
        // The null check keeps the loop from using a missing operation, since the expectation
        // above reports it without stopping.
        EXPECT_TRUE(runUntil([&] { return !op || op->isFinished(); }, 30));
        // Work still queued when the operation finishes runs now, so a second, late notification
        // is counted too.
        fnd::RunLoop::main().runPending();
        return seen;
    }

    // Compares the whole list, not just the presence of the name, so a duplicate or a stray
    // success fails as well.
    static void expectOnly(const std::vector<fnd::Notification>& posted, const char* name) {
        if (!name) {
            // The streamed text is evaluated only on failure, so front() is not called on an empty
            // list.
            EXPECT_TRUE(posted.empty()) << posted.front().name;
            return;
        }
        // Leaves this helper before posted[0] is read from an empty list; the caller's loop goes
        // on with the next command.
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].name, name);
        EXPECT_TRUE(posted[0].object.isAbsent());
    }
};

// Seven answers to thirteen commands make 91 rounds.
TEST_F(HostileServerTest, EveryCommandFailsOnAnswersThatAreNoReply) {
    for (const Hostile& h : hostileReplies()) {
        for (const Command& c : commands()) {
            SCOPED_TRACE(std::string(h.what) + " to the " + c.name);
            backend.enqueue(c.sent, h.reply);
            expectOnly(outcome(c), h.transport ? c.transportFailure : c.replyFailure);
        }
    }
}

// Brackets the time-out: nothing may be posted at 59.9 seconds, and the failure must be there at
// 60.1. Both stalls count as transport failures, even the one that sends a good reply slowly.
TEST_F(HostileServerTest, StalledConnectionsEndAtTheTimeOutOnTheClock) {
    const Reply stalls[] = {Reply::neverAnswers(), Reply::slowBody(Reply::json(kSuccess), 30)};
    for (const Reply& stall : stalls) {
        for (const Command& c : commands()) {
            SCOPED_TRACE(std::string(stall.behaviour == Reply::Behaviour::NeverAnswers ? "no answer" : "stalled body") +
                         " to the " + c.name);
            backend.enqueue(c.sent, stall);
            seen.clear();
            // Taken before sending, so that the wait below is for this command's own request and
            // the clock moves only once it has reached the server.
            const std::size_t before = backend.requestCount();
            Op op = c.send();
            ASSERT_TRUE(backend.waitForRequests(before + 1));
            advance(59.9);
            // Gives a failure that came too early the chance to show up before the check.
            fnd::RunLoop::main().runPending();
            EXPECT_TRUE(seen.empty());
            advance(0.2);
            EXPECT_TRUE(runUntil([&] { return op->isFinished(); }));
            expectOnly(seen, c.transportFailure);
            backend.releaseHeld();
        }
    }
}

// The session a reply sets goes into later requests as one clean "Cookie" header, whatever line
// breaks the reply's "Set-Cookie" held.
TEST_F(HostileServerTest, LineBreaksInASetCookieNeverReachALaterRequest) {
    SearchService search;
    // A bare CR, CR LF, a bare LF, a folded line, and a CR at the very end with nothing behind it.
    const char* setCookies[] = {
        "JSESSIONID=abc\rX-Injected: 1",
        "JSESSIONID=abc\r\nX-Injected: 1",
        "JSESSIONID=abc\nX-Injected: 1",
        "JSESSIONID=abc\r\n X-Injected: 1",
        "JSESSIONID=abc; Path=/\r",
    };
    const Command store = commands()[0], help = commands()[2];
    for (const char* setCookie : setCookies) {
        SCOPED_TRACE(::testing::PrintToString(std::string(setCookie)));
        // Each round starts from the same known cookie, not from what the last one left.
        gInStoreSessionCookie.set("JSESSIONID=before");
        backend.enqueue("onEntry", Reply::json(kSuccess).setCookie(setCookie));
        // Runs to its end before the help request is sent, so that request already goes out with
        // the new session.
        outcome(store);
        outcome(help);
        manager().searchSuggestion(search.url("typeahead?q=case&session=true"));
        waitForNotification("NOTIFICATION_SEARCH_SUGGESTION_FAIL");

        std::vector<testsupport::RecordedRequest> later = backend.requests("getHelp");
        // Without a recorded request the loop below would check nothing and pass.
        ASSERT_FALSE(later.empty());
        later.push_back(search.requests().back());
        for (const testsupport::RecordedRequest& r : later) {
            EXPECT_EQ(r.headerCount("Cookie"), 1u) << r.target;
            EXPECT_FALSE(r.hasHeader("X-Injected")) << r.target;
            for (const testsupport::Header& h : r.headers)
                EXPECT_EQ(h.value.find_first_of("\r\n"), std::string::npos) << h.name;
        }
        // The next round must find only its own help request.
        backend.clearRequests();
    }
}

TEST_F(HostileServerTest, SearchesFailOnHostileAnswersAndStalls) {
    SearchService search;
    for (const Hostile& h : hostileReplies()) {
        SCOPED_TRACE(h.what);
        // Set as the default, so it stays in force until the next round replaces it.
        search.setDefault(h.reply);
        manager().searchSuggestion(search.url("typeahead?q=case"));
        if (h.isJson) {
            // The array holds one string, hence a count of 1.
            EXPECT_EQ(waitForNotification("NOTIFICATION_SEARCH_SUGGESTION_SUCCESS", 30).object.count(), 1u);
            continue;
        }
        EXPECT_TRUE(waitForNotification("NOTIFICATION_SEARCH_SUGGESTION_FAIL", 30).object.isAbsent());
    }
    // One success over the whole loop, from the single row marked as JSON; a second would mean
    // that another answer got through.
    EXPECT_EQ(postedNotifications("NOTIFICATION_SEARCH_SUGGESTION_SUCCESS").size(), 1u);
    for (const Reply& stall : {Reply::neverAnswers(), Reply::slowBody(Reply::json(R"({"results":[]})"), 30)}) {
        search.setDefault(stall);
        const std::size_t before = search.requestCount();
        manager().searchSuggestionDetail(search.url("results?q=case"));
        ASSERT_TRUE(search.waitForRequests(before + 1));
        // The detail search has to give up within 10 seconds, far sooner than the 60 of the
        // backend commands.
        advance(10);
        EXPECT_TRUE(waitForNotification("NOTIFICATION_SEARCH_DETAIL_FAIL").object.isAbsent());
        search.releaseHeld();
    }
    EXPECT_TRUE(postedNotifications("NOTIFICATION_SEARCH_DETAIL_SUCCESS").empty());
}

}  // namespace
