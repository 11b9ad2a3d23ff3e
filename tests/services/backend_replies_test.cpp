// How backend replies come back as notifications: the success and failure tables, the session
// cookie, the banner routing, the device-list wrapper and token, cancellation and time-out.
#include "services/InStoreGlobals.h"
#include "services/Utils.h"
#include "services/WebServiceManager.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"

#include "tests/support/BackendTest.h"
#include "tests/support/InStoreBackend.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ValuePrinter.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::InStoreBackend;
using testsupport::RecordedRequest;
using testsupport::Reply;
using Op = WebServiceManager::OperationRef;

// Queues replies on the loopback backend, sends commands and checks the notifications that come
// back. In the table test, sender turns a name into a call and sentCommand gives the name under
// which its reply must be queued, before the command goes out. The other tests follow what a reply
// changes beyond its notification: the stored session id and the session cookie, both of which
// show up in the next command sent. The last ones cover requests that get no usable answer:
// failed, cancelled or timed out.
WebServiceManager& manager() { return WebServiceManager::sharedWebServiceManager(); }

class BackendRepliesTest : public testsupport::BackendTest {};

// Returns the call without making it, so the reply can be queued first. "lookup" and "banner" are
// names of this table only, not commands. A name that no line matches gets compareDevices, which
// is also how "compareDevices" itself is served.
std::function<Op()> sender(const std::string& cmd) {
    if (cmd == "onEntry") return [] { return manager().onEntry("1", "2"); };
    // The store id is set inside the call, right before the exit report that goes with it.
    if (cmd == "onExit") return [] { gInStoreStoreId = "1"; return manager().OnExit(); };
    if (cmd == "getHelp") return [] { return manager().getHelp("A", "B"); };
    if (cmd == "exploreZone") return [] { return manager().exploreZoneRequest(); };
    if (cmd == "lookup") return [] { return manager().getDetailsForProductWithUPC("1", 111); };
    if (cmd == "banner") return [] { return manager().getDetailsForProductBannerWithUPC("1", 111); };
    if (cmd == "getStoredCreditCards") return [] { return manager().getStoredCreditCardsForUserID("u", "p"); };
    if (cmd == "processPayment") return [] { return manager().paymentProcessForBillToOrvane("u", "p"); };
    if (cmd == "getMtnList") return [] { return manager().getMtnList(); };
    if (cmd == "getDWItems") return [] { return manager().getDWItemsForBeaconTypes(fnd::Value::array({"3"}), 1, "5"); };
    if (cmd == "checkOut") return [] { return manager().getCheckout(fnd::Value::array()); };
    if (cmd == "sendEmail") return [] { return manager().sendEmail("a@b.c"); };
    return [] { return manager().compareDevices(fnd::Value::array()); };
}

// Both lookups go out as the same command, so their replies are queued under one name. What
// separates their notifications is the method called, not anything in the queue.
std::string sentCommand(const std::string& op) {
    if (op == "lookup" || op == "banner") return "getOptProductDetailsPageInfo";
    return op;
}

TEST_F(BackendRepliesTest, RepliesAreAnnouncedByTheSuccessAndFailureTables) {
    // The cmd in a reply, where there is one, picks the notification in place of the command sent:
    // getHelp answered as exploreZone posts the explore success. A payment reply marked
    // selfCheckin has its own success name, but its failure is posted as the payment's. An unknown
    // cmd, or one that is not text, posts nothing.
    struct Case {
        const char* op;         // operation sent (see sender())
        const char* body;       // the reply, sent with status 200
        const char* posted;     // nullptr: nothing is posted
        // True when the notification carries the "response" part of the body. Failure statuses
        // carry it too, so observers can read the message; bodies that yield no response
        // dictionary give no object.
        bool objectIsResponse;  // else no object
    } cases[] = {
        {"onEntry", R"({"response":{"statuscode":"200","sessionid":"S1"}})", "NOTIFICATION_ON_ENTRY_SUCCESS", true},
        {"onEntry", R"({"response":{"statuscode":"500","statusmessage":"Closed"}})", "NOTIFICATION_ON_ENTRY_FAIL", true},
        {"getHelp", R"({"response":{"statuscode":"200"}})", "NOTIFICATION_GET_HELP_SUCCESS", true},
        {"getHelp", R"({"response":{"statuscode":"404"}})", "NOTIFICATION_GET_HELP_FAIL", true},
        {"lookup", R"({"response":{"statuscode":"200"}})", "NOTIFICATION_GET_SCANNED_PRODUCT_DETAIL_SUCCESS", true},
        {"lookup", R"({"response":{"statuscode":"1"}})", "NOTIFICATION_GET_SCANNED_PRODUCT_DETAIL_FAIL", true},
        // The banner card's twin lookup hears its outcomes under the banner pair.
        {"banner", R"({"response":{"statuscode":"200"}})", "NOTIFICATION_GET_SCANNED_BANNER_PRODUCT_DETAIL_SUCCESS", true},
        {"banner", R"({"response":{"statuscode":"1"}})", "NOTIFICATION_GET_SCANNED_BANNER_PRODUCT_DETAIL_FAIL", true},
        {"getStoredCreditCards", R"({"response":{"statuscode":"200"}})", "NOTIFICATION_GET_STORED_CREDIT_CARD_SUCCESS", true},
        {"getStoredCreditCards", R"({"response":{"statuscode":"2"}})", "NOTIFICATION_GET_STORED_CREDIT_CARD_FAIL", true},
        {"processPayment", R"({"response":{"statuscode":"200"}})", "NOTIFICATION_PROCESS_PAYMENT_SUCCESS", true},
        {"processPayment", R"({"response":{"statuscode":"3","txnid":"T"}})", "NOTIFICATION_PROCESS_PAYMENT_FAIL", true},
        {"processPayment", R"({"response":{"cmd":"selfCheckin","statuscode":"200"}})", "NOTIFICATION_SELF_CHECKIN_SUCCESS", true},
        {"processPayment", R"({"response":{"cmd":"selfCheckin","statuscode":"9"}})", "NOTIFICATION_PROCESS_PAYMENT_FAIL", true},
        {"checkOut", R"({"response":{"statuscode":"200"}})", "NOTIFICATION_SELF_CHECKOUT_SUCCESS", true},
        {"checkOut", R"({"response":{"statuscode":"0"}})", "NOTIFICATION_SELF_CHECKOUT_FAIL", true},
        {"exploreZone", R"({"response":{"statuscode":"200"}})", "NOTIFICATION_EXPLORE_SUCCESS", true},
        {"exploreZone", R"({"response":{"statuscode":"0"}})", "NOTIFICATION_EXPLORE_FAIL", true},
        {"sendEmail", R"({"response":{"statuscode":"200"}})", "NOTIFICATION_SEND_EMAIL_SUCCESS", true},
        {"sendEmail", R"({"response":{"statuscode":"0"}})", "NOTIFICATION_SEND_EMAIL_FAIL", true},
        {"getMtnList", R"({"response":{"statuscode":"200","accounts":[]}})", "NOTIFICATION_GETMTNLIST_SUCCESS", true},
        {"getMtnList", R"({"response":{"statuscode":"0"}})", "NOTIFICATION_GETMTNLIST_FAIL", true},
        {"getDWItems", R"({"response":{"statuscode":"0"}})", "NOTIFICATION_GETDWITEMS_FAIL", true},
        {"compareDevices", R"({"response":{"statuscode":"200"}})", "NOTIFICATION_COMPARE_DEVICES_SUCCESS", true},
        {"compareDevices", R"({"response":{"statuscode":"0"}})", "NOTIFICATION_COMPARE_DEVICES_FAIL", true},
        // The exit report's reply is read but announced to nobody.
        {"onExit", R"({"response":{"statuscode":"200"}})", nullptr, false},
        {"onExit", R"({"response":{"statuscode":"500"}})", nullptr, false},
        {"onExit", "not json", nullptr, false},
        // A reply naming another command is announced as that command's.
        {"getHelp", R"({"response":{"cmd":"exploreZone","statuscode":"200"}})", "NOTIFICATION_EXPLORE_SUCCESS", true},
        {"getHelp", R"({"response":{"cmd":"noSuchCommand","statuscode":"200"}})", nullptr, false},
        {"getHelp", R"({"response":{"cmd":7,"statuscode":"200"}})", nullptr, false},
        // Only the text "200" is a success.
        {"getHelp", R"({"response":{"statuscode":200}})", "NOTIFICATION_GET_HELP_FAIL", true},
        {"getHelp", R"({"response":{}})", "NOTIFICATION_GET_HELP_FAIL", true},
        {"getHelp", R"(["response"])", "NOTIFICATION_GET_HELP_FAIL", false},
        {"getHelp", "<html>busy</html>", "NOTIFICATION_GET_HELP_FAIL", false},
        // A body that does not decode is no reply, even one that says "200".
        {"getHelp", "{\"response\":{\"statuscode\":\"200\",\"m\":\"caf\xE9\"}}", "NOTIFICATION_GET_HELP_FAIL", false},
        {"getHelp", "", "NOTIFICATION_GET_HELP_FAIL", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + c.body);
        // The reply has to be waiting before the command is sent, under the name the backend will
        // see.
        backend.enqueue(sentCommand(c.op), Reply::json(c.body));
        std::vector<fnd::Notification> posted = outcome(sender(c.op));
        if (!c.posted) {
            // The message reads front(), which would be undefined on an empty list, but the
            // streamed part is evaluated only when the expectation fails and the list therefore
            // has an entry.
            EXPECT_TRUE(posted.empty()) << posted.front().name;
            continue;
        }
        // Exactly one: a reply must not be announced under two names, nor twice under the same
        // one.
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].name, c.posted);
        // The expected object is parsed from the same body text, so the comparison covers all its
        // fields, extra ones such as txnid included.
        fnd::Value response = fnd::json::parse(c.body)["response"];
        if (c.objectIsResponse) EXPECT_EQ(posted[0].object, response);
        else EXPECT_TRUE(posted[0].object.isAbsent());
    }
}

TEST_F(BackendRepliesTest, StoreEntrySuccessStoresTheSessionIdBeforeItIsAnnounced) {
    // Stays empty if the observer never runs, so the comparison below fails in that case as well.
    std::optional<std::string> seenInObserver;
    // Reads the session id at the moment of the announcement. If it were stored only after
    // posting, an observer that sends a command at once would send it without the new id.
    auto observer = fnd::NotificationCenter::defaultCenter().addObserver(
        "NOTIFICATION_ON_ENTRY_SUCCESS", [&](const fnd::Notification&) { seenInObserver = Utils::sharedUtilsManager().sessionId(); });
    backend.enqueue("onEntry", Reply::json(R"({"response":{"statuscode":"200","sessionid":"VISIT-7"}})"));
    outcome([] { return manager().onEntry("1", "2"); });
    EXPECT_EQ(seenInObserver, "VISIT-7");
    outcome([] { return manager().getMtnList(); });
    // The id taken from the reply goes out with the next command.
    EXPECT_EQ(backend.lastCommand("getMtnList")["sessionId"].str(), "VISIT-7");
}

TEST_F(BackendRepliesTest, DeviceListSuccessIsWrappedAndBothOutcomesCarryTheCallersToken) {
    // These types come back in the success object as beaconTypes, next to the reply itself.
    fnd::Value types = fnd::Value::array({"3", "4"});
    backend.enqueue("getDWItems", Reply::json(R"({"response":{"statuscode":"200","devices":[]}})"));
    // The last argument is a token of the caller's choosing. It returns in the notification's
    // userInfo, so a caller with several lists in flight can match an answer to its request.
    std::vector<fnd::Notification> ok =
        outcome([&] { return manager().getDWItemsForBeaconTypes(types, 1, "5", fnd::Value("tab-2")); });
    ASSERT_EQ(ok.size(), 1u);
    EXPECT_EQ(ok[0].name, "NOTIFICATION_GETDWITEMS_SUCCESS");
    EXPECT_EQ(ok[0].object, fnd::json::parse(R"({"responseDictionary":{"statuscode":"200","devices":[]},
                                                  "apiCall":"appServer","beaconTypes":["3","4"]})"));
    EXPECT_EQ(ok[0].userInfo[WebServiceManager::kRequestTokenKey].str(), "tab-2");
    // The token stays on the device: it is not among the fields sent.
    EXPECT_FALSE(backend.lastCommand("getDWItems").contains(WebServiceManager::kRequestTokenKey));

    // On failure there is no wrapper, not even the beacon types, so the token is the one thing
    // that links the notification to its request. A number is used this time, and it must come
    // back as the number 17, not as text.
    backend.enqueue("getDWItems", Reply::withStatus(500));
    std::vector<fnd::Notification> failed =
        outcome([&] { return manager().getDWItemsForBeaconTypes(types, 2, "5", fnd::Value(17)); });
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].name, "NOTIFICATION_GETDWITEMS_FAIL");
    EXPECT_TRUE(failed[0].object.isAbsent());
    EXPECT_EQ(failed[0].userInfo[WebServiceManager::kRequestTokenKey], fnd::Value(17));
}

TEST_F(BackendRepliesTest, SessionCookieIsTakenOnlyFromAFirstPartNamingTheSession) {
    // Only the text before the first ";" decides. "theme=dark; JSESSIONID=abc" begins with
    // theme=dark, so the old cookie stays. "lang=en" and "JSESSIONID=abc" join to "lang=en,
    // JSESSIONID=abc", which has no ";" and so counts whole, and the new text is stored. When a
    // cookie is taken, the full joined text is kept, attributes and neighbours included.
    struct Case {
        std::vector<std::string> setCookies;
        const char* status;
        const char* expected;   // the stored cookie afterwards, starting from "JSESSIONID=old"
    } cases[] = {
        {{}, "200", "JSESSIONID=old"},
        {{"JSESSIONID=abc; Path=/; HttpOnly"}, "200", "JSESSIONID=abc; Path=/; HttpOnly"},
        {{"theme=dark; JSESSIONID=abc"}, "200", "JSESSIONID=old"},
        {{"JSESSIONID=abc; Path=/", "lang=en"}, "200", "JSESSIONID=abc; Path=/, lang=en"},
        // Repeated fields arrive joined with ", ": the first ";" part of the whole text counts.
        {{"lang=en", "JSESSIONID=abc"}, "200", "lang=en, JSESSIONID=abc"},
        {{"lang=en; Path=/", "JSESSIONID=abc"}, "200", "JSESSIONID=old"},
        // Kept even when the reply reports a failure.
        {{"JSESSIONID=def"}, "500", "JSESSIONID=def"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Each row starts from the same old cookie; otherwise a row expecting no change would find
        // the value of the row before.
        gInStoreSessionCookie.set("JSESSIONID=old");
        Reply reply = Reply::json(std::string(R"({"response":{"statuscode":")") + c.status + "\"}}");
        for (const std::string& cookie : c.setCookies) reply.setCookie(cookie);
        backend.enqueue("getHelp", reply);
        outcome([] { return manager().getHelp("A", "B"); });
        EXPECT_EQ(gInStoreSessionCookie.get(), c.expected);
        // The next command sends it as its one cookie header.
        outcome([] { return manager().getMtnList(); });
        // The list grows with each row, so the last entry is the request just sent.
        std::vector<RecordedRequest> sent = backend.requests("getMtnList");
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().headerCount("Cookie"), 1u);
        EXPECT_EQ(sent.back().header("Cookie"), c.expected);
    }
}

// A failed request must not be read as a reply. The 404 row carries a body that says "200" inside,
// yet the HTTP status wins and the body is not handed on. The truncated row likewise starts from a
// success body, which does not count once it arrives incomplete.
TEST_F(BackendRepliesTest, FailedRequestsPostTheOperationsFailureWithNoObject) {
    // The reset comes first, on a fresh connection.
    const std::pair<const char*, Reply> failures[] = {
        {"reset", Reply::reset()},
        {"500", Reply::withStatus(500)},
        {"404 with a success body", Reply::json(R"({"response":{"statuscode":"200"}})", 404)},
        {"truncated", Reply::truncatedBody(Reply::json(R"({"response":{"statuscode":"200"}})"))}};
    for (const auto& [label, failure] : failures) {
        SCOPED_TRACE(label);
        backend.enqueue("getMtnList", failure);
        std::vector<fnd::Notification> posted = outcome([] { return manager().getMtnList(); });
        // One failure for one request, whichever way it broke.
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].name, "NOTIFICATION_GETMTNLIST_FAIL");
        EXPECT_TRUE(posted[0].object.isAbsent());
    }
}

TEST_F(BackendRepliesTest, ClearingServerCallsCancelsTheRunningOnesAndEmptiesTheList) {
    // Holds the getHelp request open, so that one operation is still running when the list is
    // cleared.
    backend.enqueue("getHelp", Reply::neverAnswers());
    Op done = manager().getMtnList();
    // This operation must be finished before clearing, as the test compares a finished one with a
    // running one.
    ASSERT_TRUE(runUntil([&] { return done->isFinished(); }));
    Op running = manager().getHelp("A", "B");
    // Waits until the backend holds the request, so the cancellation meets one that is truly under
    // way and not one still to be sent.
    ASSERT_TRUE(backend.waitForHeld(1));
    ServerCalls calls = {done, running};
    Utils::clearServerCalls(calls);
    EXPECT_TRUE(calls.empty());
    // Clearing leaves a finished operation as it was; only the running one is marked cancelled.
    EXPECT_FALSE(done->isCancelled());
    EXPECT_TRUE(running->isCancelled());
    // A cancelled command is announced like any other failed one, so observers hear of it and must
    // expect a failure they caused themselves.
    fnd::Notification n = waitForNotification("NOTIFICATION_GET_HELP_FAIL");
    EXPECT_TRUE(n.object.isAbsent());
    // Lets go of the request still held by the backend, once the checks are done.
    backend.releaseHeld();
}

TEST_F(BackendRepliesTest, ACommandTimesOutAfterSixtySecondsOfTheClock) {
    backend.enqueue("exploreZone", Reply::neverAnswers());
    Op op = manager().exploreZoneRequest();
    // The request has to be in the backend's hands before the clock moves, so that the time
    // advanced counts against a command already waiting.
    ASSERT_TRUE(backend.waitForHeld(1));
    // The test moves the clock and does not wait a real minute. At 59.5 seconds nothing may be
    // posted yet; one more second makes 60.5, past the limit of 60.
    advance(59.5);
    EXPECT_TRUE(postedNotifications("NOTIFICATION_EXPLORE_FAIL").empty());
    advance(1.0);
    fnd::Notification n = waitForNotification("NOTIFICATION_EXPLORE_FAIL");
    EXPECT_TRUE(n.object.isAbsent());
    backend.releaseHeld();
}

}  // namespace
