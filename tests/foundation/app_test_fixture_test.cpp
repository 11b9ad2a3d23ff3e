// The application test fixture: its device home, its clock and its notification waits.
#include "tests/support/TestEnvironment.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Adds nothing of its own: the home, the manual clock and the notification helpers used below are
// inherited from testsupport::AppTest, and this name only groups the tests.
class AppTestFixture : public testsupport::AppTest {};

TEST_F(AppTestFixture, GivesAFreshHomeAndTheManualClock) {
    EXPECT_TRUE(fnd::Clock::isManual());
    EXPECT_EQ(fnd::Home::path(), home());
    // rfind with position 0 can match only at the very start, so this asks whether the path begins
    // with /tmp/.
    EXPECT_EQ(home().rfind("/tmp/", 0), 0u);
    EXPECT_EQ(fnd::files::contentsOfDirectory(fnd::Home::documents()).size(), 0u);
}

TEST_F(AppTestFixture, WaitsInTurnForNotificationsPostedBeforeAndDuringTheWait) {
    auto& center = fnd::NotificationCenter::defaultCenter();
    center.post("Ready", fnd::Value("first"));
    // Queued on the main run loop, so "second" is not posted until the loop turns, which is left
    // to the waits below.
    fnd::RunLoop::main().post([&center] { center.post("Ready", fnd::Value("second")); });
    EXPECT_EQ(waitForNotification("Ready").object.str(), "first");
    EXPECT_EQ(waitForNotification("Ready").object.str(), "second");
    // Waiting for a notification does not remove it from the record: both are still listed.
    EXPECT_EQ(postedNotifications("Ready").size(), 2u);
    EXPECT_TRUE(postedNotifications("Other").empty());
}

TEST_F(AppTestFixture, RecordedNotificationsDoNotKeepTheirSenderAlive) {
    auto sender = std::make_shared<fnd::Object>();
    std::weak_ptr<fnd::Object> watch = sender;
    fnd::NotificationCenter::defaultCenter().post("Closed", fnd::Value(sender));
    EXPECT_EQ(postedNotifications("Closed").at(0).object.object(), sender);
    // This drops the last strong reference, so the record must hold the sender weakly; the
    // notification itself can still be waited for, with an absent object.
    sender.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(waitForNotification("Closed").object.isAbsent());
}

}  // namespace
