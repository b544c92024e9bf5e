/*
 * Feeds RateMeter (milliseconds, running total) pairs. It checks that no rate is given until
 * enough time is covered, that the rate is exact over its recent window, that it follows a step
 * from 1000 to 5000 per second, and that Reset clears it.
 */
#include "measure/RateMeter.h"

#include <gtest/gtest.h>

namespace tracelet {
namespace {

TEST(RateMeterTest, RateOverTheLastSecondsFollowsAChange) {
    RateMeter meter;
    EXPECT_FALSE(meter.PerSecond());
    meter.Record(0, 0);
    meter.Record(200, 200);
    // 200 ms of data is not yet enough for a rate.
    EXPECT_FALSE(meter.PerSecond()) << "too short a span to tell";

    std::uint64_t total = 200;
    for (std::int64_t t = 220; t <= 5000; t += 20) {
        total += 20;  // 1000 per second
        meter.Record(t, total);
    }
    ASSERT_TRUE(meter.PerSecond());
    EXPECT_DOUBLE_EQ(*meter.PerSecond(), 1000.0);

    for (std::int64_t t = 5020; t <= 9000; t += 20) {
        total += 100;  // now 5000 per second; the old rate has left the window
        meter.Record(t, total);
    }
    EXPECT_DOUBLE_EQ(*meter.PerSecond(), 5000.0);

    meter.Reset();
    EXPECT_FALSE(meter.PerSecond());
}

}  // namespace
}  // namespace tracelet
