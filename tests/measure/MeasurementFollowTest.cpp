#include "acquisition/AcquisitionRun.h"
#include "common/RecordingDialogs.h"
#include "measure/Measurement.h"
#include "serial/SerialPort.h"

#include <QTest>

#include <gtest/gtest.h>

namespace tracelet {
namespace {

// A DEMO run at a line fast enough for every sample: the simulated target samples once a
// millisecond, so the host clock measures about 1000 frames per second and a 1 ms period, with no
// failed frame tests; STOP keeps the figures and RUN starts them again.
TEST(MeasurementFollowTest, ARunGivesTheLinkFiguresAndTheMeasuredPeriod) {
    PortSettings settings;
    settings.DevicePath = kDemoDevice;
    settings.BaudRate = 625000;
    RecordingDialogs dialogs;
    ChannelTraces traces;
    traces.SetRingBufferSize(20000);
    ChannelConfigs configs = DefaultChannelConfigs();
    configs[0].Address = 0x20000008;
    LinkMode mode = LinkMode::Checksum;
    SerialPort port{settings, dialogs};
    AcquisitionRun run{traces, configs, port, mode, dialogs};
    run.SetScreenWidth(1);
    Measurement measurement;
    measurement.Follow(run);

    ASSERT_TRUE(run.Start({true, false, false, false}, [] { return true; }));
    QTest::qWait(2000);
    run.Stop();

    const LinkHealth& link = measurement.Link();
    ASSERT_TRUE(link.FramesPerSecond());
    // A loaded machine that stalls the poll tick makes the board skip samples; the figures still
    // come from the clock and the frames, not from the settings.
    EXPECT_NEAR(*link.FramesPerSecond(), 1000.0, 300.0);
    ASSERT_TRUE(link.BytesPerSecond());
    EXPECT_NEAR(*link.BytesPerSecond() / *link.FramesPerSecond(), 9.0, 0.1)
        << "9-byte frames in checksum mode";
    // Joining the stream mid-frame, the decoder slides at most one frame's length to find it.
    EXPECT_LT(link.FailedTests(), 9u) << "failures only while finding the first frame";
    EXPECT_FALSE(link.Unhealthy());
    ASSERT_TRUE(measurement.Period().Seconds());
    ASSERT_TRUE(link.RunFramesPerSecond());
    EXPECT_DOUBLE_EQ(*measurement.Period().Seconds(), 1.0 / *link.RunFramesPerSecond());
    EXPECT_NEAR(*measurement.Period().Seconds(), 1e-3, 0.3e-3);

    ASSERT_TRUE(run.Start({true, false, false, false}, [] { return true; }));
    EXPECT_EQ(link.Frames(), 0u);
    EXPECT_FALSE(link.FramesPerSecond());
    run.Stop();
}

}  // namespace
}  // namespace tracelet
