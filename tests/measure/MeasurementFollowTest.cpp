#include "acquisition/AcquisitionRun.h"
#include "common/RecordingDialogs.h"
#include "measure/Measurement.h"
#include "serial/SerialPort.h"

#include <QTest>

#include <gtest/gtest.h>

namespace tracelet {
namespace {

// The DEMO board behind a port at `baud`, an acquisition run and the measurement following it.
struct DemoRun {
    explicit DemoRun(std::int32_t baud) {
        settings.DevicePath = kDemoDevice;
        settings.BaudRate = baud;
        traces.SetRingBufferSize(20000);
        run.SetScreenWidth(1);
        measurement.Follow(run);
    }

    PortSettings settings;
    RecordingDialogs dialogs;
    ChannelTraces traces;
    ChannelConfigs configs = DefaultChannelConfigs();
    LinkMode mode = LinkMode::Checksum;
    SerialPort port{settings, dialogs};
    AcquisitionRun run{traces, configs, port, mode, dialogs};
    Measurement measurement;
};

// A DEMO run at a line fast enough for every sample: the simulated target samples once a
// millisecond, so the host clock measures about 1000 frames per second and a 1 ms period, with no
// failed frame tests; STOP keeps the figures and RUN starts them again.
TEST(MeasurementFollowTest, ARunGivesTheLinkFiguresAndTheMeasuredPeriod) {
    DemoRun demo(625000);
    demo.configs[0].Address = 0x20000008;
    AcquisitionRun& run = demo.run;
    const Measurement& measurement = demo.measurement;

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

// At 115200 baud the DEMO board sends back to back, and it runs on between runs as a board does:
// every RUN after the first joins a stream mid-frame. The failed tests of finding the first
// frame are shown apart; a healthy line never turns the panel red.
TEST(MeasurementFollowTest, JoiningAStreamThatWasAlreadyRunningIsNoFault) {
    DemoRun demo(115200);
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        demo.configs[c].Address = 0x20000000 + 2 * static_cast<std::uint32_t>(c);
    }
    AcquisitionRun& run = demo.run;
    const LinkHealth& link = demo.measurement.Link();

    for (int attempt = 0; attempt < 8; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(run.Start({true, true, true, true}, [] { return true; }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return link.Frames() > 200; }, 5000));
        run.Stop();
        ASSERT_TRUE(link.Join());
        EXPECT_EQ(link.FailedTests(), 0u) << link.Summary().toStdString();
        EXPECT_FALSE(link.Unhealthy());
        EXPECT_EQ(link.FailedTests() + link.Join()->FailedTests, run.FailedTests())
            << "every failure counted once, since this RUN";
        EXPECT_TRUE(link.Summary().contains(
            QStringLiteral("joined after %1 bytes").arg(link.Join()->Bytes)));
    }
}

}  // namespace
}  // namespace tracelet
