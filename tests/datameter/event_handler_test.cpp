// The data meter's event handler, driven the way the phone drives it: application and push
// callbacks through the notification manager, receipts and deregistrations answered by the
// loopback gateway, time on the manual clock.
#include "tests/datameter/DataMeterTest.h"

#include "datameter/QRLDataMeterUsageCache.h"
#include "datameter/QRLDatameterEventHandler.h"
#include "datameter/QRLNotificationManager.h"
#include "app/ErrorLog.h"

#include "platform/device/Application.h"
#include "platform/device/Device.h"
#include "platform/device/UserNotificationSettings.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using datametertest::dateOf;
using datametertest::kMdn;
using datametertest::kToken;
using datametertest::record;
using dev::BackgroundFetchResult;
using testsupport::DataMeterGateway;
using testsupport::Reply;

// Sends pushes, chosen actions and application callbacks through the notification manager, and
// checks what the event handler leaves in the usage cache, the error log, the opened links and the
// gateway's recorded requests. The handler is one object for the whole process, so the fixture
// registers its hooks before each test and removes them after it. A background push has its
// delivery receipt answered before it completes. Action receipts, deregistrations and links come
// later, so the tests wait for them or run the main loop before looking.
fnd::Value bodyOf(const testsupport::RecordedRequest& request) { return fnd::json::parse(request.body); }

class EventHandlerTest : public datametertest::DataMeterTest {
protected:
    void SetUp() override {
        DataMeterTest::SetUp();
        // Links are opened as "openJTK" while the scheme is declared in lower case; URL schemes do
        // not depend on case.
        dev::Device::update([](dev::DeviceFacts& f) { f.urlSchemes = {"openjtk"}; });
        handler().registerHandlerHooks();
    }
    void TearDown() override {
        // The hooks go before the base class stops the gateway, so no callback is handled once
        // there is nothing to answer it.
        handler().deregisterHandlerHooks();
        DataMeterTest::TearDown();
    }

    static QRLDatameterEventHandler& handler() { return QRLDatameterEventHandler::sharedHandler(); }
    static dev::Application& app() { return dev::Application::sharedApplication(); }

    // Delivers a background push; returns the result its completion handler got, if it was called.
    std::optional<BackgroundFetchResult> backgroundPush(const fnd::Value& push) {
        // Stays empty if the completion handler is not called, so a missing call fails the
        // comparison in the test. The lambda writes to a local, so the call has to come before
        // this function returns.
        std::optional<BackgroundFetchResult> result;
        QRLNotificationManager::applicationDidReceiveRemoteNotificationFetchCompletionHandler(
            app(), push, [&result](BackgroundFetchResult r) { result = r; });
        return result;
    }

    // Returns how often the completion ran: 1 when the hooks are in place, 0 when nobody observes
    // the action.
    int chooseAction(const std::string& identifier, const fnd::Value& push) {
        int calls = 0;
        QRLNotificationManager::applicationHandleActionWithIdentifierForRemoteNotificationCompletionHandler(
            app(), identifier, push, [&calls] { ++calls; });
        return calls;
    }

    // Error-log entries whose type is `type`.
    static std::vector<fnd::Value> loggedErrors(const std::string& type) {
        std::string text;
        std::vector<fnd::Value> found;
        // No file means that nothing has been logged, so the result is an empty list and not a
        // failure.
        if (!fnd::files::readText(ErrorLog::filePath(), text)) return found;
        for (const fnd::Value& entry : fnd::json::parse(text).elements())
            if (entry["Type"].str() == type) found.push_back(entry);
        return found;
    }
};

fnd::Value pushWith(std::vector<std::pair<std::string, fnd::Value>> fields) { return fnd::Value::dictionary(std::move(fields)); }

// The transaction id inside the content belongs to the action's receipt; a background push's
// delivery receipt uses the one at the top level of the push. An absent id is left out of the
// dictionary altogether.
fnd::Value deepLinkPush(const std::string& params, fnd::Value contentTransId, const char* type = "ForegroundPush") {
    fnd::Value content = fnd::Value::dictionary({{"type", type}, {"deeplink", fnd::Value::dictionary({{"params", params}})}});
    if (contentTransId) content.set("transId", contentTransId);
    return pushWith({{"aps", fnd::Value::dictionary({{"content", content}})}});
}

// ---- Background pushes ----

TEST_F(EventHandlerTest, BackgroundPushStoresTheRecordAndReportsTheResult) {
    const std::string stored = "2015/03/01 10:15:00 AM";
    struct Case {
        const char* name;
        fnd::Value data;
        BackgroundFetchResult result;
        std::string usageDateAfter;
    };
    // Only a sample strictly later than the stored one is new data. An equal or older one is a
    // valid record with nothing new, and one that cannot be read is a failure; neither changes the
    // stored date.
    const Case cases[] = {
        {"newer sample", record("2015/03/02 10:15:00 AM"), BackgroundFetchResult::NewData, "2015/03/02 10:15:00 AM"},
        {"same date", record(stored), BackgroundFetchResult::NoData, stored},
        {"older sample", record("2015/02/28 10:15:00 AM"), BackgroundFetchResult::NoData, stored},
        {"invalid record", "//QRLDMNEW;2015/03/02 10:15:00 AM;1.5;", BackgroundFetchResult::Failed, stored},
        {"unreadable time", record("2015-03-02 10:15"), BackgroundFetchResult::Failed, stored},
        {"number", 42, BackgroundFetchResult::Failed, stored},
        {"no record", fnd::Value(), BackgroundFetchResult::Failed, stored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cache.setUsageDate(dateOf(stored));
        // Cleared in each round, so the check below proves that this very push set the flag.
        cache.setParentCanGetPush(false);
        fnd::Value push = pushWith({{"aps", fnd::Value::dictionary()}});
        // An absent value leaves the key out, which is the "no record" case; the number 42 is put
        // in as it is.
        if (c.data) push.set("data", c.data);

        EXPECT_EQ(backgroundPush(push), c.result);
        EXPECT_EQ(cache.usageDate(), dateOf(c.usageDateAfter));
        EXPECT_TRUE(cache.parentCanGetPush());   // any background push shows pushes arrive
        EXPECT_FALSE(app().isNetworkActivityIndicatorVisible());
    }
    // Left from the first round, the only one that stored a record: 1.5 GB is kept as 1.5 ×
    // 1048576 = 1572864, which is in kilobytes.
    EXPECT_EQ(cache.usage(), 1.5 * 1048576);
    EXPECT_TRUE(gateway.deliveryReceipts().empty());   // no "transId", no receipt
}

TEST_F(EventHandlerTest, DeliveryReceiptIsAnsweredBeforeTheCompletionHandlerRuns) {
    cache.setTokenAuthenticationHash("H1");
    gateway.reply("POST", DataMeterGateway::kDeliveryReceipt, Reply::json(R"({"hashToken":"H2"})"));

    // Even a push with an invalid record confirms its delivery.
    std::optional<std::string> hashSeenByCompletion;
    // Both values are taken inside the completion handler, because looking after the call would
    // not show which came first.
    std::size_t receiptsSeenByCompletion = 0;
    QRLNotificationManager::applicationDidReceiveRemoteNotificationFetchCompletionHandler(
        app(), pushWith({{"transId", "TX-1"}, {"data", "not a record"}}), [&](BackgroundFetchResult r) {
            EXPECT_EQ(r, BackgroundFetchResult::Failed);
            hashSeenByCompletion = cache.tokenAuthenticationHash();
            receiptsSeenByCompletion = gateway.deliveryReceipts().size();
        });

    EXPECT_EQ(receiptsSeenByCompletion, 1u);
    // The new hash is in the cache already, so the completion waited for the gateway's reply and
    // not merely for the receipt to be sent.
    EXPECT_EQ(hashSeenByCompletion, "H2");
    auto receipt = gateway.deliveryReceipts().at(0);
    EXPECT_EQ(receipt.header("Content-Type"), "application/json");
    // The receipt carries H1, the hash from before the reply. The carrier token of 82 characters
    // is split into the 10 of the number and the 72 of the token.
    fnd::Value expected = fnd::Value::dictionary({{"transactionID", "TX-1"},
                                                  {"appName", "JTK"},
                                                  {"statusCode", "200"},
                                                  {"statusDesc", "Delivered"},
                                                  {"mdn", kMdn},
                                                  {"ssoToken", kToken},
                                                  {"hashToken", "H1"}});
    EXPECT_EQ(bodyOf(receipt), expected) << receipt.body;
    // Parsing drops the white space, so the indented layout has to be checked on the raw body.
    EXPECT_NE(receipt.body.find("\n  \"transactionID\" : \"TX-1\""), std::string::npos) << "pretty-printed";
}

TEST_F(EventHandlerTest, AReceiptReplyHoldingAHashReplacesTheStoredOneWhateverItsStatus) {
    struct Case {
        const char* name;
        Reply reply;
        std::string loggedType;   // type of the error-log entry written, or ""
        const char* hash;         // the stored hash afterwards
    };
    // What counts is whether the reply holds a hash as text: a 500 with one replaces H1, while a
    // 200 without one does not. Only an unreadable reply and a lost connection write to the error
    // log, each under its own type.
    const Case cases[] = {
        {"refused receipt", Reply::json(R"({"hashToken":"H2"})", 500), "", "H2"},
        {"no hash", Reply::json(R"({"status":"ok"})"), "", "H1"},
        {"hash not a text", Reply::json(R"({"hashToken":7})"), "", "H1"},
        {"unreadable reply", Reply::html("<html>busy</html>"), "json", "H1"},
        {"connection reset", Reply::reset(), "request", "H1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)fnd::files::remove(ErrorLog::filePath());
        cache.setTokenAuthenticationHash("H1");
        gateway.reply("POST", DataMeterGateway::kDeliveryReceipt, c.reply);

        // The result speaks of the record alone; a receipt that fails still leaves a new sample as
        // NewData.
        EXPECT_EQ(backgroundPush(pushWith({{"transId", "TX"}, {"data", record("2016/01/01 01:00:00 PM")}})),
                  BackgroundFetchResult::NewData);
        EXPECT_EQ(cache.tokenAuthenticationHash(), c.hash);
        EXPECT_EQ(loggedErrors("json").size(), c.loggedType == "json" ? 1u : 0u);
        EXPECT_EQ(loggedErrors("request").size(), c.loggedType == "request" ? 1u : 0u);
        // The rounds push the same sample. Without clearing the date, the second round would find
        // it already stored and report NoData.
        cache.setUsageDate(std::nullopt);
    }
}

TEST_F(EventHandlerTest, ReceiptThatCannotBeWrittenIsNotSent) {
    // A date value has no JSON form, so a receipt with one as its transaction id cannot be
    // written. The record in the same push is still stored.
    EXPECT_EQ(backgroundPush(pushWith({{"transId", fnd::Value::date(0)}, {"data", record("2016/01/01 01:00:00 PM")}})),
              BackgroundFetchResult::NewData);
    EXPECT_EQ(gateway.requestCount(), 0u);
    auto logged = loggedErrors("json");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0]["Message"].str().find("Failed to convert data to JSONDictionary with error:NSCocoaErrorDomain"),
              std::string::npos);
}

TEST_F(EventHandlerTest, ReceiptWaitEndsAfterTenSecondsAndCancelsTheRequest) {
    gateway.reply("POST", DataMeterGateway::kDeliveryReceipt, Reply::neverAnswers());
    // The wait passes in real time while the application's clock is moved by hand, so it is
    // measured on the steady clock. This test therefore takes about ten seconds to run.
    const auto start = std::chrono::steady_clock::now();
    // Failed because the push holds no record; the receipt that timed out has no part in the
    // result.
    EXPECT_EQ(backgroundPush(pushWith({{"transId", "TX"}})), BackgroundFetchResult::Failed);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Half a second of slack below and five above allow for timer precision and a busy machine.
    EXPECT_GE(waited, QRLDatameterEventHandler::kReceiptWaitSeconds - 0.5);
    EXPECT_LT(waited, QRLDatameterEventHandler::kReceiptWaitSeconds + 5);
    // The cancelled request ends in the error log, from the receipt's own queue.
    ASSERT_TRUE(runUntil([] { return !loggedErrors("request").empty(); }));
    // -999 is the URL loading system's code for a cancelled request, so the wait's end stopped the
    // request and did not just leave it running.
    EXPECT_EQ(loggedErrors("request")[0]["Code"].str(), "-999");
}

// ---- The unused widget ----

TEST_F(EventHandlerTest, UnusedWidgetIsDeregisteredAndThePushIsNotRead) {
    // Starts the widget's unused time at the present moment of the manual clock.
    cache.setLastTimeWidgetWasChecked(fnd::Clock::now());
    cache.setDmRegisteredAck("Y");

    // Exactly the removal time (30 days unless set) later the widget still counts as in use.
    advance(2592000);
    // The comparison is strict: at 2592000 seconds the widget is in use, and one second more makes
    // it unused.
    EXPECT_FALSE(handler().checkUnActiveWidget());
    EXPECT_EQ(backgroundPush(pushWith({{"data", record("2016/01/01 01:00:00 PM")}})), BackgroundFetchResult::NewData);

    advance(1);
    EXPECT_TRUE(handler().checkUnActiveWidget());
    // The record is newer than the stored one, yet the result is NoData, because an unused
    // widget's push stops at the deregistration.
    EXPECT_EQ(backgroundPush(pushWith({{"data", record("2016/01/02 01:00:00 PM")}})), BackgroundFetchResult::NoData);
    EXPECT_EQ(cache.usageDate(), dateOf("2016/01/01 01:00:00 PM"));   // the record was not read

    // The acknowledgement is cleared when the gateway's answer arrives, after the push has
    // completed, so it has to be waited for.
    ASSERT_TRUE(runUntil([&] { return !cache.dmRegisteredAck(); }));
    auto sent = gateway.deregistrations();
    // One request in total: the earlier push, at exactly the limit, sent none.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
    EXPECT_EQ(bodyOf(sent[0]), fnd::Value::dictionary({{"mdn", kMdn}, {"ssoToken", kToken}}));
}

TEST_F(EventHandlerTest, DeregistrationCountsOnlyWhenTheGatewayAcceptsIt) {
    // With a limit of 60 seconds and a last check 61 seconds ago, the widget is unused from the
    // start and the clock need not be moved.
    cache.setWidgetRemovalTimeSeconds(60);
    cache.setLastTimeWidgetWasChecked(fnd::Clock::now() - 61);
    cache.setDmRegisteredAck("Y");
    gateway.reply("POST", DataMeterGateway::kDeregistration, Reply::withStatus(500));

    EXPECT_EQ(backgroundPush(pushWith({})), BackgroundFetchResult::NoData);
    ASSERT_TRUE(gateway.waitForRequests(1));
    // No request in flight means the gateway has answered, not that the handler has dealt with the
    // answer; the barrier request below covers that gap.
    ASSERT_TRUE(runUntil([&] { return gateway.inFlight() == 0; }));
    // A later request on the same session completes after the refused one has been handled.
    std::atomic<bool> barrier{false};
    handler().session()->dataTaskWithURL(gateway.url("barrier"), [&](fnd::Bytes, net::HTTPURLResponseRef, fnd::ErrorRef) {
        // Atomic, because the session may run its completion on another thread than the one
        // polling in runUntil.
        barrier = true;
    })->resume();
    ASSERT_TRUE(runUntil([&] { return barrier.load(); }));
    EXPECT_EQ(cache.dmRegisteredAck(), "Y");

    // The refusal left the acknowledgement in place, so the next push tries again and this time
    // clears it.
    gateway.reply("POST", DataMeterGateway::kDeregistration, Reply::json("{}"));
    EXPECT_EQ(backgroundPush(pushWith({})), BackgroundFetchResult::NoData);
    ASSERT_TRUE(runUntil([&] { return !cache.dmRegisteredAck(); }));
    EXPECT_EQ(gateway.deregistrations().size(), 2u);
}

TEST_F(EventHandlerTest, NoDeregistrationWithoutTheSubscriberNumber) {
    // The token without a number in front, 72 characters and not 82, leaves the subscriber
    // unknown.
    setCarrierToken(std::string(kToken));
    // 3000000 seconds are beyond the default limit of 2592000, so only the missing number can
    // prevent the request.
    cache.setLastTimeWidgetWasChecked(fnd::Clock::now() - 3000000);
    cache.setDmRegisteredAck("Y");
    EXPECT_FALSE(handler().buildDeRegistrationURL());
    // The push is still treated as one for an unused widget and is not read, although no
    // deregistration can be built.
    EXPECT_EQ(backgroundPush(pushWith({})), BackgroundFetchResult::NoData);
    EXPECT_EQ(gateway.requestCount(), 0u);
    EXPECT_EQ(cache.dmRegisteredAck(), "Y");
}

// ---- Chosen actions and deep links ----

TEST_F(EventHandlerTest, ChosenActionSendsItsReceiptAndOpensTheDeepLink) {
    struct Case {
        const char* identifier;
        const char* params;
        const char* statusDesc;
        std::optional<std::string> opened;
    };
    // The receipt has the identifier as it is, the link has it percent-encoded: "A&pageType=x"
    // becomes A%26pageType%3Dx, so it cannot add a second pageType to the query.
    const Case cases[] = {
        {"PAY_NOW", "pageType=bill&src=push", "ACTION_PAY_NOW", "openJTK://?pageType=bill&src=push&qpa_action=PAY_NOW"},
        // The action is one query value whatever it holds.
        {"A&pageType=x", "pageType=bill", "ACTION_A&pageType=x", "openJTK://?pageType=bill&qpa_action=A%26pageType%3Dx"},
        // Params that do not make a URL open nothing.
        {"OK", "page type=bill", "ACTION_OK", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        // Makes this round's receipt the first recorded one, which at(0) relies on below.
        gateway.clearRequests();
        // The list of opened links grows over the rounds, so each round compares with its own
        // starting length.
        const std::size_t openedBefore = app().openedURLs().size();
        // The badge and the scheduled notification are there to show the difference: choosing an
        // action clears the local notifications and leaves the badge at 3.
        app().setApplicationIconBadgeNumber(3);
        auto later = std::make_shared<dev::LocalNotification>();
        later->fireDate = fnd::Clock::now() + 3600;
        app().scheduleLocalNotification(later);

        EXPECT_EQ(chooseAction(c.identifier, deepLinkPush(c.params, "TX-9")), 1);
        // The link opens on a later turn of the main loop.
        EXPECT_EQ(app().openedURLs().size(), openedBefore);
        fnd::RunLoop::main().runPending();
        auto opened = app().openedURLs();
        if (c.opened) {
            ASSERT_EQ(opened.size(), openedBefore + 1);
            EXPECT_EQ(opened.back(), *c.opened);
        } else {
            EXPECT_EQ(opened.size(), openedBefore);
        }
        EXPECT_TRUE(app().scheduledLocalNotifications().empty());
        EXPECT_EQ(app().applicationIconBadgeNumber(), 3);

        // The action completes without waiting for its receipt, so the request may still be on its
        // way here.
        ASSERT_TRUE(gateway.waitForRequests(1));
        auto receipt = bodyOf(gateway.deliveryReceipts().at(0));
        EXPECT_EQ(receipt["transactionID"].str(), "TX-9");
        EXPECT_EQ(receipt["statusDesc"].str(), c.statusDesc);
    }
}

TEST_F(EventHandlerTest, BackgroundPushWithADeepLinkIsATapOnlyWhileInactive) {
    const fnd::Value tapped = deepLinkPush("pageType=usage", "TX-A");
    // Two ids keep the receipts apart: TX-D at the top level for the delivery, TX-A in the content
    // for the action.
    tapped.set("transId", "TX-D");

    // Not yet active: the push is the user's tap on it.
    EXPECT_EQ(backgroundPush(tapped), BackgroundFetchResult::Failed);
    // One push makes two receipts, the delivery's and the tap's.
    ASSERT_TRUE(gateway.waitForRequests(2));
    fnd::RunLoop::main().runPending();
    ASSERT_EQ(app().openedURLs(), std::vector<std::string>{"openJTK://?pageType=usage&qpa_action=TAP"});

    // Active: shown but not acted on.
    QRLNotificationManager::applicationDidBecomeActive(app());
    // Failed both times, since the push holds a link but no record; the tap does not alter the
    // result.
    EXPECT_EQ(backgroundPush(tapped), BackgroundFetchResult::Failed);
    // The requests are not cleared in between, so the total is two from each push.
    ASSERT_TRUE(gateway.waitForRequests(4));
    fnd::RunLoop::main().runPending();
    EXPECT_EQ(app().openedURLs().size(), 1u);

    std::vector<std::pair<std::string, std::string>> receipts;
    for (const auto& r : gateway.deliveryReceipts())
        receipts.emplace_back(bodyOf(r)["transactionID"].str(), bodyOf(r)["statusDesc"].str());
    // The delivery and action receipts may arrive in either order, so both lists are compared
    // sorted.
    std::sort(receipts.begin(), receipts.end());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"TX-A", "ACTION_OFFER_DROPPED_AO"}, {"TX-A", "ACTION_TAP"}, {"TX-D", "Delivered"}, {"TX-D", "Delivered"}};
    EXPECT_EQ(receipts, expected);
}

TEST_F(EventHandlerTest, ChosenActionWithoutContentDoesNothingButComplete) {
    EXPECT_EQ(chooseAction("OK", pushWith({{"aps", fnd::Value::dictionary({{"alert", "hi"}})}})), 1);
    // Without a transaction id there is no receipt, but the link still opens.
    EXPECT_EQ(chooseAction("OK", deepLinkPush("pageType=bill", fnd::Value())), 1);
    // The link is opened by the main loop and not during the call, so the loop has to run before
    // the list is read.
    fnd::RunLoop::main().runPending();
    EXPECT_EQ(app().openedURLs(), std::vector<std::string>{"openJTK://?pageType=bill&qpa_action=OK"});
    // Covers both calls: neither push has a transaction id, so neither sends a receipt.
    EXPECT_EQ(gateway.requestCount(), 0u);
}

// ---- Hooks and the push-capability flag ----

TEST_F(EventHandlerTest, HooksObserveOnceUntilDeregistered) {
    handler().registerHandlerHooks();   // a second call adds nothing
    EXPECT_TRUE(handler().registeredHooks());
    // Registered twice, once by SetUp and once here; a doubled observer would complete the action
    // twice.
    EXPECT_EQ(chooseAction("OK", pushWith({})), 1);

    handler().deregisterHandlerHooks();
    EXPECT_FALSE(handler().registeredHooks());
    // With the hooks gone no one handles the action, so its completion is not called at all.
    EXPECT_EQ(chooseAction("OK", pushWith({})), 0);

    handler().registerHandlerHooks();
    EXPECT_EQ(chooseAction("OK", pushWith({})), 1);
}

TEST_F(EventHandlerTest, PushCapabilityFollowsTokensLaunchAndTermination) {
    // The flag is first set to the opposite of what is expected, so a callback that does nothing
    // fails the check.
    auto flagAfter = [&](const std::function<void()>& event, bool before) {
        cache.setParentCanGetPush(before);
        event();
        return cache.parentCanGetPush();
    };
    EXPECT_TRUE(flagAfter([&] { QRLNotificationManager::applicationDidRegisterForRemoteNotificationsWithDeviceToken(
                                    app(), fnd::Value::data(fnd::Bytes{1, 2})); }, false));
    EXPECT_FALSE(flagAfter([&] { QRLNotificationManager::applicationDidFailToRegisterForRemoteNotificationsWithError(
                                     app(), fnd::makeError("NSCocoaErrorDomain", 3010, "no")); }, true));
    EXPECT_FALSE(flagAfter([&] { QRLNotificationManager::applicationWillTerminate(app()); }, true));

    // At launch: whether any notification type is allowed.
    EXPECT_FALSE(flagAfter([&] { QRLNotificationManager::applicationDidFinishLaunchingWithOptions(app(), {}); }, true));
    app().registerUserNotificationSettings(dev::UserNotificationSettings::settingsForTypes(7, {}));
    // Of the types asked for only alerts are granted, and that one is enough for the launch to set
    // the flag.
    ASSERT_TRUE(app().answerUserNotificationSettings(dev::kUserNotificationTypeAlert));
    EXPECT_TRUE(flagAfter([&] { QRLNotificationManager::applicationDidFinishLaunchingWithOptions(app(), {}); }, false));
}

// Uses no fixture, so nothing registers the hooks here.
TEST(EventHandlerSingleton, ConcurrentFirstCallsGetOneHandler) {
    std::atomic<QRLDatameterEventHandler*> seen[8] = {};
    std::vector<std::thread> threads;
    // Each thread writes to its own array element, so the threads share nothing but the call under
    // test.
    for (auto& slot : seen) threads.emplace_back([&slot] { slot = &QRLDatameterEventHandler::sharedHandler(); });
    // The results are read only after every thread has ended.
    for (auto& t : threads) t.join();
    for (auto& slot : seen) EXPECT_EQ(slot.load(), &QRLDatameterEventHandler::sharedHandler());
    // Getting the handler does not register its hooks; that takes a separate registerHandlerHooks
    // call.
    EXPECT_FALSE(QRLDatameterEventHandler::sharedHandler().registeredHooks());
}

}  // namespace
