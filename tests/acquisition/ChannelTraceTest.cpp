#include "acquisition/ChannelTraces.h"

#include <gtest/gtest.h>

namespace tracelet {
namespace {

class ChannelTraceTest : public ::testing::Test {
  protected:
    void SetUp() override { trace.SetRingBufferSize(ChannelTrace::kCapacity); }
    void Append(std::int64_t from, std::int64_t to) {
        for (std::int64_t i = from; i < to; ++i) {
            trace.AddXY(static_cast<double>(i), static_cast<double>(i % 65536 - 32768));
        }
    }
    static double YOf(std::int64_t i) { return static_cast<double>(i % 65536 - 32768); }

    ChannelTrace trace;
};

TEST_F(ChannelTraceTest, RingKeepsTheNewestPointsInArrivalOrder) {
    Append(0, ChannelTrace::kCapacity + 1);
    ASSERT_EQ(trace.GetCount(), ChannelTrace::kCapacity);
    EXPECT_EQ(trace.GetDataY(0), YOf(1));
    EXPECT_EQ(trace.GetDataY(ChannelTrace::kCapacity - 1), YOf(ChannelTrace::kCapacity));
    EXPECT_EQ(trace.GetDataX(0), 1.0);

    Append(ChannelTrace::kCapacity + 1, 2 * ChannelTrace::kCapacity);
    ASSERT_EQ(trace.GetCount(), ChannelTrace::kCapacity);
    for (std::int32_t i : {0, 1, 777777, ChannelTrace::kCapacity - 1}) {
        EXPECT_EQ(trace.GetDataY(i), YOf(ChannelTrace::kCapacity + i)) << i;
        EXPECT_EQ(trace.GetDataX(i), static_cast<double>(ChannelTrace::kCapacity + i)) << i;
    }
}

TEST_F(ChannelTraceTest, ClearOnAWrappedRingStartsAfresh) {
    Append(0, ChannelTrace::kCapacity + 10);
    trace.SetVisible(false);
    trace.SetMarkersVisible(true);
    trace.Clear();
    EXPECT_EQ(trace.GetCount(), 0);
    trace.AddXY(5.0, -7.0);
    EXPECT_EQ(trace.GetCount(), 1);
    EXPECT_EQ(trace.GetDataY(0), -7.0);
    EXPECT_EQ(trace.GetDataX(0), 5.0);
    // Display attributes survive a clear.
    EXPECT_FALSE(trace.Visible());
    EXPECT_TRUE(trace.MarkersVisible());
}

TEST_F(ChannelTraceTest, StoresWholeSixteenBitSamples) {
    for (double y : {-32768.0, 32767.0, -1.0, 0.0, 1.9, -1.9}) {
        trace.AddXY(0, y);
    }
    EXPECT_EQ(trace.GetDataY(0), -32768.0);
    EXPECT_EQ(trace.GetDataY(1), 32767.0);
    EXPECT_EQ(trace.GetDataY(2), -1.0);
    EXPECT_EQ(trace.GetDataY(4), 1.0);  // truncated toward zero
    EXPECT_EQ(trace.GetDataY(5), -1.0);
}

TEST(ChannelTraces, AppendsToAllFourAndTellsTheListener) {
    struct Recorder : AppendListener {
        void PointAppended(const ChannelTrace& trace, double x, double y) override {
            calls.push_back({trace.ChannelIndex(), x, y});
        }
        struct Call {
            int channel;
            double x, y;
        };
        std::vector<Call> calls;
    } recorder;

    ChannelTraces traces;
    traces.SetRingBufferSize(10);
    for (auto& trace : traces) {
        trace.SetAppendListener(&recorder);
    }
    traces.AddPoint(42, SampleValues{1, 2, 3, 4});
    ASSERT_EQ(recorder.calls.size(), 4u);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(recorder.calls[c].channel, c);
        EXPECT_EQ(recorder.calls[c].x, 42.0);
        EXPECT_EQ(recorder.calls[c].y, c + 1.0);
        EXPECT_EQ(traces[c].GetCount(), 1);
    }
    EXPECT_EQ(traces[0].YAxisName(), QStringLiteral("Ch1YAxis"));
}

}  // namespace
}  // namespace tracelet
