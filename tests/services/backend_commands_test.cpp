// What each backend command sends, as the loopback backend receives it: the envelope, the common
// fields of its row, its own fields, the POST headers in their order, and the failure it posts
// when the request itself fails.
#include "services/InStoreGlobals.h"
#include "services/Utils.h"
#include "services/WebServiceManager.h"

#include "platform/device/Device.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"

#include "tests/support/BackendTest.h"
#include "tests/support/InStoreBackend.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ValuePrinter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using testsupport::InStoreBackend;
using testsupport::RecordedRequest;
using testsupport::Reply;
using Op = WebServiceManager::OperationRef;

// Sends the backend commands through the shared WebServiceManager and compares the JSON and
// headers the loopback backend recorded with expected ones. One table, commandCases, feeds two
// tests: the first checks the fields sent, the second the notification posted when the backend
// answers 503. The commands draw on global state such as the session id, the store id, the beacon
// type and the stored configuration, so setUpVisit has to run before a row is sent. The remaining
// tests set that state themselves and look at single rules: header order, omitted fields, product
// code types, paging and console lines.
WebServiceManager& manager() { return WebServiceManager::sharedWebServiceManager(); }

class BackendCommandsTest : public testsupport::BackendTest {
protected:
    // The base set-up comes first, then the phone facts that the table expects. The system version
    // 8.1 set here is the osversion found in the onEntry and exploreZone rows.
    void SetUp() override {
        BackendTest::SetUp();
        setCarrierPhone();
        dev::Device::update([](dev::DeviceFacts& f) { f.systemVersion = "8.1"; });
    }

    // Sends one command and returns the request the backend got for it.
    RecordedRequest sendAndReceive(const std::function<Op()>& send) {
        // Counting before the send makes the wait below ask for one request more than were there
        // already, so an earlier request cannot satisfy it.
        std::size_t before = backend.requestCount();
        Op op = send();
        EXPECT_TRUE(op);
        EXPECT_TRUE(backend.waitForRequests(before + 1));
        // The list is copied before the operation is run to its end, so the last entry is taken
        // from what had arrived by then.
        std::vector<RecordedRequest> all = backend.requests();
        // Running until the operation finishes keeps its outcome from spilling into the next
        // command. The null check matters because the expectation above does not stop the helper.
        runUntil([&] { return !op || op->isFinished(); });
        // If nothing arrived, an empty request is returned and the caller's checks fail, where
        // back() on an empty vector would be undefined.
        return all.empty() ? RecordedRequest{} : all.back();
    }
};

// Unwraps the envelope: the command's fields sit under the "request" key of the body.
fnd::Value commandOf(const RecordedRequest& request) { return fnd::json::parse(request.body)["request"]; }

// One command with everything expected of it. The flags say which common fields go out, since
// commands differ: checkout carries no localtime, and the device list carries neither localtime
// nor the common mdn.
struct CommandCase {
    const char* label;
    // Held as a callable so that the command is sent when the test reaches its row, after
    // setUpVisit, and not while the table is being built.
    std::function<Op()> send;
    const char* cmd;
    // Common fields expected, in the column order of the field table; ostype is checked apart.
    bool mdn, localtime, appversion, jtkversion, sessionId, storeId;
    // True where ostype reads "iPhone OS", false where it reads "iOS".
    bool systemNameOsType;
    const char* ownFieldsJson;   // the command's own fields, every one checked
    // The notification expected when the request itself fails. Both payment rows share one name,
    // as do the two ways of paying they stand for.
    const char* transportFailure;
};

// Several expected values come from setUpVisit: zoneId "3" is its beacon type, and the device
// list's nrpp "12" is its page size. That row asks for page 2, so its starting offset "no" is (2 -
// 1) * 12 = 12. Change the two places together.
std::vector<CommandCase> commandCases() {
    return {
        {"onEntry", [] { return manager().onEntry("1234", "3"); }, "onEntry", true, true, true, true, false, false,
         false,
         R"({"imagesize":"3x","ap":["1234_3"],"device":{"device":"iPhone","manufacturer":"apple","model":"iPhone7,2",
             "networktype":"Wifi","osversion":"8.1"},"android":{},"ios":{}})",
         "NOTIFICATION_ON_ENTRY_FAIL"},
        {"onExit", [] { return manager().OnExit(); }, "onExit", true, true, true, true, true, true, true, "{}",
         "NOTIFICATION_ON_EXIT_FAIL"},
        {"getHelp", [] { return manager().getHelp("Ana", "Lee"); }, "getHelp", true, true, true, true, true, true, true,
         R"({"firstName":"Ana","lastName":"Lee"})", "NOTIFICATION_GET_HELP_FAIL"},
        {"exploreZone", [] { return manager().exploreZoneRequest(); }, "exploreZone", true, false, true, true, true,
         true, true, R"({"osversion":"8.1","imagesize":"3x","zoneId":"3","location":"zone"})",
         "NOTIFICATION_EXPLORE_FAIL"},
        {"product lookup", [] { return manager().getDetailsForProductWithUPC("012345678905", 222); },
         "getOptProductDetailsPageInfo", true, true, true, true, true, true, false,
         R"({"upc":"012345678905","iteminfocardonly":false,"imagesize":"2x"})",
         "NOTIFICATION_GET_SCANNED_PRODUCT_DETAIL_FAIL"},
        {"banner lookup", [] { return manager().getDetailsForProductBannerWithUPC("SKU9", 111); },
         "getOptProductDetailsPageInfo", true, true, true, true, true, true, false,
         R"({"sku":"SKU9","iteminfocardonly":false,"imagesize":"2x"})",
         "NOTIFICATION_GET_SCANNED_BANNER_PRODUCT_DETAIL_FAIL"},
        {"stored cards", [] { return manager().getStoredCreditCardsForUserID("ana01", "pw"); }, "getStoredCreditCards",
         true, true, true, true, true, true, false, R"({"userId":"ana01","unpassword":"pw"})",
         "NOTIFICATION_GET_STORED_CREDIT_CARD_FAIL"},
        {"card payment",
         [] {
             // The payload's store id 9999 differs from the visit's 1234, so this row shows which
             // of the two goes out.
             return manager().paymentProcessForStoredCreditCardWithDetails(
                 fnd::json::parse(R"({"cardToken":"t1","storeId":"9999"})"));
         },
         "processPayment", true, true, true, true, true, true, false, R"({"cardToken":"t1","storeId":"9999"})",
         "NOTIFICATION_PROCESS_PAYMENT_FAIL"},
        {"bill to account", [] { return manager().paymentProcessForBillToOrvane("ana01", "pw"); }, "processPayment",
         true, true, true, true, true, true, false, R"({"userId":"ana01","unpassword":"pw","paymentType":"AC"})",
         "NOTIFICATION_PROCESS_PAYMENT_FAIL"},
        {"lines", [] { return manager().getMtnList(); }, "getMtnList", true, true, true, true, true, true, false, "{}",
         "NOTIFICATION_GETMTNLIST_FAIL"},
        {"device list", [] { return manager().getDWItemsForBeaconTypes(fnd::json::parse(R"(["3","4"])"), 2, "5559870000"); },
         "getDWItems", false, false, true, true, true, true, false,
         R"({"mdn":"5559870000","nrpp":"12","no":"12","type":["3","4"]})", "NOTIFICATION_GETDWITEMS_FAIL"},
        {"checkout", [] { return manager().getCheckout(fnd::json::parse(R"([{"sku":"A","quantity":"2"}])")); },
         "checkOut", true, false, true, true, true, true, true, R"({"skuList":[{"sku":"A","quantity":"2"}]})",
         "NOTIFICATION_SELF_CHECKOUT_FAIL"},
        {"receipt", [] { return manager().sendEmail("ana@example.com"); }, "sendEmail", true, true, true, true, true,
         true, false, R"({"emailId":"ana@example.com"})", "NOTIFICATION_SEND_EMAIL_FAIL"},
        {"compare", [] { return manager().compareDevices(fnd::json::parse(R"(["p1","p2"])")); }, "compareDevices", true,
         true, true, true, true, true, false, R"({"devices":["p1","p2"]})", "NOTIFICATION_COMPARE_DEVICES_FAIL"},
    };
}

// Puts the global state that the table relies on in place. Both table tests call it again for each
// row, so a row does not depend on what the previous command left behind.
void setUpVisit() {
    Utils::sharedUtilsManager().setSessionId("S-42");
    gInStoreStoreId = "1234";
    gInStoreBeaconType = 3;
    fnd::UserDefaults::standard().setObject("inStoreConfigResponse",
                                            fnd::json::parse(R"({"devicewalltabs":{"nrpp":12}})"));
}

TEST_F(BackendCommandsTest, EveryCommandSendsItsEnvelopeWithTheFieldsOfItsRow) {
    for (const CommandCase& c : commandCases()) {
        SCOPED_TRACE(c.label);
        setUpVisit();
        RecordedRequest request = sendAndReceive(c.send);
        fnd::Value envelope = fnd::json::parse(request.body);
        // Fatal, because the checks that follow all read from this one key.
        ASSERT_EQ(envelope.keys(), std::vector<std::string>{"request"});
        fnd::Value command = envelope["request"];
        EXPECT_EQ(command["cmd"].str(), c.cmd);
        EXPECT_EQ(command["header"], fnd::json::parse(R"({"appid":"KELP_APP","clientid":"QRL","user":"","password":""})"));

        // Own fields win over common ones of the same name (a payment's own store id).
        fnd::Value own = fnd::json::parse(c.ownFieldsJson);
        // The values expected for the common fields, paired with the row's flags. A field whose
        // flag is false must be missing from the command.
        const struct {
            const char* key;
            bool sent;
            const char* value;
        } common[] = {{"mdn", c.mdn, "5550001111"},
                      {"localtime", c.localtime, "12/11/2026 02:40:00 PM GMT"},
                      {"appversion", c.appversion, "2.2.200"},
                      {"jtkversion", c.jtkversion, "4.1.7"},
                      {"sessionId", c.sessionId, "S-42"},
                      {"storeId", c.storeId, "1234"},
                      {"ostype", true, c.systemNameOsType ? "iPhone OS" : "iOS"}};
        fnd::Value expected = fnd::Value::dictionary();
        // A field that is switched off may still appear if the command has its own of that name.
        // The device list is such a case: its mdn flag is false, yet it sends the caller's
        // 5559870000 as mdn.
        for (const auto& field : common) {
            if (field.sent) expected.set(field.key, field.value);
            else EXPECT_FALSE(command.contains(field.key) && !own.contains(field.key)) << field.key;
        }
        // Has to follow the loop, so that the command's own value replaces the common one: the
        // card payment's storeId goes from 1234 to 9999.
        expected.addEntries(own);
        for (const auto& [key, value] : expected.entries()) EXPECT_EQ(command[key], value) << key;
        std::size_t extra = std::string(c.cmd) == "onExit" ? 1 : 0;   // the visit report, checked on its own
        // The count catches fields that nobody expected. The 2 stands for cmd and header;
        // getMtnList, with seven common fields and none of its own, must have 9 entries, and
        // onExit has 10 because of its visit report.
        EXPECT_EQ(command.count(), 2 + expected.count() + extra) << fnd::json::write(command);
    }
}

TEST_F(BackendCommandsTest, EveryCommandPostsItsOwnFailureWithNoObjectWhenTheRequestFails) {
    // Answers each POST on the command path with 503, so no row ever gets a usable reply.
    backend.handle("POST", InStoreBackend::kPath, [](const RecordedRequest&) { return Reply::withStatus(503); });
    for (const CommandCase& c : commandCases()) {
        SCOPED_TRACE(c.label);
        setUpVisit();
        Op op = c.send();
        ASSERT_TRUE(op);
        fnd::Notification n = waitForNotification(c.transportFailure);
        // With no reply to hand over, the notification carries no object.
        EXPECT_TRUE(n.object.isAbsent());
        EXPECT_TRUE(op->isFinished());
    }
}

TEST_F(BackendCommandsTest, PostHeadersGoOutInTheirOrderWithOneCookieHeader) {
    // Keeps only the five named headers, in the order they arrived, and ignores the others.
    // Repeats are kept, so a second Cookie header would make the list differ from the expected
    // one. The match is exact, letter case included.
    auto headerNames = [](const RecordedRequest& r) {
        std::vector<std::string> names;
        for (const auto& h : r.headers)
            for (const char* ours : {"Content-type", "Accept", "cache-control", "Cookie", "Content-Length"})
                if (h.name == ours) names.push_back(h.name);
        return names;
    };
    const std::vector<std::string> order = {"Content-type", "Accept", "cache-control", "Cookie", "Content-Length"};

    RecordedRequest first = sendAndReceive([] { return manager().getMtnList(); });
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.path, "/geofencing/instore/doAction/");
    EXPECT_EQ(headerNames(first), order);
    EXPECT_EQ(first.header("Content-type"), "application/json");
    EXPECT_EQ(first.header("Accept"), "application/json");
    EXPECT_EQ(first.header("cache-control"), "no-cache");
    // The count is needed next to the value check: an empty value alone might not tell an empty
    // header from an absent one.
    EXPECT_EQ(first.headerCount("Cookie"), 1u);
    EXPECT_EQ(first.header("Cookie"), "");   // no session known yet, the header is there all the same
    EXPECT_EQ(first.header("Content-Length"), std::to_string(first.body.size()));
    EXPECT_NE(first.body.find("\n"), std::string::npos) << "the envelope is pretty-printed";

    // The stored text goes back whole, the Path attribute included, as the second request shows.
    gInStoreSessionCookie.set("JSESSIONID=abc; Path=/");
    RecordedRequest second = sendAndReceive([] { return manager().getMtnList(); });
    EXPECT_EQ(headerNames(second), order);
    EXPECT_EQ(second.headerCount("Cookie"), 1u);
    EXPECT_EQ(second.header("Cookie"), "JSESSIONID=abc; Path=/");
}

TEST_F(BackendCommandsTest, FieldsWithoutASourceAreLeftOut) {
    // Takes away the sources of several fields: the model, the bundle version, and a network type
    // for which no networktype is sent.
    dev::Device::update([](dev::DeviceFacts& f) {
        f.modelIdentifier.reset();
        f.statusBarNetworkType = 9;
        f.bundleVersion.clear();
    });
    gInStoreStoreId.clear();
    // setUpVisit is not called in this test, so no session id has been stored.
    fnd::Value help = commandOf(sendAndReceive([] { return manager().getHelp("A", "B"); }));
    EXPECT_FALSE(help.contains("sessionId"));   // before the first store entry
    EXPECT_FALSE(help.contains("storeId"));
    EXPECT_FALSE(help.contains("jtkversion"));
    fnd::Value entry = commandOf(sendAndReceive([] { return manager().onEntry("1", "0"); }));
    // Compared with the five device keys of the onEntry row in the table, model and networktype
    // are gone, and the other three remain in order.
    EXPECT_EQ(entry["device"].keys(), (std::vector<std::string>{"device", "manufacturer", "osversion"}));
}

TEST_F(BackendCommandsTest, ProductLookupPutsTheCodeUnderTheFieldOfItsType) {
    struct Case {
        int type;
        const char* field;   // nullptr: no code field
    } cases[] = {{111, "sku"}, {222, "upc"}, {333, "accid"}, {444, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        fnd::Value sent = commandOf(sendAndReceive([&] { return manager().getDetailsForProductWithUPC("C-1", c.type); }));
        // Looks at all three fields, so the code must appear under the right one and be missing
        // from the other two. For type 444 all three must be empty; the null check on c.field has
        // to come first, as a std::string cannot be built from a null pointer.
        for (const char* field : {"sku", "upc", "accid"})
            EXPECT_EQ(sent[field].str(), c.field && std::string(c.field) == field ? "C-1" : "") << field;
        EXPECT_EQ(sent["iteminfocardonly"], fnd::Value(false));
    }
}

TEST_F(BackendCommandsTest, DeviceListPagesFollowTheConfiguredPageSize) {
    // The offset "no" is the page size times the pages before the one asked for: page 1 gives 0,
    // and page 3 with 12 a page gives 24. The page size may be stored as a number or as text, and
    // counts as 0 when absent. In the last row 2 * 2147483647 = 4294967294 does not fit a signed
    // 32-bit integer, so the product needs a wider type.
    struct Case {
        const char* config;   // nullptr: no stored configuration
        int page;
        const char* nrpp;
        const char* no;
    } cases[] = {
        {R"({"devicewalltabs":{"nrpp":12}})", 1, "12", "0"},
        {R"({"devicewalltabs":{"nrpp":"12"}})", 3, "12", "24"},
        {R"({"devicewalltabs":{}})", 4, "0", "0"},
        {nullptr, 2, "0", "0"},
        {R"({"devicewalltabs":{"nrpp":2147483647}})", 3, "2147483647", "4294967294"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        auto& defaults = fnd::UserDefaults::standard();
        // The row without a configuration has to remove the stored one, or it would see the value
        // set by the row before it.
        if (c.config) defaults.setObject("inStoreConfigResponse", fnd::json::parse(c.config));
        else defaults.removeObjectForKey("inStoreConfigResponse");
        fnd::Value sent = commandOf(sendAndReceive(
            [&] { return manager().getDWItemsForBeaconTypes(fnd::Value::array({"3"}), c.page, "5550000000"); }));
        EXPECT_EQ(sent["nrpp"].str(), c.nrpp);
        EXPECT_EQ(sent["no"].str(), c.no);
    }
}

TEST_F(BackendCommandsTest, CompareAndReceiptWriteTheirConsoleLines) {
    // Capture starts before the first command, since the compare line includes the body being
    // sent.
    fnd::Log::startCapture();
    std::string url = backend.url(InStoreBackend::kPath);
    RecordedRequest compare = sendAndReceive([] { return manager().compareDevices(fnd::Value::array({"p1"})); });
    // Replaced only after the compare request has been received and finished, so the dropped
    // connection hits the receipt alone.
    backend.handle("POST", InStoreBackend::kPath, [](const RecordedRequest&) { return Reply::reset(); });
    Op receipt = manager().sendEmail("a@b.c");
    // The captured lines are read after the failure has been announced, when the request is over.
    waitForNotification("NOTIFICATION_SEND_EMAIL_FAIL");
    std::vector<std::string> lines = fnd::Log::captured();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "====REQUEST " + url + compare.body + "====="), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "=======CONNECTION TIMED OUT SERVER DOESNOT RESPOND"), lines.end());
}

}  // namespace
