// The store's local notifications at store entry: at most one batch per calendar day, shown at once,
// scheduled, or replaced by the in-store root itself when the customer is already looking.
#include "tests/instore/PresenceTest.h"

#include "app/MyOrvaneHybridClientAppDelegate.h"

#include "platform/device/LocalNotification.h"
#include "platform/device/SystemNotify.h"
#include "platform/foundation/Date.h"

#include <optional>

namespace {

using instoretest::entryReply;
using instoretest::PresenceTest;
using instoretest::storeBeacon;

// The manual clock starts at 14:40:00 GMT on 11 December 2026.
constexpr double kDay = 86400;
// From 14:40 to 24:00 is 9 h 20 min, or 33,600 s.
constexpr double kToNextMidnight = 9 * 3600 + 20 * 60;

// The third value leaves the application state alone and only locks the screen before the entry,
// so it tests the lock separately from being in the background.
enum class Phone { Foreground, Background, ForegroundAfterLock };

struct DayCase {
    const char* name;
    double advanceFirst;                   // moves the clock before the entry
    // Without a value the key is not written at all, which stands for a phone that has never had a
    // batch.
    std::optional<double> sentSecondsAgo;  // "notificationSent", relative to the entry
    const char* shownotification;
    Phone phone;
    const char* notifications;             // the reply's "notifications"
    // Counts the new batch only; the older notification that the test schedules itself is added in
    // the check.
    std::size_t presented, scheduled;      // local notifications posted
    bool rootGreets;                       // the overlay status 1 was posted
    bool batchUsed;                        // "notificationSent" is now
};

void PrintTo(const DayCase& c, std::ostream* os) { *os << c.name; }

// The delay is a number here and a string in the next list, so both forms a reply may use are
// covered.
constexpr const char* kNow = R"([{"type": ["promo", "zone"], "text": "Welcome in", "delay": 0}])";
constexpr const char* kLater = R"([{"type": ["promo"], "text": "Ask us", "delay": "30"}])";

// "Just after midnight" enters at 00:01 with a batch sent 120 s before, at 23:59: minutes apart,
// yet another calendar day. "Same day a year later" has the same day and month, 11 December, so a
// comparison that left out the year would wrongly refuse it. In the cases marked "second entry",
// 3600 s back is 13:40 of the same day.
const DayCase kDays[] = {
    {"first batch in the foreground greets with the root", 0, std::nullopt, "true", Phone::Foreground, kNow, 0, 0, true, true},
    {"first batch in the background", 0, std::nullopt, "true", Phone::Background, kNow, 1, 0, false, true},
    {"after a screen lock every notification is posted", 0, std::nullopt, "true", Phone::ForegroundAfterLock, kNow, 1, 0,
     false, true},
    {"a delayed one is scheduled", 0, std::nullopt, "true", Phone::Foreground, kLater, 0, 1, false, true},
    {"second entry the same day", 0, 3600, "true", Phone::Background, kNow, 0, 0, false, false},
    {"second entry the same day in the foreground", 0, 3600, "true", Phone::Foreground, kNow, 0, 0, true, false},
    {"just after midnight", kToNextMidnight + 60, 120, "true", Phone::Background, kNow, 1, 0, false, true},
    {"same day a year later", 0, 365 * kDay, "true", Phone::Background, kNow, 1, 0, false, true},
    {"carrier disallows", 0, std::nullopt, "false", Phone::Foreground, kNow, 0, 0, true, false},
    {"empty list counts as none", 0, std::nullopt, "true", Phone::Foreground, "[]", 0, 0, true, false},
};

class OncePerDay : public PresenceTest, public ::testing::WithParamInterface<DayCase> {};

TEST_P(OncePerDay, StoreNotifications) {
    const DayCase& c = GetParam();
    dev::Application& application = dev::Application::sharedApplication();
    advance(c.advanceFirst);
    // Taken after the clock has been moved. The exact comparisons with it below hold only while
    // nothing moves the clock again, so no advance may be added after this line.
    const double now = fnd::Clock::now();
    if (c.sentSecondsAgo) defaults().setObject("notificationSent", fnd::Value::date(now - *c.sentSecondsAgo));
    // A notification of an earlier batch is withdrawn by a new batch only.
    auto stale = std::make_shared<dev::LocalNotification>();
    // An hour ahead is late enough that it cannot fire during the test; it leaves the schedule
    // only by being withdrawn.
    stale->fireDate = now + 3600;
    application.scheduleLocalNotification(stale);

    if (c.phone == Phone::Background) application.setApplicationState(dev::ApplicationState::Background);
    if (c.phone == Phone::ForegroundAfterLock) dev::SystemNotify::lockScreen();
    // The reply is prepared before the beacons appear, since the entry request follows from them.
    // The notifications fragment ends in a comma because it is placed among the other members of
    // the reply's JSON.
    backend.reply("onEntry",
                  entryReply("1712", std::string(R"({"launchapp": "false", "shownotification": ")") + c.shownotification + "\"}",
                             std::string(R"("notifications": )") + c.notifications + ","));
    enter({storeBeacon(1712, 5, 1, -60)});
    awaitEntry();
    settle();

    EXPECT_EQ(application.firedLocalNotifications().size(), c.presented);
    auto scheduled = application.scheduledLocalNotifications();
    // The older notification counts as one unless a batch replaced it. A second entry on the same
    // day gives 0 + 1 = 1, and the delayed case gives 1 + 0 = 1, its own.
    EXPECT_EQ(scheduled.size(), c.scheduled + (c.batchUsed ? 0 : 1));
    EXPECT_EQ(postedNotifications(kOverlayStatusNotification).empty(), !c.rootGreets);
    fnd::Value sent = defaults().dateForKey("notificationSent");
    // A refused batch must leave the key as it was: absent, or holding the earlier date.
    if (c.batchUsed) EXPECT_EQ(sent.dateValue(), now);
    else EXPECT_TRUE(!sent || sent.dateValue() < now);

    if (c.presented > 0) {
        auto shown = application.firedLocalNotifications().front();
        EXPECT_EQ(shown->alertBody, "Welcome in");
        EXPECT_EQ(shown->soundName, dev::kLocalNotificationDefaultSoundName);
        // The second type is read to show that the whole list travels with the notification, not
        // just its first entry.
        EXPECT_EQ(shown->userInfo["type"][1], fnd::Value("zone"));
        EXPECT_FALSE(shown->fireDate);
    }
    if (c.scheduled > 0) {
        EXPECT_EQ(scheduled.front()->alertBody, "Ask us");
        // The delay arrives as the string "30" and has to be added as seconds to the time of
        // entry.
        EXPECT_EQ(scheduled.front()->fireDate, now + 30);
    }
}

INSTANTIATE_TEST_SUITE_P(Days, OncePerDay, ::testing::ValuesIn(kDays), instoretest::caseName<DayCase>);

// Of the two types in the first notification, "promo" and "zone", only the first is stored. It is
// stored even though this reply has no "shownotification" member.
TEST_F(PresenceTest, FirstNotificationsTypeIsKeptForTheVisitReport) {
    backend.reply("onEntry", entryReply("1712", R"({"launchapp": "false"})", std::string(R"("notifications": )") + kNow + ","));
    enter({storeBeacon(1712, 5, 1, -60)});
    awaitEntry();
    EXPECT_EQ(defaults().stringForKey("inStoreNotificationType"), fnd::Value("promo"));
}

// Here "shownotification" is a JSON boolean and not the string used by the daily cases, and it
// must allow the batch just the same. The 30 s delay keeps the notification pending until the
// exit.
TEST_F(PresenceTest, ExitWithdrawsTheVisitsNotifications) {
    backend.reply("onEntry", entryReply("1712", R"({"launchapp": "false", "shownotification": true})",
                                        std::string(R"("notifications": )") + kLater + ","));
    enter({storeBeacon(1712, 5, 1, -60)});
    awaitEntry();
    dev::Application& application = dev::Application::sharedApplication();
    ASSERT_EQ(application.scheduledLocalNotifications().size(), 1u);
    // Set by hand so that the zero at the end can only come from the exit.
    application.setApplicationIconBadgeNumber(3);
    dev::BeaconSource::shared().takeAllOutOfRange();
    settle();
    EXPECT_TRUE(application.scheduledLocalNotifications().empty());
    EXPECT_EQ(application.applicationIconBadgeNumber(), 0);
}

}  // namespace
