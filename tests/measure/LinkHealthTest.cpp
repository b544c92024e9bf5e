#include "measure/LinkHealth.h"
#include "measure/Measurement.h"
#include "measure/SamplePeriod.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace tracelet {
namespace {

// A typed period outside 1 ns .. 1 hour makes no sense for any target and is refused.
TEST(SamplePeriodTest, TheUsersPeriodWinsOverTheMeasuredOne) {
    LinkHealth link;
    SamplePeriod period(link);
    EXPECT_FALSE(period.Seconds());
    link.Start();
    for (std::int64_t t = 0; t <= 2000; t += 20) {
        const auto frames = static_cast<std::uint64_t>(t) * 4;  // 4000 frames per second
        link.Record(t, frames, frames * 17, 0);
    }
    ASSERT_TRUE(period.Seconds());
    EXPECT_DOUBLE_EQ(*period.Seconds(), 250e-6);

    period.SetUserSeconds(1e-3);
    EXPECT_DOUBLE_EQ(*period.Seconds(), 1e-3);
    for (double bad : {0.0, -1.0, std::nan(""), 0.5e-9, 3601.0}) {
        period.SetUserSeconds(bad);
        EXPECT_DOUBLE_EQ(*period.Seconds(), 250e-6) << bad;
    }
    link.Start();
    EXPECT_FALSE(period.Seconds()) << "a new run measures afresh";
}

// A period the target states needs no measuring; only what the user typed goes before it.
TEST(SamplePeriodTest, TheStatedPeriodComesBetweenTypedAndMeasured) {
    LinkHealth link;
    SamplePeriod period(link);
    period.SetStatedSeconds(250e-6);
    EXPECT_EQ(period.Source(), PeriodSource::Stated);
    EXPECT_DOUBLE_EQ(*period.Seconds(), 250e-6) << "stated before any frame is measured";
    link.Start();
    for (std::int64_t t = 0; t <= 2000; t += 20) {
        const auto frames = static_cast<std::uint64_t>(t) * 4;  // 4000 frames per second
        link.Record(t, frames, frames * 17, 0);
    }
    EXPECT_DOUBLE_EQ(*period.Seconds(), 250e-6);
    period.SetUserSeconds(1e-3);
    EXPECT_EQ(period.Source(), PeriodSource::Typed);
    EXPECT_DOUBLE_EQ(*period.Seconds(), 1e-3);
    period.SetUserSeconds(std::nullopt);
    period.SetStatedSeconds(0.0);
    EXPECT_EQ(period.Source(), PeriodSource::Measured) << "a period of 0 states nothing";
    ASSERT_TRUE(period.Seconds());
    EXPECT_DOUBLE_EQ(*period.Seconds(), 250e-6);
}

// A 20 kHz monitor on a line that carries 4000 frames a second sends at every 5th call: the live
// samples are five stated periods apart, while a recorder burst's are D periods apart.
TEST(SamplePeriodTest, LiveFramesAndBurstsCountMonitorCalls) {
    LinkHealth link;
    SamplePeriod period(link);
    period.SetStatedSeconds(50e-6);
    link.Start();
    for (std::int64_t t = 0; t <= 2000; t += 20) {
        const auto frames = static_cast<std::uint64_t>(t) * 4 - (t % 40 == 0 ? 0 : 1);
        link.Record(t, frames, frames * 17, 0);
    }
    EXPECT_EQ(period.StatedCallsPerSample(), 5);
    EXPECT_DOUBLE_EQ(*period.Seconds(), 250e-6);

    period.SetBurstDivider(3);
    EXPECT_DOUBLE_EQ(*period.Seconds(), 150e-6);
    period.SetUserSeconds(10e-6);
    EXPECT_DOUBLE_EQ(*period.Seconds(), 30e-6) << "a typed period is the monitor's in a burst";
    period.SetUserSeconds(std::nullopt);
    period.SetStatedSeconds(std::nullopt);
    EXPECT_FALSE(period.Seconds()) << "the line's rate says nothing of the recorder's";
    period.SetStatedSeconds(50e-6);
    period.SetBurstDivider(std::nullopt);
    EXPECT_DOUBLE_EQ(*period.Seconds(), 250e-6);
}

TEST(LinkHealthTest, RatesAndTheOnePercentRule) {
    LinkHealth link;
    EXPECT_EQ(link.Summary(), "- frames/s  - B/s  0 failed tests");
    link.Start();
    link.Record(0, 0, 0, 0);
    link.Record(1000, 1000, 17000, 10);
    EXPECT_EQ(link.Summary(), "1000 frames/s  17 kB/s  10 failed tests");
    EXPECT_FALSE(link.Unhealthy()) << "exactly 1 % is still healthy";
    link.Record(1020, 1000, 17000, 11);
    EXPECT_TRUE(link.Unhealthy());
    link.Start();
    EXPECT_FALSE(link.Unhealthy());
    EXPECT_EQ(link.FailedTests(), 0u);
}

// Joining a target that was already sending costs failed tests until the first frame; they are
// shown apart and do not count against the line. Failures after the join do, and with no frame
// at all (a wrong baud rate) every failure does.
TEST(LinkHealthTest, FailuresWhileJoiningTheStreamAreShownApart) {
    const struct {
        const char* what;
        std::uint64_t frames;
        std::uint64_t failed;
        std::optional<StreamJoin> join;
        std::uint64_t counted;
        bool unhealthy;
        const char* summaryEnd;
    } cases[] = {
        {"joined mid-frame at RUN", 1000, 35, StreamJoin{44, 35}, 0, false,
         "0 failed tests  joined after 44 bytes"},
        {"noise after the join", 1000, 47, StreamJoin{44, 35}, 12, true,
         "12 failed tests  joined after 44 bytes"},
        {"never found a frame", 0, 900, std::nullopt, 900, true, "900 failed tests"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LinkHealth link;
        link.Start();
        link.Record(0, 0, 0, 0);
        link.Record(1000, c.frames, c.frames * 9, c.failed, c.join);
        EXPECT_EQ(link.FailedTests(), c.counted);
        EXPECT_EQ(link.Unhealthy(), c.unhealthy);
        EXPECT_TRUE(link.Summary().endsWith(QString::fromUtf8(c.summaryEnd)))
            << link.Summary().toStdString();
    }
}

// The period is measured over the whole run, from its first frame to its latest, not over the
// last seconds only; the time after the last frame (a STOP, a stalled target) does not count.
TEST(LinkHealthTest, TheRunsFrameRateCoversTheWholeRun) {
    LinkHealth link;
    link.Start();
    std::uint64_t frames = 0;
    link.Record(0, 0, 0, 0);
    for (std::int64_t t = 20; t <= 10000; t += 20) {
        frames += t <= 5000 ? 20 : 10;  // 1000 frames/s, then 500
        link.Record(t, frames, frames * 9, 0);
    }
    for (std::int64_t t = 10020; t <= 20000; t += 100) {
        link.Record(t, frames, frames * 9, 0);  // stalled, then stopped
    }
    ASSERT_TRUE(link.RunFramesPerSecond());
    // From the first reading with frames (20 at 20 ms) to the last one that added some.
    EXPECT_NEAR(*link.RunFramesPerSecond(), 7480.0 / 9.98, 1e-9);
    SamplePeriod period(link);
    EXPECT_NEAR(*period.MeasuredSeconds(), 9.98 / 7480.0, 1e-12);
}

// Views redraw on a real change only; a scaling that cannot be applied changes nothing.
TEST(MeasurementTest, ChangesAreAnnouncedOnceAndTimeNeedsAxisAndPeriod) {
    Measurement measurement;
    QSignalSpy changed(&measurement, &Measurement::Changed);
    ChannelScaling volts;
    volts.Gain = 0.001;
    volts.Unit = QStringLiteral("V");
    measurement.SetScaling(2, volts);
    measurement.SetScaling(2, volts);
    ChannelScaling broken;
    broken.FractionBits = 99;
    measurement.SetScaling(2, broken);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(measurement.Scaling(2), volts);

    measurement.SetUserPeriod(1e-3);
    EXPECT_FALSE(measurement.TimeAxisPeriod()) << "the axis is off by default";
    measurement.SetTimeAxis(true);
    ASSERT_TRUE(measurement.TimeAxisPeriod());
    EXPECT_DOUBLE_EQ(*measurement.TimeAxisPeriod(), 1e-3);
    measurement.SetUserPeriod(-5.0);
    EXPECT_FALSE(measurement.TimeAxisPeriod()) << "no period typed and none measured";
    EXPECT_EQ(changed.count(), 4);
}

}  // namespace
}  // namespace tracelet
