/*
 * Checks the per-channel ring of trace points and the four-channel set that feeds it. Points go in
 * through AddXY, AddPoint or AddRepeatedPoint and are read back oldest first through GetCount,
 * GetDataX, GetDataY, Sample and MinMax. Once the ring holds its capacity, each new point drops
 * the oldest one. An AppendListener set on a trace hears of single points through PointAppended
 * and of a repeated run through RunAppended.
 */
#include "acquisition/ChannelTraces.h"

#include <gtest/gtest.h>

#include <tuple>

namespace tracelet {
namespace {

class ChannelTraceTest : public ::testing::Test {
  protected:
    // Each fixture test runs with the ring at its full kCapacity.
    void SetUp() override { trace.SetRingBufferSize(ChannelTrace::kCapacity); }
    void Append(std::int64_t from, std::int64_t to) {
        for (std::int64_t i = from; i < to; ++i) {
            // Y cycles through the whole signed 16-bit range, so it fits a stored sample exactly:
            // i = 0 gives -32768 and i = 65535 gives 32767.
            trace.AddXY(static_cast<double>(i), static_cast<double>(i % 65536 - 32768));
        }
    }
    static double YOf(std::int64_t i) { return static_cast<double>(i % 65536 - 32768); }

    ChannelTrace trace;
};

TEST_F(ChannelTraceTest, RingKeepsTheNewestPointsInArrivalOrder) {
    // kCapacity + 1 points drop exactly one point, point 0, so index 0 now holds point 1 with X
    // 1.0.
    Append(0, ChannelTrace::kCapacity + 1);
    ASSERT_EQ(trace.GetCount(), ChannelTrace::kCapacity);
    EXPECT_EQ(trace.GetDataY(0), YOf(1));
    EXPECT_EQ(trace.GetDataY(ChannelTrace::kCapacity - 1), YOf(ChannelTrace::kCapacity));
    EXPECT_EQ(trace.GetDataX(0), 1.0);

    // After 2 * kCapacity points in all, the ring has been replaced once over, so index i holds
    // point kCapacity + i.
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
    // Clearing after the ring has wrapped must also reset where reading starts, so the one point
    // added next is read back at index 0.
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
    // Y is kept as a whole 16-bit sample, so fractions are cut toward zero: 1.9 becomes 1 and -1.9
    // becomes -1.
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
        void RunAppended(const ChannelTrace&, double, double, double) override {
            ADD_FAILURE() << "a single point told as a run";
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
    // One AddPoint gives all four channels the same X and each its own Y. It tells the listener
    // once per channel, in channel order.
    traces.AddPoint(42, SampleValues{1, 2, 3, 4});
    ASSERT_EQ(recorder.calls.size(), 4u);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(recorder.calls[c].channel, c);
        EXPECT_EQ(recorder.calls[c].x, 42.0);
        EXPECT_EQ(recorder.calls[c].y, c + 1.0);
        EXPECT_EQ(traces[c].GetCount(), 1);
    }
    // Axis names count channels from one.
    EXPECT_EQ(traces[0].YAxisName(), QStringLiteral("Ch1YAxis"));
}

// A screen of zeros appended at once holds what as many single appends would hold, whether or
// not it wraps the ring, and a listener hears of it once, with its first and last X.
TEST(ChannelTraces, ARepeatedPointStoresWhatSingleAppendsStore) {
    struct RunRecorder : AppendListener {
        void PointAppended(const ChannelTrace&, double, double) override { ++points; }
        void RunAppended(const ChannelTrace&, double firstX, double lastX, double y) override {
            runs.push_back({firstX, lastX, y});
        }
        int points = 0;
        std::vector<std::array<double, 3>> runs;
    };
    // After 13 points the run starts inside a bucket, after 16 on a bucket's first sample.
    for (const auto& [capacity, before, count] : {std::tuple{10, 13, 0u},
                                                  {10, 13, 5u},
                                                  {100, 16, 20u},
                                                  {10, 13, 23u},
                                                  {100, 13, 230u},
                                                  {100, 16, 230u}}) {
        SCOPED_TRACE(testing::Message() << "capacity " << capacity << ", " << before
                                        << " points before, count " << count);
        // bulk takes the run in one AddRepeatedPoint call, while single takes the same samples one
        // AddPoint at a time. Afterwards the two must be indistinguishable.
        ChannelTraces bulk;
        ChannelTraces single;
        bulk.SetRingBufferSize(capacity);
        single.SetRingBufferSize(capacity);
        RunRecorder heard;
        // Only channel 2 is listened to, so the recorder hears one call per AddPoint and at most
        // one run.
        bulk[2].SetAppendListener(&heard);
        // Points before the run, unlike it, so that the run merges into their buckets.
        for (int i = 0; i < before; ++i) {
            const SampleValues before{static_cast<std::int16_t>(i * 5 - 40), -9, 1, 0};
            bulk.AddPoint(100 + i, before);
            single.AddPoint(100 + i, before);
        }
        const SampleValues samples{-3, 0, 7, 32767};
        // With before 13 and count 5, the run covers X 113 to 117.
        bulk.AddRepeatedPoint(100 + before, samples, count);
        for (std::uint32_t i = 0; i < count; ++i) {
            single.AddPoint(100 + before + i, samples);
        }
        for (std::size_t c = 0; c < kChannelCount; ++c) {
            ASSERT_EQ(bulk[c].GetCount(), single[c].GetCount());
            for (std::int32_t i = 0; i < bulk[c].GetCount(); ++i) {
                EXPECT_EQ(bulk[c].GetDataX(i), single[c].GetDataX(i)) << i;
                EXPECT_EQ(bulk[c].Sample(i), single[c].Sample(i)) << i;
            }
            const std::uint64_t end = bulk[c].AppendedSinceClear();
            // Every range of sequence numbers still held is compared, from the oldest kept point
            // up to the count appended since the clear. A bucket boundary that the bulk run gets
            // wrong therefore shows up in at least one range.
            for (std::uint64_t from = bulk[c].FirstSequence(); from < end; ++from) {
                for (std::uint64_t to = from + 1; to <= end; ++to) {
                    const SampleRange got = bulk[c].MinMax(from, to);
                    const SampleRange want = single[c].MinMax(from, to);
                    ASSERT_EQ(got.min, want.min) << from << ".." << to;
                    ASSERT_EQ(got.max, want.max) << from << ".." << to;
                }
            }
        }
        EXPECT_EQ(heard.points, before);
        if (count == 0) {
            EXPECT_TRUE(heard.runs.empty());
        } else {
            ASSERT_EQ(heard.runs.size(), 1u);
            // The run is reported with first X 100 + before, last X 99 + before + count, and
            // channel 2's value 7. For example, before 13 and count 5 give 113, 117 and 7.
            EXPECT_EQ(heard.runs[0],
                      (std::array<double, 3>{100.0 + before, 99.0 + before + count, 7}));
        }
    }
}

}  // namespace
}  // namespace tracelet
