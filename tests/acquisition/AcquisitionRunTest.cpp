/*
 * Tests AcquisitionRun against a pseudo terminal. The fixture points the port's settings at the
 * slave side. Each test plays the target on the master side: it reads the address frame the run
 * sends, answers with sample frames and then checks the traces, counters, failed-test marks and
 * dialogs. Starting a run first fills each channel with ScreenWidth points, so with a width of
 * 1000 the first received sample lands at index 1000 with X 1000.
 */
#include "acquisition/AcquisitionRun.h"
#include "common/RecordingDialogs.h"
#include "serial/SerialPort.h"

#include "PeerFrames.h"
#include "PseudoTerminal.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

namespace tracelet {
namespace {

QByteArray Frame(LinkMode mode, std::array<std::int16_t, 4> samples) {
    return testing::SampleFrameBytes(mode, samples);
}

QByteArray Hex(const char* text) {
    return QByteArray::fromHex(text);
}

class AcquisitionRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pty.IsValid());
        settings.DevicePath = pty.SlavePath();
        traces.SetRingBufferSize(20000);
        run.SetScreenWidth(1000);
    }

    // The second argument tells Start whether the address conversion succeeded; returning false is
    // tested separately.
    bool StartRun(std::array<bool, 4> ticked = {true, true, true, true}) {
        return run.Start(ticked, [] { return true; });
    }

    // Polls for up to three seconds while events are processed, so the run's reading and decoding
    // can proceed.
    bool WaitForCount(std::int32_t count) {
        return QTest::qWaitFor([&] { return traces.GetCount() >= count; }, 3000);
    }

    testing::PseudoTerminal pty;
    PortSettings settings;
    RecordingDialogs dialogs;
    ChannelTraces traces;
    ChannelConfigs configs = DefaultChannelConfigs();
    LinkMode mode = LinkMode::Checksum;
    // The tests change mode and settings.DevicePath after construction and rely on the next Start
    // using the new values.
    SerialPort port{settings, dialogs};
    AcquisitionRun run{traces, configs, port, mode, dialogs};
};

TEST_F(AcquisitionRunTest, RunPutsExactlyTheAddressFrameOnTheLine) {
    struct Case {
        LinkMode mode;
        std::array<bool, 4> ticked;
        QByteArray expected;
    };
    configs[0].Address = 0x1000;
    configs[1].Address = 0xFFFFFFFF;
    // The Checksum frames are 17 bytes and the Crc16 frames 18; with nothing ticked, Checksum
    // sends 17 zero bytes.
    const Case cases[] = {
        {LinkMode::Checksum,
         {true, false, false, false},
         Hex("0010000000000000000000000000000010")},
        {LinkMode::Crc16, {true, false, false, false}, Hex("00100000000000000000000000000000AEFC")},
        {LinkMode::Checksum, {false, false, false, false}, QByteArray(17, '\0')},
        {LinkMode::Crc16,
         {false, false, false, false},
         Hex("00000000000000000000000000000000BEF0")},
        {LinkMode::Checksum,
         {false, true, false, false},
         Hex("00000000FFFFFFFF0000000000000000FC")},
    };
    for (const auto& c : cases) {
        mode = c.mode;
        ASSERT_TRUE(StartRun(c.ticked));
        EXPECT_TRUE(run.IsRunning());
        // Waiting for one byte more than the frame means any extra byte would show up in the
        // comparison.
        EXPECT_EQ(pty.ReceiveAtLeast(static_cast<std::size_t>(c.expected.size()) + 1), c.expected);
        run.Stop();
        EXPECT_FALSE(run.IsRunning());
        EXPECT_FALSE(port.IsOpen());
        // Hidden channels are exactly the unticked ones.
        for (int ch = 0; ch < 4; ++ch) {
            EXPECT_EQ(traces[ch].Visible(), c.ticked[ch]);
        }
    }
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(AcquisitionRunTest, TickAppendsDecodedFramesToEveryChannelInOrder) {
    ASSERT_TRUE(StartRun({true, false, false, false}));
    // Drains the address frame so that only later traffic is read.
    pty.ReceiveAtLeast(17);
    // Three frames: the third is only tested when the next byte arrives.
    pty.Send(Frame(mode, {1, -32768, 32767, -1}) + Frame(mode, {2, 0, 0, 0}) +
             Frame(mode, {3, 0, 0, 0}));
    ASSERT_TRUE(WaitForCount(1002));
    // The extra wait lets a wrongly decoded third frame show up before the count is checked.
    QTest::qWait(100);
    ASSERT_EQ(traces.GetCount(), 1002);
    for (int ch = 0; ch < 4; ++ch) {
        EXPECT_EQ(traces[ch].GetCount(), 1002);
        EXPECT_EQ(traces[ch].GetDataY(999), 0.0);
        EXPECT_EQ(traces[ch].GetDataX(1000), 1000.0);  // the first point sits at ScreenWidth
    }
    EXPECT_EQ(traces[0].GetDataY(1000), 1.0);
    EXPECT_EQ(traces[1].GetDataY(1000), -32768.0);
    EXPECT_EQ(traces[2].GetDataY(1000), 32767.0);
    EXPECT_EQ(traces[3].GetDataY(1000), -1.0);
    EXPECT_EQ(traces[0].GetDataY(1001), 2.0);
    EXPECT_EQ(run.SampleCounter(), 1002u);

    // The byte after the third frame is what lets its test pass and its point be appended at index
    // 1002.
    pty.Send(QByteArray(1, '\0'));
    ASSERT_TRUE(WaitForCount(1003));
    EXPECT_EQ(traces[0].GetDataY(1002), 3.0);
    EXPECT_EQ(traces[0].GetDataX(1002), 1002.0);
}

TEST_F(AcquisitionRunTest, StopKeepsTheDataAndTheNextRunStartsAfresh) {
    ASSERT_TRUE(StartRun());
    pty.ReceiveAtLeast(17);
    pty.Send(Frame(mode, {7, 7, 7, 7}) + Frame(mode, {8, 8, 8, 8}));
    ASSERT_TRUE(WaitForCount(1001));
    run.Stop();
    EXPECT_EQ(traces.GetCount(), 1001);
    EXPECT_EQ(traces[0].GetDataY(1000), 7.0);

    ASSERT_TRUE(StartRun());
    // A new start clears the earlier points and fills again, so the old sample at 1000 is gone.
    EXPECT_EQ(traces.GetCount(), 1000);
    EXPECT_EQ(run.SampleCounter(), 1000u);
    pty.ReceiveAtLeast(17);
    pty.Send(Frame(mode, {9, 9, 9, 9}) + QByteArray(1, '\0'));
    ASSERT_TRUE(WaitForCount(1001));
    EXPECT_EQ(traces[0].GetDataX(1000), 1000.0);
    EXPECT_EQ(traces[0].GetDataY(1000), 9.0);
}

// A frame that fails its test is marked before the point that follows it; the failed tests of
// joining a target already sending are not, and a new run forgets the marks.
TEST_F(AcquisitionRunTest, FailedTestsAreMarkedWhereTheyHappened) {
    mode = LinkMode::Crc16;
    ASSERT_TRUE(StartRun());
    pty.ReceiveAtLeast(18);
    QByteArray lost = Frame(mode, {4, 4, 4, 4});
    // Flipping one bit of a byte inside the frame makes it fail its test.
    lost[3] = static_cast<char>(lost[3] ^ 0x10);
    // The three stray bytes stand for joining a target that is already sending; the trailing zero
    // byte lets frame 6 through.
    pty.Send(QByteArray("\x05\x06\x07", 3) + Frame(mode, {1, 1, 1, 1}) + Frame(mode, {2, 2, 2, 2}) +
             Frame(mode, {3, 3, 3, 3}) + lost + Frame(mode, {5, 5, 5, 5}) +
             Frame(mode, {6, 6, 6, 6}) + QByteArray(1, '\0'));
    ASSERT_TRUE(WaitForCount(1005));
    ASSERT_EQ(traces[0].GetDataY(1003), 5.0) << "points 1000..1004 hold frames 1, 2, 3, 5, 6";
    EXPECT_GT(run.FailedTests(), 0u);
    const FailedTestMarks& marks = run.FailedTestsAt();
    // These windows together place the mark in the gap after point 1002, where frame 4 was lost,
    // and find none near the start.
    EXPECT_TRUE(marks.Within(traces.Clears(), 1002, 1004)) << "frame 4 was lost between 3 and 5";
    EXPECT_TRUE(marks.Within(traces.Clears(), 900, 1005));
    EXPECT_FALSE(marks.Within(traces.Clears(), 1003, 1005));
    EXPECT_FALSE(marks.Within(traces.Clears(), 999, 1003)) << "joining costs no mark";
    run.Stop();

    ASSERT_TRUE(StartRun());
    EXPECT_FALSE(run.FailedTestsAt().Within(traces.Clears(), 900, 1005));
}

TEST_F(AcquisitionRunTest, DeviceLossStopsTheRunAndKeepsThePoints) {
    // Expects two changes: true at start, then false when the loss stops the run.
    QSignalSpy running(&run, &AcquisitionRun::RunningChanged);
    ASSERT_TRUE(StartRun());
    pty.ReceiveAtLeast(17);
    pty.Send(Frame(mode, {5, 5, 5, 5}) + QByteArray(1, '\0'));
    ASSERT_TRUE(WaitForCount(1001));
    pty.CloseMaster();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !run.IsRunning(); }, 3000));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(traces.GetCount(), 1001);
    EXPECT_EQ(dialogs.MessageTexts(),
              QStringList{QStringLiteral("Read %1 Err!").arg(pty.SlavePath())});
    ASSERT_EQ(running.size(), 2);
    EXPECT_FALSE(running.at(1).at(0).toBool());
}

TEST_F(AcquisitionRunTest, DeviceLostWhileTheAddressFrameGoesOutEndsTheRun) {
    // The far end hangs up after the first address byte.
    std::thread farEnd([this] {
        // Runs on its own thread because Start blocks while it writes the address frame.
        pty.ReceiveAtLeast(1);
        pty.CloseMaster();
    });
    EXPECT_FALSE(StartRun());
    farEnd.join();
    EXPECT_FALSE(run.IsRunning());
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(dialogs.MessageTexts(),
              QStringList{QStringLiteral("Read %1 Err!").arg(pty.SlavePath())});
}

TEST_F(AcquisitionRunTest, PortThatCannotOpenEndsRunAfterThePreFill) {
    settings.DevicePath = QStringLiteral("/dev/tracelet-no-such-port");
    // This earlier point must be gone after the failed start, which shows that the fill happens
    // before the port is opened.
    traces.AddPoint(1, {1, 1, 1, 1});
    EXPECT_FALSE(StartRun());
    EXPECT_FALSE(run.IsRunning());
    EXPECT_EQ(dialogs.MessageTexts(),
              QStringList{QStringLiteral("Open /dev/tracelet-no-such-port Err!")});
    EXPECT_EQ(traces.GetCount(), 1000);
    EXPECT_EQ(traces[0].GetDataY(0), 0.0);
}

TEST_F(AcquisitionRunTest, FailedAddressConversionEndsRunWithThePortOpen) {
    EXPECT_FALSE(run.Start({true, true, true, true}, [] { return false; }));
    EXPECT_FALSE(run.IsRunning());
    // The port stays open and nothing is written within 100 ms.
    EXPECT_TRUE(port.IsOpen());
    EXPECT_TRUE(pty.ReceiveAvailable(std::chrono::milliseconds(100)).isEmpty());
}

TEST_F(AcquisitionRunTest, ScreenWiderThanTheRingKeepsOnlyWhatTheRingHolds) {
    traces.SetRingBufferSize(1000);
    run.SetScreenWidth(2500);
    run.PrepareTraces({true, true, true, true});
    EXPECT_EQ(traces.GetCount(), 1000);
    // Only the ring's 1000 points are kept, so X runs from 2500 - 1000 = 1500 to 2499.
    EXPECT_EQ(traces[0].GetDataX(0), 1500.0);
    EXPECT_EQ(traces[3].GetDataX(999), 2499.0);
    EXPECT_EQ(run.SampleCounter(), 2500u);
}

TEST_F(AcquisitionRunTest, FrameLimitStopsAfterExactlyThatManyFrames) {
    run.SetFrameLimit(2);
    ASSERT_TRUE(StartRun());
    pty.ReceiveAtLeast(17);
    pty.Send(Frame(mode, {1, 1, 1, 1}) + Frame(mode, {2, 2, 2, 2}) + Frame(mode, {3, 3, 3, 3}) +
             Frame(mode, {4, 4, 4, 4}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !run.IsRunning(); }, 3000));
    // Two frames past the 1000 filled points; frames 3 and 4 are not decoded.
    EXPECT_EQ(traces.GetCount(), 1002);
    EXPECT_EQ(run.FramesDecoded(), 2u);
}

}  // namespace
}  // namespace tracelet
