// The usage widget's side of the cache: freshness, the gateway poll with its errors and
// supersession, and the change watcher, against the loopback gateway on the manual clock.
#include "tests/datameter/DataMeterTest.h"

#include "datameter/QRLDataMeterUsageCache.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using datametertest::dateOf;
using datametertest::kMdn;
using datametertest::kToken;
using datametertest::record;
using testsupport::DataMeterGateway;
using testsupport::Reply;

// Collects what a completion delivers. Counting the calls shows a completion that runs twice,
// which a plain flag would hide. The callbacks hold a reference to it, so it must outlive the poll
// it was handed to.
struct Answer {
    int calls = 0;
    fnd::ErrorRef error;
    bool changed = false;
};

// Ties the accessor under test to the loopback gateway: a test sets the reply, starts a poll or
// refresh with a callback that fills an Answer, and runs the loop until the callback has been
// called. Two kinds of state matter between steps: the stored sample and update time, and the
// process-wide memory of the last sample seen, which decides whether a refresh reports a change.
class UsagePollTest : public datametertest::DataMeterTest {
protected:
    std::function<void(fnd::ErrorRef)> into(Answer& answer) {
        return [&answer](fnd::ErrorRef error) {
            ++answer.calls;
            answer.error = error;
        };
    }
    std::function<void(bool, fnd::ErrorRef)> refreshInto(Answer& answer) {
        return [&answer](bool changed, fnd::ErrorRef error) {
            ++answer.calls;
            answer.changed = changed;
            answer.error = error;
        };
    }
};

// ---- Freshness ----

TEST_F(UsagePollTest, FreshnessFollowsThePollTimes) {
    // With pushes arriving the limit is the long poll time of 1800 seconds, otherwise the short
    // one. The age must be strictly below it: 1200 is fresh and 1800 is not. The short time loses
    // its fraction, so 300.9 becomes 300, which an age of 300 fails and 299.5 passes.
    struct Case {
        const char* name;
        bool pushesArrive;
        double secondsSinceUpdate;
        std::optional<double> shortPollTime;
        bool fresh;
        bool pushesArriveAfter;
    };
    const Case cases[] = {
        {"pushes, 20 minutes", true, 20 * 60, std::nullopt, true, true},
        {"pushes, 31 minutes", true, 31 * 60, std::nullopt, false, false},
        {"pushes, exactly 30 minutes", true, 30 * 60, std::nullopt, false, false},
        {"no pushes, 4 minutes", false, 4 * 60, std::nullopt, true, false},
        {"no pushes, 6 minutes", false, 6 * 60, std::nullopt, false, false},
        {"short time cut to whole seconds", false, 300, 300.9, false, false},
        {"just inside the cut time", false, 299.5, 300.9, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cache.setUsageDate(dateOf("2015/03/01 10:15:00 AM"));
        // Written for every row, since the store would otherwise keep the short time and the push
        // flag of the row before.
        cache.setShortPollTimeSeconds(c.shortPollTime.value_or(300));
        cache.setParentCanGetPush(c.pushesArrive);
        cache.setLastSuccessfulUpdate(fnd::Clock::now() - c.secondsSinceUpdate);
        EXPECT_EQ(cache.localDataUsageCacheIsValid(), c.fresh);
        // Asking for validity can change the store: once the long limit is reached, the check
        // itself lowers the push flag, and the short time applies from then on. The flag therefore
        // has to be read after the call above.
        EXPECT_EQ(cache.parentCanGetPush(), c.pushesArriveAfter);
    }

    // Without a sample, or without an update, nothing is fresh.
    cache.setParentCanGetPush(true);
    cache.setLastSuccessfulUpdate(fnd::Clock::now());
    // The update time is current and pushes are said to arrive, so the missing sample alone must
    // make the cache stale. The next pair reverses this, with a sample but no update time.
    cache.setUsageDate(std::nullopt);
    EXPECT_FALSE(cache.localDataUsageCacheIsValid());
    cache.setUsageDate(dateOf("2015/03/01 10:15:00 AM"));
    cache.setLastSuccessfulUpdate(std::nullopt);
    EXPECT_FALSE(cache.localDataUsageCacheIsValid());
}

TEST_F(UsagePollTest, RefreshPollsOnlyWhenTheSampleIsNotFresh) {
    cache.setUsageDate(dateOf("2015/03/01 10:15:00 AM"));
    cache.setLastSuccessfulUpdate(fnd::Clock::now());

    // Fresh: answered at once, the first time with a change (new to this process).
    Answer first, second;
    cache.refreshUsageDetailsOnCompletion(refreshInto(first));
    // The first refresh marked the sample as seen, so the same sample is no longer a change, even
    // for another callback.
    cache.refreshUsageDetailsOnCompletion(refreshInto(second));
    EXPECT_EQ(first.calls, 1);
    EXPECT_TRUE(first.changed);
    EXPECT_FALSE(second.changed);
    EXPECT_EQ(gateway.requestCount(), 0u);

    // Five minutes on, the gateway is asked and its newer sample reported as a change.
    advance(300);
    gateway.reply("POST", DataMeterGateway::kDataUsage,
                  Reply::json(R"({"errorCode":"0","data":")" + record("2015/03/01 10:20:00 AM") + R"("})"));
    Answer polled;
    cache.refreshUsageDetailsOnCompletion(refreshInto(polled));
    // A poll answers later from the run loop, never from within the call, unlike the fresh case
    // above.
    EXPECT_EQ(polled.calls, 0);
    ASSERT_TRUE(runUntil([&] { return polled.calls == 1; }));
    EXPECT_FALSE(polled.error);
    EXPECT_TRUE(polled.changed);
    EXPECT_EQ(cache.lastSuccessfulUpdate(), fnd::Clock::now());
    EXPECT_TRUE(cache.localDataUsageCacheIsValid());
}

// ---- Poll replies ----

TEST_F(UsagePollTest, PollRepliesAndTheirErrors) {
    const std::string stored = "2015/03/01 10:15:00 AM";
    struct Case {
        const char* name;
        Reply reply;
        std::string domain;   // "" for no error
        long code;
        std::string description;
        std::string usageDateAfter;
        bool updateMoved;     // "LAST_SUCCESSFUL_UPDATE" moved to now
    };
    const std::string newer = "2015/03/02 10:15:00 AM";
    const Case cases[] = {
        {"newer sample", Reply::json(R"({"errorCode":"0","data":")" + record(newer) + R"("})"), "", 0, "", newer, true},
        {"stale sample", Reply::json(R"({"errorCode":"0","data":")" + record(stored) + R"("})"), "", 0, "", stored, true},
        {"no sample", Reply::json(R"({"errorCode":"0"})"), "", 0, "", stored, false},
        {"server error code", Reply::json(R"({"errorCode":"17","data":")" + record(newer) + R"("})"),
         "QRLDataMeterUsageCache", 17, "cache hit returned an error: 17", stored, false},
        {"error code as a number", Reply::json(R"({"errorCode":0,"data":")" + record(newer) + R"("})"), "", 0, "", stored, false},
        {"HTTP 500", Reply::json(R"({"errorCode":"0","data":")" + record(newer) + R"("})", 500),
         "QRLDataMeterUsageCache", 500, "server returned non-200 status code : 500", stored, false},
        {"invalid record", Reply::json(R"({"errorCode":"0","data":"//QRLDMNEW;x;"})"), "BAD_FORMAT", 102, "", stored, false},
        {"not JSON", Reply::html("<html>maintenance</html>"), "NSCocoaErrorDomain", 3840, "", stored, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back the older date, because the first row stores a newer one that would make later
        // samples look stale.
        cache.setUsageDate(dateOf(stored));
        // Starting without an update time lets the last check see whether it moved just by asking
        // if there is one.
        cache.setLastSuccessfulUpdate(std::nullopt);
        gateway.reply("POST", DataMeterGateway::kDataUsage, c.reply);

        Answer answer;
        cache.sendDataUsageRequestOnCompletion(into(answer));
        ASSERT_TRUE(runUntil([&] { return answer.calls == 1; }));
        if (c.domain.empty()) {
            // The message is built only if the expectation fails, and in that case the error
            // exists, so reading its description does not touch an empty reference.
            EXPECT_FALSE(answer.error) << answer.error->description();
        } else {
            ASSERT_TRUE(answer.error);
            EXPECT_EQ(answer.error->domain, c.domain);
            EXPECT_EQ(answer.error->code, c.code);
            // An empty description in a row means that the text is not compared, not that it must
            // be empty.
            if (!c.description.empty()) EXPECT_EQ(answer.error->localizedDescription, c.description);
        }
        EXPECT_EQ(cache.usageDate(), dateOf(c.usageDateAfter));
        EXPECT_EQ(cache.lastSuccessfulUpdate().has_value(), c.updateMoved);
    }
}

// The hash and home from a good reply are stored and sent with the next poll, even when the reply
// brought no sample.
TEST_F(UsagePollTest, PollCarriesTheTokensAndKeepsWhatTheReplyHandsBack) {
    gateway.reply("POST", DataMeterGateway::kDataUsage, Reply::json(R"({"errorCode":"0","home":"HOME-1","hashToken":"H1"})"));
    Answer first;
    cache.sendDataUsageRequestOnCompletion(into(first));
    ASSERT_TRUE(runUntil([&] { return first.calls == 1; }));
    EXPECT_EQ(cache.datameterHome(), "HOME-1");
    EXPECT_EQ(cache.tokenAuthenticationHash(), "H1");

    // A refused reply changes neither.
    gateway.reply("POST", DataMeterGateway::kDataUsage, Reply::json(R"({"errorCode":"5","home":"HOME-2","hashToken":"H2"})"));
    Answer second;
    cache.sendDataUsageRequestOnCompletion(into(second));
    ASSERT_TRUE(runUntil([&] { return second.calls == 1; }));
    EXPECT_EQ(cache.datameterHome(), "HOME-1");

    auto polls = gateway.dataUsagePolls();
    ASSERT_EQ(polls.size(), 2u);
    EXPECT_EQ(polls[0].header("Content-Type"), "application/json");
    // The whole body is compared, so this also shows that the hash and home are left out while
    // there are none to send.
    EXPECT_EQ(fnd::json::parse(polls[0].body), fnd::Value::dictionary({{"mdn", kMdn}, {"ssoToken", kToken}}));
    // This poll was sent before its own reply arrived, so it carries the values from the first
    // one.
    EXPECT_EQ(fnd::json::parse(polls[1].body),
              fnd::Value::dictionary({{"mdn", kMdn}, {"ssoToken", kToken}, {"hashToken", "H1"}, {"home", "HOME-1"}}));
}

// Both the token and the number are needed to poll. The second round sets a token without a
// number, and is refused in the same way as no token at all.
TEST_F(UsagePollTest, NoCarrierTokenAnswersAtOnceWithoutARequest) {
    for (std::optional<std::string> token : {std::optional<std::string>(), std::optional<std::string>(kToken)}) {
        SCOPED_TRACE(token ? "token without number" : "no token");
        setCarrierToken(token);
        Answer answer;
        cache.sendDataUsageRequestOnCompletion(into(answer));
        // No loop is run before this check, so the callback must have been called inside the
        // request.
        ASSERT_EQ(answer.calls, 1);
        EXPECT_EQ(answer.error->domain, "QRLDataMeterUsageCache");
        EXPECT_EQ(answer.error->code, 102);
    }
    EXPECT_EQ(gateway.requestCount(), 0u);
}

TEST_F(UsagePollTest, NewerRefreshSupersedesThePollInFlight) {
    // Replies are handed out in order: the first poll gets the one that never comes, the second
    // gets the sample.
    gateway.enqueue("POST", DataMeterGateway::kDataUsage, Reply::neverAnswers());
    gateway.enqueue("POST", DataMeterGateway::kDataUsage,
                    Reply::json(R"({"errorCode":"0","data":")" + record("2015/03/01 10:20:00 AM") + R"("})"));

    Answer first, second;
    cache.refreshUsageDetailsOnCompletion(refreshInto(first));
    // The first poll must have reached the gateway before the next refresh starts, so that it is
    // the one that takes the held reply.
    ASSERT_TRUE(gateway.waitForHeld(1));
    cache.refreshUsageDetailsOnCompletion(refreshInto(second));
    // The second refresh answers the first callback itself, before it returns, with code 660. A
    // caller whose poll is overtaken is thus told and not left waiting.
    ASSERT_EQ(first.calls, 1);
    EXPECT_EQ(first.error->domain, "QRLDataMeterUsageCache");
    EXPECT_EQ(first.error->code, 660);
    EXPECT_EQ(first.error->localizedDescription, "unable to complete server poll request within the time given");

    ASSERT_TRUE(runUntil([&] { return second.calls == 1; }));
    EXPECT_FALSE(second.error);
    EXPECT_TRUE(second.changed);
    // The cancelled first poll completed before the second (its completion was queued when it
    // was cancelled) and was ignored.
    fnd::RunLoop::main().runPending();
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(gateway.dataUsagePolls().size(), 2u);
}

TEST_F(UsagePollTest, CancelAnswersThePollInFlight) {
    gateway.reply("POST", DataMeterGateway::kDataUsage, Reply::neverAnswers());
    Answer answer;
    cache.sendDataUsageRequestOnCompletion(into(answer));
    ASSERT_TRUE(gateway.waitForHeld(1));
    cache.cancelPendingUpdates();
    ASSERT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.error->code, 660);
    // The callback was given up when it was answered, so cancelling again must not call it a
    // second time.
    cache.cancelPendingUpdates();   // nothing left to answer
    EXPECT_EQ(answer.calls, 1);
}

// ---- The change watcher ----

TEST_F(UsagePollTest, WatcherReportsEachNewSampleOnce) {
    // Held by a shared pointer so that it can be compared with the object of the notification it
    // posts. The samples are stored through the fixture's accessor, as another part of the
    // application would.
    auto watched = std::make_shared<QRLDataMeterUsageCache>();
    watched->startWatchingForUpdates();
    auto seen = [&] { return postedNotifications(QRLDataMeterUsageCache::kSawUsageUpdatedInBackground).size(); };

    advance(0.5);
    EXPECT_EQ(seen(), 0u);   // no sample yet

    // The application stores a sample from a background push.
    ASSERT_TRUE(cache.updateUsageDataWithDate(dateOf("2015/03/01 10:15:00 AM"), 100));
    // The watcher looks every half second. The sample was stored at 0.5, so at 0.9 it is still
    // unnoticed, and the look at 1.0 finds it.
    advance(0.4);
    EXPECT_EQ(seen(), 0u);
    advance(0.1);
    ASSERT_EQ(seen(), 1u);
    EXPECT_TRUE(postedNotifications(QRLDataMeterUsageCache::kSawUsageUpdatedInBackground)[0].object.sameAs(fnd::Value(watched)));
    // Four more looks pass over the same sample, and none of them may post again.
    advance(2);
    EXPECT_EQ(seen(), 1u);
    // Seen by the watcher, so a refresh no longer reports it.
    EXPECT_FALSE(cache.hasStoredUsageChangedSinceLastTime());

    ASSERT_TRUE(cache.updateUsageDataWithDate(dateOf("2015/03/01 10:20:00 AM"), 200));
    advance(0.5);
    EXPECT_EQ(seen(), 2u);

    watched->stopWatchingForUpdates();
    ASSERT_TRUE(cache.updateUsageDataWithDate(dateOf("2015/03/01 10:25:00 AM"), 300));
    advance(5);
    EXPECT_EQ(seen(), 2u);

    // An accessor that goes away stops its watcher.
    {
        // The 10:25 sample is still unseen here, so a watcher that outlived its accessor would
        // find it and post a third notification.
        QRLDataMeterUsageCache shortLived;
        shortLived.startWatchingForUpdates();
    }
    advance(5);
    EXPECT_EQ(seen(), 2u);
    // The question also shows that no watcher took note of the sample in the meantime: it still
    // counts as a change.
    EXPECT_TRUE(cache.hasStoredUsageChangedSinceLastTime());
}

}  // namespace
