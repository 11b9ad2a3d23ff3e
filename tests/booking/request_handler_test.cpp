// The booking handler against the loopback backend: what each of the six commands sends, which of
// the sixteen notifications announces each outcome, the caller's token, and the transport.
#include "booking/RegistrationData.h"
#include "booking/WebRequestHandler.h"

#include "services/InStoreGlobals.h"

#include "platform/device/Device.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"

#include "tests/support/BackendTest.h"
#include "tests/support/InStoreBackend.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ValuePrinter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::InStoreBackend;
using testsupport::RecordedRequest;
using testsupport::Reply;
using Op = WebRequestHandler::OperationRef;

// Sends booking commands through the shared WebRequestHandler to a loopback backend and checks
// both ends: the JSON that goes out and the notification that comes back. A test queues a reply
// under a command name, passes a sending function to the fixture's outcome(), and gets back the
// notifications that were posted. The overlap test instead calls the handler directly and reads
// the fixture's list of seen notifications, because outcome() handles one operation at a time. The
// handler, the store id and the session cookie are shared state, so the tests set the values they
// depend on before sending.
WebRequestHandler& handler() { return WebRequestHandler::getManager(); }

class RequestHandlerTest : public testsupport::BackendTest {
protected:
    // The base set-up runs first, then the store id and phone that the expected common fields rely
    // on. The "1234" set here is the storeId that the command test looks for in each envelope.
    void SetUp() override {
        BackendTest::SetUp();
        gInStoreStoreId = "1234";
        setCarrierPhone();
    }
};

// Builds a fresh record on each call, so no send can see changes made by an earlier one. It holds
// more than a single command uses: the registration id goes out only when cancelling, as
// registrantId, while the names, date and times go out only when registering.
RegistrationDataRef booking() {
    auto r = std::make_shared<RegistrationData>();
    r->setScheduleId("S-9");
    r->setFirstName("Ana");
    r->setEmail("ana@example.com");   // no last name: none is sent
    r->setDate("06/14/2026");
    r->setStartTime("10:00 AM");
    r->setEndTime("10:30 AM");
    r->setName("Photo basics");
    r->setCategoryName("Photo");
    r->setMdn("5550001111");
    // The location appears in neither the registration nor the cancellation fields expected below.
    // Since envelopes are compared whole, sending it would fail the test.
    r->setLocation("1 Main St, Springfield, IL 62701");
    r->setRegistrationId("R-77");
    r->setEventMDN("5550001111");
    return r;
}

// One row of the command table. The send function takes the token as an argument so that the loop
// can repeat the same command with a new token for each outcome.
struct CommandCase {
    const char* label;
    std::function<Op(const fnd::Value& token)> send;
    const char* cmd;
    // JSON text that is parsed and merged into the expected request. An empty object means that
    // the command adds nothing of its own, and an unexpected extra field is caught as surely as a
    // missing one.
    const char* ownFields;       // sent besides the six common fields and the header
    const char* success;         // on a "200" reply
    const char* failure;         // on another status, and when the transfer fails
};

// Eight rows cover six commands, because each of the two getScheduled commands has an offers form
// and a slots form with its own pair of notifications. Eight rows with two names each give the
// sixteen notifications. The slots form is marked by scheduleListOnly, and an absent category or
// an empty record field is left out of the request instead of being sent blank.
std::vector<CommandCase> commandCases() {
    return {
        {"workshop offers", [](const fnd::Value& t) { return handler().getWrokshopAppointments("getScheduledWorkshops", t); },
         "getScheduledWorkshops", "{}", "NOTIFICATION_WORKSHOP_SUCCESS", "NOTIFICATION_WORKSHOP_FAILED"},
        {"appointment offers",
         [](const fnd::Value& t) { return handler().getWrokshopAppointments("getScheduledApointments", t); },
         "getScheduledApointments", "{}", "NOTIFICATION_APOINTMENT_SUCCESS", "NOTIFICATION_APOINTMENT_FAILED"},
        {"workshop slots",
         [](const fnd::Value& t) { return handler().getSchedules("W1", "C1", "getScheduledWorkshops", t); },
         "getScheduledWorkshops", R"({"id":"W1","categoryId":"C1","scheduleListOnly":"true"})",
         "NOTIFICATION_WORKSHOP_LIST_SUCCESS", "NOTIFICATION_WORKSHOP_LIST_FAILED"},
        {"appointment slots, no category",
         [](const fnd::Value& t) { return handler().getSchedules("A1", {}, "getScheduledApointments", t); },
         "getScheduledApointments", R"({"id":"A1","scheduleListOnly":"true"})",
         "NOTIFICATION_APOINTMENT_LIST_SUCCESS", "NOTIFICATION_APOINTMENT_LIST_FAILED"},
        {"register workshop", [](const fnd::Value& t) { return handler().registerItem(booking(), "registerWorkshop", t); },
         "registerWorkshop",
         R"({"scheduleId":"S-9","firstName":"Ana","email":"ana@example.com","date":"06/14/2026",
             "starttime":"10:00 AM","endtime":"10:30 AM","name":"Photo basics","categoryName":"Photo",
             "eventMDN":"5550001111","smsNotification":"N"})",
         "NOTIFICATION_WORKSHOP_REGISTRATION_SUCCESS", "NOTIFICATION_WORKSHOP_REGISTRATION_FAILED"},
        {"register appointment, empty record",
         [](const fnd::Value& t) { return handler().registerItem(std::make_shared<RegistrationData>(), "registerApointment", t); },
         "registerApointment", R"({"smsNotification":"N"})", "NOTIFICATION_APOINTMENT_REGISTRATION_SUCCESS",
         "NOTIFICATION_APOINTMENT_REGISTRATION_FAILED"},
        {"cancel workshop", [](const fnd::Value& t) { return handler().cancelItem(booking(), "cancelWorkshop", t); },
         "cancelWorkshop", R"({"scheduleId":"S-9","registrantId":"R-77","eventMDN":"5550001111"})",
         "NOTIFICATION_WORKSHOP_CANCEL_SUCCESS", "NOTIFICATION_WORKSHOP_CANCEL_FAILED"},
        {"cancel appointment", [](const fnd::Value& t) { return handler().cancelItem(booking(), "cancelApointment", t); },
         "cancelApointment", R"({"scheduleId":"S-9","registrantId":"R-77","eventMDN":"5550001111"})",
         "NOTIFICATION_APOINTMENT_CANCEL_SUCCESS", "NOTIFICATION_APOINTMENT_CANCEL_FAILED"},
    };
}

TEST_F(RequestHandlerTest, EachCommandSendsItsFieldsAndIsAnnouncedByItsOutcome) {
    // These are the fields every command shares. With cmd they make seven entries, so a workshop
    // cancellation, which adds three of its own, is expected to have ten.
    const fnd::Value common = fnd::json::parse(R"({"storeId":"1234","ostype":"iPhone OS","appversion":"2.2.200",
        "jtkversion":"4.1.7","mdn":"5550001111","header":{"appid":"KELP_APP","clientid":"QRL","user":"","password":""}})");
    // The token keeps counting across commands and outcomes, so the 32 sends carry 1 to 32. A
    // token left over from an earlier send could not match by accident.
    int token = 0;
    for (const CommandCase& c : commandCases()) {
        SCOPED_TRACE(c.label);
        // The four ways a request can end: accepted, refused by the backend, an HTTP error and a
        // broken connection. The first two deliver a response object to pass on, while the last
        // two have none, so their notification must carry no object.
        const struct {
            Reply reply;
            const char* posted;
            bool objectIsResponse;
        } outcomes[] = {
            {Reply::json(R"({"response":{"statuscode":"200","registrantID":"R-1"}})"), c.success, true},
            {Reply::json(R"({"response":{"statuscode":"500","statusmessage":"WKSP301"}})"), c.failure, true},
            {Reply::withStatus(503), c.failure, false},
            {Reply::reset(), c.failure, false},
        };
        for (const auto& o : outcomes) {
            SCOPED_TRACE(o.reply.body);
            // One reply is queued for each send, under the command's own name. A handler that sent
            // a different cmd would not be given it.
            backend.enqueue(c.cmd, o.reply);
            fnd::Value sentToken(++token);
            std::vector<fnd::Notification> posted = outcome([&] { return c.send(sentToken); });
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_EQ(posted[0].name, o.posted);
            if (o.objectIsResponse) EXPECT_EQ(posted[0].object, fnd::json::parse(o.reply.body)["response"]);
            else EXPECT_TRUE(posted[0].object.isAbsent());
            EXPECT_EQ(posted[0].userInfo[WebRequestHandler::kRequestTokenKey], sentToken);
        }

        // The four sends of a row ask for the same thing, so only the body of the last one is
        // examined. It is the request whose connection was reset, which shows that the body had
        // arrived in full.
        fnd::Value envelope = fnd::json::parse(backend.requests(c.cmd).back().body);
        ASSERT_EQ(envelope.keys(), std::vector<std::string>{"request"});
        fnd::Value expected = fnd::Value::dictionary({{"cmd", c.cmd}});
        expected.addEntries(common);
        expected.addEntries(fnd::json::parse(c.ownFields));
        EXPECT_EQ(envelope["request"], expected);
    }
}

TEST_F(RequestHandlerTest, TheSixCommonFieldsGoOutEvenWithoutABundleVersion) {
    dev::Device::update([](dev::DeviceFacts& f) { f.bundleVersion.clear(); });
    backend.enqueue("getScheduledWorkshops", Reply::json(R"({"response":{"statuscode":"200"}})"));
    (void)outcome([] { return handler().getWrokshopAppointments("getScheduledWorkshops"); });
    fnd::Value sent = fnd::json::parse(backend.requests("getScheduledWorkshops").back().body)["request"];
    // An empty version is still sent as an empty string. The store id behaves differently: it is
    // left out when empty, as the header test below checks.
    EXPECT_EQ(sent["jtkversion"], fnd::Value(""));
    // Comparing the keys as a list fixes their order as well as their presence, and shows that the
    // offers form adds no field of its own.
    EXPECT_EQ(sent.keys(), (std::vector<std::string>{"cmd", "storeId", "ostype", "appversion", "jtkversion", "mdn", "header"}));
}

// The notification is chosen from two things: the command named in the reply, or the one requested
// if the reply names none, and whether the request was for slots. So a slots request answered as
// getScheduledApointments gives the appointment list notification, although workshops were asked
// for.
TEST_F(RequestHandlerTest, RepliesAreDispatchedByTheirCommandAndTheScheduleFlag) {
    auto offers = [] { return handler().getWrokshopAppointments("getScheduledWorkshops"); };
    auto slots = [] { return handler().getSchedules("W1", "C1", "getScheduledWorkshops"); };
    struct Case {
        std::function<Op()> send;
        const char* body;
        const char* posted;
        // False where no response object can be read from the body: the key is missing, the text
        // is not JSON or is empty, or it holds a byte that is not valid UTF-8.
        bool objectIsResponse;
    } cases[] = {
        {slots, R"({"response":{"cmd":"getScheduledWorkshops","statuscode":"200"}})", "NOTIFICATION_WORKSHOP_LIST_SUCCESS", true},
        {offers, R"({"response":{"statuscode":"200"}})", "NOTIFICATION_WORKSHOP_SUCCESS", true},
        // A reply names the command it answers, whatever was asked.
        {offers, R"({"response":{"cmd":"registerWorkshop","statuscode":"200"}})", "NOTIFICATION_WORKSHOP_REGISTRATION_SUCCESS", true},
        {slots, R"({"response":{"cmd":"registerWorkshop","statuscode":"9"}})", "NOTIFICATION_WORKSHOP_REGISTRATION_FAILED", true},
        {slots, R"({"response":{"cmd":"getScheduledApointments","statuscode":"200"}})", "NOTIFICATION_APOINTMENT_LIST_SUCCESS", true},
        // Only the exact text "200" is a success.
        {offers, R"({"response":{"statuscode":"200 "}})", "NOTIFICATION_WORKSHOP_FAILED", true},
        {offers, R"({"response":{"statuscode":200}})", "NOTIFICATION_WORKSHOP_FAILED", true},
        {offers, R"({"response":{}})", "NOTIFICATION_WORKSHOP_FAILED", true},
        {slots, R"({"status":"200"})", "NOTIFICATION_WORKSHOP_LIST_FAILED", false},
        {slots, "<html>busy</html>", "NOTIFICATION_WORKSHOP_LIST_FAILED", false},
        {offers, "", "NOTIFICATION_WORKSHOP_FAILED", false},
        {offers, "{\"response\":{\"statuscode\":\"200\",\"m\":\"caf\xE9\"}}", "NOTIFICATION_WORKSHOP_FAILED", false},
        // A reply that names no booking command fails the request it answers, so no screen waits
        // for ever.
        {offers, R"({"response":{"cmd":"getHelp","statuscode":"200"}})", "NOTIFICATION_WORKSHOP_FAILED", true},
        {slots, R"({"response":{"cmd":7,"statuscode":"200"}})", "NOTIFICATION_WORKSHOP_LIST_FAILED", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Both sending functions use this command and differ only in the schedule flag, so one
        // queue serves every row, whatever command the reply claims to answer.
        backend.enqueue("getScheduledWorkshops", Reply::json(c.body));
        std::vector<fnd::Notification> posted = outcome(c.send);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].name, c.posted);
        if (c.objectIsResponse) EXPECT_EQ(posted[0].object, fnd::json::parse(c.body)["response"]);
        else EXPECT_TRUE(posted[0].object.isAbsent());
        EXPECT_TRUE(posted[0].userInfo.isAbsent());   // no token given, none returned
    }
}

TEST_F(RequestHandlerTest, PostCarriesTheBackendHeadersAndTheCookieWithoutTakingOneBack) {
    // Keeps only the five headers of interest, in the order received, so that headers added by the
    // transport do not disturb the comparison. A repeated header would be listed twice and fail
    // it.
    auto headerNames = [](const RecordedRequest& r) {
        std::vector<std::string> names;
        for (const auto& h : r.headers)
            for (const char* ours : {"Content-type", "Accept", "cache-control", "Cookie", "Content-Length"})
                if (h.name == ours) names.push_back(h.name);
        return names;
    };
    gInStoreStoreId.clear();   // outside a visit the store id is left out
    backend.enqueue("getScheduledWorkshops",
                    Reply::json(R"({"response":{"statuscode":"200"}})").setCookie("JSESSIONID=new; Path=/"));
    outcome([] { return handler().getWrokshopAppointments("getScheduledWorkshops"); });
    RecordedRequest first = backend.requests().back();
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.path, InStoreBackend::kPath);
    EXPECT_EQ(headerNames(first), (std::vector<std::string>{"Content-type", "Accept", "cache-control", "Cookie",
                                                            "Content-Length"}));
    EXPECT_EQ(first.header("Content-type"), "application/json");
    EXPECT_EQ(first.headerCount("Cookie"), 1u);
    // With no session the Cookie header is still sent once, with an empty value.
    EXPECT_EQ(first.header("Cookie"), "");
    EXPECT_EQ(first.header("Content-Length"), std::to_string(first.body.size()));
    EXPECT_NE(first.body.find('\n'), std::string::npos) << "the envelope is pretty-printed";
    EXPECT_FALSE(fnd::json::parse(first.body)["request"].contains("storeId"));
    EXPECT_EQ(gInStoreSessionCookie.get(), "");   // the reply's cookie is not taken

    gInStoreSessionCookie.set("JSESSIONID=abc");
    // A null record still produces a request. Only what was sent matters here, so the result of
    // the call is ignored.
    outcome([] { return handler().cancelItem(nullptr, "cancelWorkshop"); });
    RecordedRequest second = backend.requests().back();
    EXPECT_EQ(second.headerCount("Cookie"), 1u);
    EXPECT_EQ(second.header("Cookie"), "JSESSIONID=abc");
    // The handler keeps the last request it built, and its body must be as long as the one the
    // backend received.
    EXPECT_EQ(handler().httpClientRequest.HTTPBody().size(), second.body.size());
}

TEST_F(RequestHandlerTest, OverlappingRequestsEachHearTheirOwnReply) {
    backend.reply("getScheduledWorkshops", Reply::neverAnswers());
    backend.reply("getScheduledApointments", Reply::neverAnswers());
    Op offers = handler().getWrokshopAppointments("getScheduledWorkshops", "offers");
    // Waiting until the first request is held before sending the second fixes their positions:
    // offers is 0 and slots is 1.
    ASSERT_TRUE(backend.waitForHeld(1));
    Op slots = handler().getSchedules("A1", "C1", "getScheduledApointments", "slots");
    ASSERT_TRUE(backend.waitForHeld(2));

    // The later request is answered first.
    ASSERT_TRUE(backend.answerHeld(1, Reply::json(R"({"response":{"statuscode":"200","scheduleItem":[]}})")));
    // The second answer is given only after this operation has finished, so the order of the seen
    // notifications is certain. Each must carry the token of its own request, although the replies
    // arrive in reverse.
    ASSERT_TRUE(runUntil([&] { return slots->isFinished(); }));
    ASSERT_TRUE(backend.answerHeld(0, Reply::json(R"({"response":{"statuscode":"500"}})")));
    ASSERT_TRUE(runUntil([&] { return offers->isFinished(); }));

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].name, "NOTIFICATION_APOINTMENT_LIST_SUCCESS");
    EXPECT_EQ(seen[0].userInfo[WebRequestHandler::kRequestTokenKey].str(), "slots");
    EXPECT_EQ(seen[1].name, "NOTIFICATION_WORKSHOP_FAILED");
    EXPECT_EQ(seen[1].userInfo[WebRequestHandler::kRequestTokenKey].str(), "offers");
}

}  // namespace
