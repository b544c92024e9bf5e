#include "measure/LinkHealth.h"
#include "measure/Measurement.h"
#include "measure/SamplePeriod.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace tracelet {
namespace {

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
    for (double bad : {0.0, -1.0, std::nan("")}) {
        period.SetUserSeconds(bad);
        EXPECT_DOUBLE_EQ(*period.Seconds(), 250e-6) << bad;
    }
    link.Start();
    EXPECT_FALSE(period.Seconds()) << "a new run measures afresh";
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
