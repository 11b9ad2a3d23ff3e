// Reachability of the simulated phone: status per kind of watcher and change notifications.
#include "tests/support/TestEnvironment.h"

#include "platform/net/Reachability.h"

#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

namespace {

using net::NetworkStatus;
using net::Reachability;

class ReachabilityTest : public testsupport::AppTest {};

TEST_F(ReachabilityTest, StatusAndChangeNotificationsFollowThePhonesNetwork) {
    auto wifi = Reachability::reachabilityForLocalWiFi();
    auto internet = Reachability::reachabilityForInternetConnection();
    EXPECT_EQ(wifi->currentReachabilityStatus(), NetworkStatus::reachableViaWiFi);
    EXPECT_TRUE(wifi->startNotifier());
    EXPECT_TRUE(internet->startNotifier());

    // Cellular only: the Wi-Fi watcher reads not reachable, the internet one WWAN; both change.
    Reachability::setStatusForTesting(NetworkStatus::reachableViaWWAN);
    EXPECT_EQ(wifi->currentReachabilityStatus(), NetworkStatus::notReachable);
    EXPECT_EQ(internet->currentReachabilityStatus(), NetworkStatus::reachableViaWWAN);
    EXPECT_TRUE(postedNotifications(net::kReachabilityChangedNotification).empty());   // on a later turn
    fnd::RunLoop::main().runPending();
    auto posted = postedNotifications(net::kReachabilityChangedNotification);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_TRUE(posted[0].object.sameAs(fnd::Value(wifi)));

    // Off entirely: only the internet watcher's status changes.
    Reachability::setStatusForTesting(NetworkStatus::notReachable);
    fnd::RunLoop::main().runPending();
    posted = postedNotifications(net::kReachabilityChangedNotification);
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_TRUE(posted[2].object.sameAs(fnd::Value(internet)));

    // A stopped or released watcher posts nothing.
    wifi->stopNotifier();
    posted.clear();
    internet.reset();
    Reachability::setStatusForTesting(NetworkStatus::reachableViaWiFi);
    fnd::RunLoop::main().runPending();
    EXPECT_EQ(postedNotifications(net::kReachabilityChangedNotification).size(), 3u);
    EXPECT_EQ(wifi->currentReachabilityStatus(), NetworkStatus::reachableViaWiFi);
}

}  // namespace
