// The fixture base of application tests: a fresh device home, the manual clock and a record of
// every notification posted, so a test can wait for one even when it was posted before the wait.
//
// SetUp makes the test's thread the main thread, switches to the manual clock (once per process,
// as ctest runs each test in its own), creates a home under /tmp and records notifications;
// TearDown removes the home. Recorded notifications keep their user info but hold their object
// only weakly, so a closed screen that posted one is still freed.
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::string& home() const { return home_; }

    // The next notification named `name` not yet returned by an earlier wait, posted since SetUp;
    // runs the main loop for up to `realSeconds` until there is one. On time-out the test fails
    // and the result has an empty name.
    fnd::Notification waitForNotification(const std::string& name, double realSeconds = 10.0);
    // Every notification named `name` posted since SetUp, in order.
    std::vector<fnd::Notification> postedNotifications(const std::string& name) const;

    // Moves the manual clock forward, firing what falls due.
    void advance(double seconds);
    // Runs the main loop until `condition` holds or `realSeconds` of real time passed.
    bool runUntil(const std::function<bool()>& condition, double realSeconds = 10.0);

private:
    struct Posted {
        std::string name;
        fnd::Value object;                  // when not an object
        std::weak_ptr<fnd::Object> sender;  // when an object
        fnd::Value userInfo;
        fnd::Notification notification() const;
    };

    std::string home_;
    fnd::ObserverTokenRef recorder_;
    mutable std::mutex postedMutex_;
    std::vector<Posted> posted_;
    std::map<std::string, std::size_t> nextIndex_;   // per name: where the next wait looks from
};

}  // namespace testsupport
