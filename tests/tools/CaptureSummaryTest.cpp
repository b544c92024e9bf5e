#include "CaptureSummary.h"

#include <gtest/gtest.h>

namespace tracelet::cli {
namespace {

// A .dat or .mdt output holds the ring's last points; the user must learn what is missing and
// how to keep it.
TEST(CaptureSummary, NamesTheFramesThatFellOffTheRing) {
    CaptureSummary summary;
    summary.Counts = {1'520'000, 3, 45'600, 152.0};
    summary.End = CaptureEnd::TimeReached;
    summary.FramesDropped = 20'000;

    EXPECT_EQ(SummaryText(summary),
              "1520000 frames, 3 failed frame tests, 10000 frames/s, 300 bytes/s; time reached; "
              "the first 20000 frames fell off the ring (it keeps the last 1500000 points), a "
              ".csv output keeps every frame");
    summary.FramesDropped = 0;
    EXPECT_FALSE(SummaryText(summary).contains("ring"));
}

}  // namespace
}  // namespace tracelet::cli
