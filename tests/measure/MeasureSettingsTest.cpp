/*
 * Checks that measurement settings survive a save and load through an ini file, and that missing
 * or unreadable entries fall back to defaults. It also checks that the sample period prefers a
 * valid user value over the one measured from the link, the link's rate summary and its
 * one-percent failure rule, and that Measurement emits Changed only when something really changes.
 */
#include "measure/MeasureSettings.h"
#include "measure/Measurement.h"
#include "measure/SamplePeriod.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tracelet {
namespace {

TEST(MeasureSettingsTest, RoundTripAndDefaultsForMissingOrBadEntries) {
    QTemporaryDir dir;
    const QString path = dir.filePath("tracelet.ini");
    EXPECT_EQ(LoadMeasureSettings(path), MeasureSettings{}) << "no file: the plain program";

    MeasureSettings settings;
    // A scaling with every field off its default and a non-ASCII unit, so the round trip must keep
    // each field and the unit's characters.
    settings.Scalings[1] = {false, 12, -2.5, 1e6, QStringLiteral("\u00b0C \u03a9")};
    settings.TimeAxis = true;
    settings.UserPeriodSeconds = 125e-6;
    ASSERT_TRUE(SaveMeasureSettings(path, settings));
    EXPECT_EQ(LoadMeasureSettings(path), settings);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Channel1 has fraction bits out of range, so its valid Gain is dropped along with it.
    // Channel2 has a gain that is not a number. Channel3 mixes an unreadable gain with a good
    // unit. The time section has a negative period and an axis flag that is neither true nor
    // false.
    file.write(
        "[Channel1]\nFractionBits=40\nGain=2\n[Channel2]\nGain=nan\n"
        "[Channel3]\nGain=abc\nUnit=V\n[Time]\nPeriodSeconds=-1\nAxis=maybe\n");
    file.close();
    const MeasureSettings bad = LoadMeasureSettings(path);
    EXPECT_EQ(bad.Scalings[0], ChannelScaling{}) << "fraction bits out of range: channel ignored";
    EXPECT_EQ(bad.Scalings[1], ChannelScaling{});
    EXPECT_EQ(bad.Scalings[2].Gain, 1.0) << "an unreadable gain keeps its default";
    EXPECT_EQ(bad.Scalings[2].Unit, "V");
    EXPECT_FALSE(bad.UserPeriodSeconds);
    EXPECT_FALSE(bad.TimeAxis);
}

TEST(SamplePeriodTest, TheUsersPeriodWinsOverTheMeasuredOne) {
    LinkHealth link;
    SamplePeriod period(link);
    EXPECT_FALSE(period.Seconds());
    link.Start();
    for (std::int64_t t = 0; t <= 2000; t += 20) {
        // Four frames per millisecond for 2 s gives 4000 frames per second, so the measured period
        // is 1/4000 = 250 µs. Each frame is counted as 17 bytes.
        const auto frames = static_cast<std::uint64_t>(t) * 4;  // 4000 frames per second
        link.Record(t, frames, frames * 17, 0);
    }
    ASSERT_TRUE(period.Seconds());
    EXPECT_DOUBLE_EQ(*period.Seconds(), 250e-6);

    period.SetUserSeconds(1e-3);
    EXPECT_DOUBLE_EQ(*period.Seconds(), 1e-3);
    // Zero, negative and NaN are each rejected, so the measured 250 µs comes back rather than the
    // earlier 1 ms.
    for (double bad : {0.0, -1.0, std::nan("")}) {
        period.SetUserSeconds(bad);
        EXPECT_DOUBLE_EQ(*period.Seconds(), 250e-6) << bad;
    }
    // The period reads the link it was built with, so restarting that link also drops the measured
    // period.
    link.Start();
    EXPECT_FALSE(period.Seconds()) << "a new run measures afresh";
}

TEST(LinkHealthTest, RatesAndTheOnePercentRule) {
    LinkHealth link;
    EXPECT_EQ(link.Summary(), "- frames/s  - B/s  0 failed tests");
    link.Start();
    link.Record(0, 0, 0, 0);
    // 1000 frames and 17000 bytes over 1000 ms give 1000 frames/s and 17 kB/s, and 10 failures
    // against 1000 frames is exactly 1 %.
    link.Record(1000, 1000, 17000, 10);
    EXPECT_EQ(link.Summary(), "1000 frames/s  17 kB/s  10 failed tests");
    EXPECT_FALSE(link.Unhealthy()) << "exactly 1 % is still healthy";
    // 11 failures against the same 1000 frames is 1.1 %, over the limit.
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
    // Only the first call counts: the repeat is no change, and 99 fraction bits are refused,
    // leaving the volts scaling in place.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(measurement.Scaling(2), volts);

    measurement.SetUserPeriod(1e-3);
    EXPECT_FALSE(measurement.TimeAxisPeriod()) << "the axis is off by default";
    measurement.SetTimeAxis(true);
    ASSERT_TRUE(measurement.TimeAxisPeriod());
    EXPECT_DOUBLE_EQ(*measurement.TimeAxisPeriod(), 1e-3);
    measurement.SetUserPeriod(-5.0);
    EXPECT_FALSE(measurement.TimeAxisPeriod()) << "no period typed and none measured";
    // The user period, the time axis and the cleared user period each add one to the earlier
    // single scaling change.
    EXPECT_EQ(changed.count(), 4);
}

}  // namespace
}  // namespace tracelet
