/*
 * Drives AcquisitionRun and TargetLink over a pseudo-terminal, with each test playing the target:
 * it sends reply and sample frames and reads the commands the host writes. The fixture collects
 * every TargetLink signal into a vector or list, and tests wait on those with QTest::qWaitFor. The
 * run shares the port with the link; on Start it sends the address frame and, when a link is set,
 * HELLO after it. Each test runs once per LinkMode.
 */
#include "acquisition/AcquisitionRun.h"
#include "acquisition/TargetLink.h"
#include "common/RecordingDialogs.h"
#include "serial/SerialPort.h"

#include "PeerFrames.h"
#include "PseudoTerminal.h"

#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace tracelet {
namespace {

using testing::CommandBytes;
using testing::ReplyBytes;
using testing::SampleFrameBytes;

// The run with the extension in use, against a target played byte by byte on a pty. Every
// reply is followed by a live frame, as a target streaming its addresses sends: the decoder
// tests a frame when the next byte arrives.
class TargetLinkTest : public ::testing::TestWithParam<LinkMode> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pty.IsValid());
        settings.DevicePath = pty.SlavePath();
        // 20000 points leave room for every live frame these tests send.
        traces.SetRingBufferSize(20000);
        run.SetScreenWidth(0);
        // With the link set, Start sends HELLO after the address frame; a test that unsets the
        // link sees the address frame alone.
        run.SetTargetLink(&link);
        QObject::connect(&link, &TargetLink::Described,
                         [this](const TargetInfo& info) { described.push_back(info); });
        QObject::connect(&link, &TargetLink::WriteFinished,
                         [this](const WriteResult& result) { writes.push_back(result); });
        QObject::connect(&link, &TargetLink::RecordStateChanged,
                         [this](RecordState state) { states.push_back(state); });
        QObject::connect(&link, &TargetLink::BurstReceived,
                         [this](const Burst& burst) { bursts.push_back(burst); });
        QObject::connect(&link, &TargetLink::RecordEnded,
                         [this](const QString& text) { ended.append(text); });
        QObject::connect(&link, &TargetLink::Failed,
                         [this](const QString& text) { failures.append(text); });
    }

    // RUN: the address frame, then HELLO.
    void StartAndReadHello() {
        // Only channel 1 is enabled.
        ASSERT_TRUE(run.Start({true, false, false, false}, [] { return true; }));
        const QByteArray hello = CommandBytes(HelloCommand(mode));
        // The address frame and HELLO are read together, and only the part after the address frame
        // is compared.
        const QByteArray line = pty.ReceiveAtLeast(AddressFrameLength(mode) + hello.size());
        EXPECT_EQ(line.mid(static_cast<qsizetype>(AddressFrameLength(mode))), hello);
    }

    void Describe() {
        StartAndReadHello();
        // Info and then Period describe the target. The trailing live frame lets Period be tested,
        // and is itself held until another byte arrives.
        pty.Send(ReplyBytes(mode, ReplyCode::Info, {1, 0x03, 0x00, 0x10}) +
                 ReplyBytes(mode, ReplyCode::Period, {0x50, 0xC3, 0, 0}) + Live(1));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !described.empty(); }, 5000));
    }

    QByteArray Live(std::int16_t value) { return SampleFrameBytes(mode, {value, 0, 0, 0}); }

    bool WaitForPoints(std::int32_t count) {
        return QTest::qWaitFor([&] { return traces.GetCount() >= count; }, 5000);
    }

    testing::PseudoTerminal pty;
    PortSettings settings;
    RecordingDialogs dialogs;
    ChannelTraces traces;
    ChannelConfigs configs = DefaultChannelConfigs();
    // mode is declared before run and link, so both are built with the test's parameter.
    LinkMode mode = GetParam();
    SerialPort port{settings, dialogs};
    AcquisitionRun run{traces, configs, port, mode, dialogs};
    TargetLink link{port, mode};

    std::vector<TargetInfo> described;
    std::vector<WriteResult> writes;
    std::vector<RecordState> states;
    std::vector<Burst> bursts;
    QStringList ended;
    QStringList failures;
};

TEST_P(TargetLinkTest, HelloIsAnsweredWithInfoAndPeriodBesideLiveFrames) {
    StartAndReadHello();
    // Live(9) has no byte after it, so only 7 and 8 reach the trace. The replies between the live
    // frames must add no points.
    pty.Send(Live(7) + ReplyBytes(mode, ReplyCode::Info, {1, 0x03, 0x00, 0x10}) +
             ReplyBytes(mode, ReplyCode::Period, {0x50, 0xC3, 0, 0}) + Live(8) + Live(9));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !described.empty(); }, 5000));
    ASSERT_TRUE(WaitForPoints(2));
    EXPECT_EQ(described[0].Version, 1);
    EXPECT_TRUE(described[0].CanWrite());
    EXPECT_TRUE(described[0].CanRecord());
    EXPECT_EQ(described[0].Capacity, 4096);
    // Period's bytes 50 C3 00 00 read little-endian give 50000.
    EXPECT_EQ(described[0].PeriodNs, 50000u);
    ASSERT_TRUE(link.Info().has_value());
    // The replies are no points and no failed tests.
    EXPECT_EQ(traces[0].GetDataY(0), 7.0);
    EXPECT_EQ(traces[0].GetDataY(1), 8.0);
    EXPECT_EQ(run.FailedTests(), 0u);
    EXPECT_TRUE(failures.isEmpty());
}

TEST_P(TargetLinkTest, ATargetWithoutTheExtensionIsToldBySilence) {
    // A short reply timeout makes the missing answer show quickly.
    link.SetReplyTimeout(200);
    StartAndReadHello();
    // A plain target keeps streaming and ignores HELLO.
    pty.Send(Live(1) + Live(2) + Live(3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.isEmpty(); }, 5000));
    // The text is checked both against the constant and word for word.
    EXPECT_EQ(failures, QStringList{TargetLink::kNoExtensionText});
    EXPECT_EQ(failures[0], "The target did not answer: its firmware has no extension");
    EXPECT_TRUE(described.empty());
}

// A reply lost on the line (the decoder still joining) is asked for again.
TEST_P(TargetLinkTest, AnUnansweredHelloIsSentAgain) {
    link.SetReplyTimeout(300);
    StartAndReadHello();
    pty.Send(Live(1));
    const QByteArray hello = CommandBytes(HelloCommand(mode));
    QByteArray again;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Collects whatever has arrived, without blocking, until a whole HELLO's worth of
            // bytes has come.
            again += pty.ReceiveAvailable(std::chrono::milliseconds(0));
            return again.size() >= hello.size();
        },
        5000));
    // The only bytes sent after the first HELLO are a second, identical HELLO.
    EXPECT_EQ(again, hello);
    pty.Send(ReplyBytes(mode, ReplyCode::Info, {1, 0x03, 0x00, 0x10}) +
             ReplyBytes(mode, ReplyCode::Period, {0x50, 0xC3, 0, 0}) + Live(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !described.empty(); }, 5000));
    EXPECT_TRUE(failures.isEmpty());
}

TEST_P(TargetLinkTest, WithoutALinkTheRunSendsOnlyTheAddressFrameAndTakesRepliesAsNoise) {
    run.SetTargetLink(nullptr);
    ASSERT_TRUE(run.Start({true, false, false, false}, [] { return true; }));
    EXPECT_EQ(pty.ReceiveAtLeast(AddressFrameLength(mode)).size(),
              static_cast<qsizetype>(AddressFrameLength(mode)));
    // 300 ms of silence shows that no HELLO follows.
    EXPECT_TRUE(pty.ReceiveAvailable(std::chrono::milliseconds(300)).isEmpty());
    const QByteArray info = ReplyBytes(mode, ReplyCode::Info, {1, 3, 0, 0x10});
    pty.Send(Live(1) + info + Live(2) + Live(3));
    ASSERT_TRUE(WaitForPoints(2));
    EXPECT_EQ(traces[0].GetDataY(1), 2.0);
    // The Info reply is taken as noise, each of its bytes one failed test. Live(3) is still
    // untested, so only two points arrive.
    EXPECT_EQ(run.FailedTests(), static_cast<std::uint64_t>(info.size()));
    EXPECT_TRUE(described.empty());
}

TEST_P(TargetLinkTest, WritesAreAnsweredWithTheirStatusAndReadBack) {
    struct Case {
        const char* name;
        std::uint8_t status;
        std::uint32_t readBack;
        QString problem;
    };
    // Status 0 with a matching read back gives no problem, and statuses 1 and 2 give their
    // refusals. Status 0 with 0x1230 gives the mismatch text, which shows both values.
    const Case cases[] = {
        {"done", 0, 0xFFFF1234, {}},  // only the low `size` bytes are compared
        {"refused", 1, 0, "The target refused to write at 0x20000010"},
        {"bad size", 2, 0, "The target refused to write 2 bytes at once"},
        {"differs", 0, 0x1230,
         "The value read back at 0x20000010 (0x1230) differs from the value written (0x1234)"},
    };
    Describe();
    // Drops the address frame and HELLO still waiting on the line, so the next read starts at the
    // write command.
    pty.ReceiveAvailable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writes.clear();
        ASSERT_TRUE(link.Write(0x20000010, 2, 0x1234));
        // One write at a time: a second one waits for the first's answer.
        EXPECT_FALSE(link.Write(0x20000012, 2, 1));
        const QByteArray command = CommandBytes(WriteCommand(0x20000010, 2, 0x1234, mode));
        EXPECT_EQ(pty.ReceiveAtLeast(static_cast<std::size_t>(command.size())), command);
        const std::uint32_t r = c.readBack;
        // The Written reply carries the status, size 2 and the read back as four little-endian
        // bytes; Live(0) then lets the reply be tested.
        pty.Send(ReplyBytes(
                     mode, ReplyCode::Written,
                     {c.status, 2, static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(r >> 8),
                      static_cast<std::uint8_t>(r >> 16), static_cast<std::uint8_t>(r >> 24)}) +
                 Live(0));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !writes.empty(); }, 5000));
        EXPECT_EQ(writes[0].Status, c.status);
        EXPECT_EQ(writes[0].ReadBack, c.readBack);
        EXPECT_EQ(writes[0].Problem(), c.problem);
        // The answer frees the link for the next case's Write.
        EXPECT_FALSE(link.WritePending());
    }
    EXPECT_TRUE(failures.isEmpty());
}

TEST_P(TargetLinkTest, AWriteWithoutAnswerTimesOutAndFreesTheNext) {
    Describe();
    link.SetReplyTimeout(200);
    // No answer is ever sent, so the 200 ms timeout must end the write with a failure.
    ASSERT_TRUE(link.Write(0x100, 1, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.isEmpty(); }, 5000));
    EXPECT_EQ(failures, QStringList{"The target did not answer the write"});
    EXPECT_TRUE(link.Write(0x100, 1, 5));
}

// Puts three 16-bit arguments in order, each little-endian: n, trigger and d. The callers pass the
// sample count, the trigger index and the divider.
QByteArray DataReply(LinkMode mode, std::uint16_t n, std::uint16_t trigger, std::uint16_t d) {
    return ReplyBytes(mode, ReplyCode::Data,
                      {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                       static_cast<std::uint8_t>(trigger), static_cast<std::uint8_t>(trigger >> 8),
                       static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(d >> 8)});
}

TEST_P(TargetLinkTest, ABurstArrivesWholeApartFromTheLiveTraces) {
    Describe();
    pty.ReceiveAvailable();
    RecordRequest request;
    request.Samples = 5;
    request.Divider = 3;
    request.TriggerChannel = 0;
    request.PreTrigger = 2;
    link.Record(request);
    const QByteArray command = CommandBytes(RecordCommand(request, mode));
    EXPECT_EQ(pty.ReceiveAtLeast(static_cast<std::size_t>(command.size())), command);
    // Live(100) lets the Armed reply be tested, and becomes the second live point.
    pty.Send(ReplyBytes(mode, ReplyCode::Armed) + Live(100));
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.State() == RecordState::Armed; }, 5000));
    // Triggered comes first, then the live Live(101), then the Data reply announcing 5 samples,
    // trigger index 2 and divider 3. The five sample frames after it belong to the burst, not the
    // live traces.
    QByteArray burst =
        ReplyBytes(mode, ReplyCode::Triggered) + Live(101) + DataReply(mode, 5, 2, 3);
    for (std::int16_t i = 0; i < 5; ++i) {
        burst += SampleFrameBytes(mode, {i, static_cast<std::int16_t>(-i), 0, 0});
    }
    // End closes the burst. Live(102) lets End be tested and is a live point, while Live(103)
    // stays untested.
    pty.Send(burst + ReplyBytes(mode, ReplyCode::End) + Live(102) + Live(103));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bursts.empty(); }, 5000));
    const Burst& got = bursts[0];
    EXPECT_TRUE(got.Whole);
    ASSERT_EQ(got.Samples.size(), 5u);
    EXPECT_EQ(got.Samples[4], (SampleValues{4, -4, 0, 0}));
    EXPECT_EQ(got.TriggerIndex, std::optional<std::uint16_t>(2));
    EXPECT_EQ(got.Divider, 3);
    EXPECT_EQ(states, (std::vector<RecordState>{RecordState::Requested, RecordState::Armed,
                                                RecordState::Triggered, RecordState::Receiving,
                                                RecordState::Idle}));
    // The live traces got the live frames only.
    ASSERT_TRUE(WaitForPoints(4));
    // 1 is Describe's Live(1), tested when the Armed reply's first byte arrived.
    const double live[] = {1, 100, 101, 102};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(traces[0].GetDataY(i), live[i]) << i;
    }
    // Four points: the five burst frames and the untested Live(103) never reached the traces.
    EXPECT_EQ(traces.GetCount(), 4);
}

TEST_P(TargetLinkTest, ABurstWithALostOrFailedFrameIsNotWhole) {
    struct Case {
        const char* name;
        int dropBytes;  // of the third burst frame
    };
    for (const Case c : {Case{"frame lost", -1}, Case{"bytes lost", 3}}) {
        SCOPED_TRACE(c.name);
        bursts.clear();
        Describe();
        link.Record(RecordRequest{});
        pty.ReceiveAtLeast(AddressFrameLength(mode));
        pty.Send(ReplyBytes(mode, ReplyCode::Armed) + Live(0));
        QByteArray burst = DataReply(mode, 4, kNoTriggerIndex, 1);
        for (std::int16_t i = 0; i < 4; ++i) {
            QByteArray frame = SampleFrameBytes(mode, {i, 0, 0, 0});
            if (i == 2) {
                // -1 removes the third frame entirely. 3 cuts its first three bytes, leaving a
                // partial frame the decoder cannot pass.
                frame = c.dropBytes < 0 ? QByteArray() : frame.mid(c.dropBytes);
            }
            burst += frame;
        }
        pty.Send(burst + ReplyBytes(mode, ReplyCode::End) + Live(0) + Live(0));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !bursts.empty(); }, 5000));
        EXPECT_FALSE(bursts[0].Whole);
        EXPECT_LT(bursts[0].Samples.size(), 4u);
        // Stops the run so the next case's Describe starts it again.
        run.Stop();
        described.clear();
    }
}

TEST_P(TargetLinkTest, ABurstThatStopsArrivingEndsNotWhole) {
    Describe();
    link.Record(RecordRequest{});
    pty.Send(ReplyBytes(mode, ReplyCode::Armed) + Live(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.State() == RecordState::Armed; }, 5000));
    link.SetReplyTimeout(200);
    // Two of five frames, then the line goes quiet: the second is tested by no next byte.
    pty.Send(DataReply(mode, 5, kNoTriggerIndex, 1) + Live(1) + Live(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bursts.empty(); }, 5000));
    EXPECT_FALSE(bursts[0].Whole);
    EXPECT_EQ(bursts[0].Samples.size(), 1u);
    EXPECT_EQ(bursts[0].Expected, 5);
    EXPECT_EQ(link.State(), RecordState::Idle);
}

TEST_P(TargetLinkTest, RecordingRepliesEndItWithAMessage) {
    Describe();
    link.SetReplyTimeout(200);
    // Nothing is sent back, so the request times out.
    link.Record(RecordRequest{});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.isEmpty(); }, 5000));
    EXPECT_EQ(failures, QStringList{"The target did not answer the recording request"});
    EXPECT_EQ(link.State(), RecordState::Idle);
    // Restores the default so the Aborted replies below are waited for the usual time.
    link.SetReplyTimeout(TargetLink::kDefaultReplyTimeoutMs);

    const std::pair<std::uint8_t, QString> reasons[] = {
        {0, "The recording was aborted"},
        {1, "The recording ended: the channels' addresses changed"},
        {2, "The target refused the recording's settings"},
    };
    for (const auto& [reason, text] : reasons) {
        ended.clear();
        link.Record(RecordRequest{});
        // The reason byte is the Aborted reply's only argument. Each reason gives its own
        // RecordEnded text, and the link returns to Idle.
        pty.Send(ReplyBytes(mode, ReplyCode::Aborted, {reason}) + Live(0));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty(); }, 5000));
        EXPECT_EQ(ended, QStringList{text});
        EXPECT_EQ(link.State(), RecordState::Idle);
    }
}

TEST_P(TargetLinkTest, StopAbortsARecordingUnderWay) {
    Describe();
    link.Record(RecordRequest{});
    pty.Send(ReplyBytes(mode, ReplyCode::Armed) + Live(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.State() == RecordState::Armed; }, 5000));
    // Drops the commands sent so far, so the next read starts at what Stop sends.
    pty.ReceiveAvailable();
    run.Stop();
    const QByteArray abort = CommandBytes(AbortCommand(mode));
    // Stop while Armed sends AbortCommand, and the link is Idle as soon as Stop returns.
    EXPECT_EQ(pty.ReceiveAtLeast(static_cast<std::size_t>(abort.size())), abort);
    EXPECT_EQ(link.State(), RecordState::Idle);
    // A run without a recording stops without a word to the target.
    Describe();
    pty.ReceiveAvailable();
    run.Stop();
    // With no recording under way, Stop writes nothing within 200 ms.
    EXPECT_TRUE(pty.ReceiveAvailable(std::chrono::milliseconds(200)).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(BothModes, TargetLinkTest,
                         ::testing::Values(LinkMode::Checksum, LinkMode::Crc16),
                         [](const auto& info) {
                             // Names each instance after its mode.
                             return std::string(IsCrc16(info.param) ? "Crc16" : "Checksum");
                         });

}  // namespace
}  // namespace tracelet
