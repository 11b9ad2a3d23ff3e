/*
 * Captures log lines from four threads at once and checks their number, one sample line, and that
 * nothing logged before the start or after the stop gets in.
 */
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

using namespace fnd;

TEST(LogTest, CapturesWholeLinesFromManyThreads) {
    Log::setEcho(false);
    log("before capture");
    Log::startCapture();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i) log("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    // Joining before stopCapture makes sure that each of the 4 × 100 lines was logged while the
    // capture was on.
    for (auto& t : threads) t.join();
    Log::stopCapture();
    log("after capture");

    auto lines = Log::captured();
    ASSERT_EQ(lines.size(), 400u);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "thread 3 line 99"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "before capture"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "after capture"), 0);

    Log::startCapture();   // a new capture starts empty
    EXPECT_TRUE(Log::captured().empty());
}
