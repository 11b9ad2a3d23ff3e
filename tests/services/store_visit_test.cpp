// The store visit as the backend sees it: the entry time kept at store entry, the visit report
// assembled from what the visit stored, and the clean-up that closes the visit.
#include "services/InStoreGlobals.h"
#include "services/Utils.h"
#include "services/WebServiceManager.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"

#include "tests/support/InStoreBackend.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ValuePrinter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::InStoreBackend;
using testsupport::Reply;
using Op = WebServiceManager::OperationRef;

// Shared by the whole process, so the hit counters and the cookie outlive a single call; the tests
// set what they depend on themselves.
WebServiceManager& manager() { return WebServiceManager::sharedWebServiceManager(); }
fnd::UserDefaults& defaults() { return fnd::UserDefaults::standard(); }

// The manual clock starts at 14:40:00 GMT on 11 December 2026.
constexpr double kNextDayTenOClock = 69600;   // to 10:00:00 the next day

class StoreVisitTest : public testsupport::AppTest {
protected:
    // The server root has to point to the local backend before a command is sent.
    void SetUp() override {
        AppTest::SetUp();
        kInStoreServerRoot.set(backend.baseUrl());
    }

    // Runs the loop until the operation has finished, whether it succeeded or not. The reference
    // must not be null, as it is followed on each turn.
    void finish(const Op& op) { ASSERT_TRUE(runUntil([&] { return op->isFinished(); })); }

    InStoreBackend backend;
};

TEST_F(StoreVisitTest, TheVisitReportCarriesWhatTheVisitStoredAndTheVisitIsClosed) {
    // From 14:40:00, 69600 seconds are 19 hours and 20 minutes, which leads to 10:00:00 on 12
    // December; five more give the 10:00:05 expected below.
    advance(kNextDayTenOClock + 5);
    finish(manager().onEntry("77", "0"));
    EXPECT_EQ(defaults().stringForKey("storeentertime").str(), "12/12/2026 10:00:05 AM GMT");
    // The same text is stored and sent, so the entry time in the later report agrees with what the
    // backend was told at entry.
    EXPECT_EQ(backend.lastCommand("onEntry")["localtime"].str(), "12/12/2026 10:00:05 AM GMT");

    defaults().setObject("inStoreStoreInfoResponse", fnd::json::parse(R"({"storeid":"77"})"));
    defaults().setObject("inStoreConfigResponse", fnd::json::parse(R"({"zones":[]})"));
    defaults().setObject("beaconLog", fnd::json::parse(R"(["77_3","77_4"])"));
    defaults().setObject("searchterms", fnd::json::parse(R"(["case"])"));
    defaults().setObject("searchhits", fnd::json::parse(R"(["p1"])"));
    defaults().setObject("launchedFromNotification", "true");
    defaults().setObject("inStoreNotificationType", "promo");
    defaults().setObject("inStoreMapCount", 3);
    defaults().setObject("instoreJtkLaunchCount", 2);
    // These three do not appear in the report; they are set to show that the clean-up removes them
    // too.
    for (const char* key : {"entryTime", "onEntryResponse", "requestSpecialistStatus"}) defaults().setObject(key, "x");
    manager().doCountHit("search");
    manager().doCountHit("search");
    manager().doCountHit("promotions");
    gInStoreStoreId.clear();   // taken from the stored store info
    gInStoreSessionCookie.set("JSESSIONID=visit");
    std::string cache = manager().getImageStoragePath();
    ASSERT_TRUE(fnd::files::writeAtomically(fnd::files::join(cache, "a.png"), "png"));

    // 722 seconds are 12 minutes and 2 seconds, so 10:00:05 becomes 10:12:07 and the stay must be
    // reported as 722.
    advance(722);   // 10:12:07
    Op op = manager().OnExit();
    ASSERT_TRUE(op);
    // Closed at once, before any reply.
    for (const char* key : {"beaconLog", "entryTime", "onEntryResponse", "inStoreStoreInfoResponse", "searchhits",
                            "HitDirectoryKey", "searchterms", "launchedFromNotification", "inStoreNotificationType",
                            "requestSpecialistStatus", "instoreJtkLaunchCount", "inStoreMapCount"})
        EXPECT_TRUE(defaults().objectForKey(key).isAbsent()) << key;
    // The entry time and the configuration outlive the visit, in contrast to the keys above.
    EXPECT_FALSE(defaults().objectForKey("storeentertime").isAbsent());
    EXPECT_FALSE(defaults().objectForKey("inStoreConfigResponse").isAbsent());
    EXPECT_EQ(gInStoreSessionCookie.get(), "");
    EXPECT_FALSE(fnd::files::exists(cache));
    finish(op);

    fnd::Value command = backend.lastCommand("onExit");
    EXPECT_EQ(command["storeId"].str(), "77");
    // The notification type becomes the key and the launch flag its value, giving {"promo":
    // "true"}. The counters join the hits counted by name with the two stored counts, which are
    // renamed to "mapcard" and "jtklaunch".
    EXPECT_EQ(command["data"], fnd::json::parse(R"({
        "ap": ["77_3", "77_4"],
        "storestay": {"exittime": "12/12/2026 10:12:07 AM GMT", "entrytime": "12/12/2026 10:00:05 AM GMT",
                      "duration": 722},
        "search": {"searchterms": ["case"], "searchhits": ["p1"]},
        "notification": {"promo": "true"},
        "counter": {"search": 2, "promotions": 1, "mapcard": 3, "jtklaunch": 2}})"));
    // The stored cookie was already empty when OnExit() returned, yet the request carries the old
    // value, so it was taken before the clean-up. Clearing first would send the report without its
    // session.
    EXPECT_EQ(backend.requests("onExit").back().header("Cookie"), "JSESSIONID=visit");

    // Counting starts again from nothing: one hit gives 1, not 3.
    manager().doCountHit("search");
    EXPECT_EQ(manager().getCounterDictionary(), fnd::json::parse(R"({"search": 1})"));
    // The next download finds the folder again.
    EXPECT_TRUE(fnd::files::exists(manager().getImageStoragePath()));
}

TEST_F(StoreVisitTest, AnEmptyVisitSendsEmptyRecordsAndAStayOfZeroWithoutAnEntryTime) {
    struct Case {
        const char* entryTime;   // nullptr: none stored
        const char* entryJson;   // the "entrytime" expected, as JSON; nullptr: left out
    } cases[] = {{nullptr, nullptr}, {"yesterday", R"("yesterday")"}};
    // The order of the rows matters. OnExit() leaves the entry time in place, so the row without
    // one has to run before the row that stores "yesterday".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entryTime ? c.entryTime : "none");
        gInStoreStoreId = "5";
        if (c.entryTime) defaults().setObject("storeentertime", c.entryTime);
        finish(manager().OnExit());
        fnd::Value report = backend.lastCommand("onExit")["data"];
        EXPECT_EQ(report["ap"], fnd::Value::array());
        EXPECT_EQ(report["search"], fnd::json::parse(R"({"searchterms": [], "searchhits": []})"));
        // With no notification type stored, the key is empty text and the flag is "false"; the
        // record is still sent.
        EXPECT_EQ(report["notification"], fnd::json::parse(R"({"": "false"})"));
        // The two stored counts are sent as zero, while hits counted by name appear only once they
        // have happened.
        EXPECT_EQ(report["counter"], fnd::json::parse(R"({"mapcard": 0, "jtklaunch": 0})"));
        // "yesterday" cannot be read as a time, so the duration is zero as it is without an entry
        // time, but the text itself is passed on as stored.
        EXPECT_EQ(report["storestay"]["duration"], fnd::Value(0));
        if (c.entryJson) EXPECT_EQ(report["storestay"]["entrytime"], fnd::json::parse(c.entryJson));
        else EXPECT_FALSE(report["storestay"].contains("entrytime"));
    }
}

TEST_F(StoreVisitTest, WithoutAStoreIdTheExitReportSendsAndClearsNothing) {
    gInStoreStoreId.clear();
    // The store info is there but has no "storeid", so the fallback fails as well.
    defaults().setObject("inStoreStoreInfoResponse", fnd::json::parse(R"({"name":"no id"})"));
    defaults().setObject("beaconLog", fnd::Value::array({"1_1"}));
    gInStoreSessionCookie.set("JSESSIONID=kept");
    std::string cache = manager().getImageStoragePath();

    // No operation comes back, so a caller has to test the result before using it.
    EXPECT_FALSE(manager().OnExit());
    finish(manager().getMtnList());   // anything sent before it would have arrived first
    EXPECT_TRUE(backend.requests("onExit").empty());
    EXPECT_FALSE(defaults().objectForKey("beaconLog").isAbsent());
    EXPECT_FALSE(defaults().objectForKey("inStoreStoreInfoResponse").isAbsent());
    EXPECT_EQ(gInStoreSessionCookie.get(), "JSESSIONID=kept");
    // Log, store info, cookie and cached images all remain: the clean-up depends on a report
    // having been started.
    EXPECT_TRUE(fnd::files::exists(cache));
}

TEST_F(StoreVisitTest, AnUnsentReportIsLostAndOnlyItsTransportFailureIsAnnounced) {
    gInStoreStoreId = "5";
    defaults().setObject("beaconLog", fnd::Value::array({"5_1"}));
    // The connection is cut in place of a reply, so the command fails in transport.
    backend.enqueue("onExit", Reply::reset());
    Op op = manager().OnExit();
    // The log is gone as soon as OnExit() returns, before the outcome is known, so after a failure
    // there is nothing left from which to send the report again.
    EXPECT_TRUE(defaults().objectForKey("beaconLog").isAbsent());
    EXPECT_TRUE(waitForNotification("NOTIFICATION_ON_EXIT_FAIL").object.isAbsent());
    // A failed operation counts as finished too, so finish() would not hang on it.
    EXPECT_TRUE(op->isFinished());
}

}  // namespace
