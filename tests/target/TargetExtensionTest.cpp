/*
 * Tests the link extension's commands against the simulated target in both link modes, on
 * simulated time only. ExtendedTarget wraps one SimulatedTarget with a microsecond clock. Send
 * hands bytes to the target and moves the clock forward, and RunUntil advances it in 10 ms steps,
 * collecting transmitted bytes and splitting whole sample-frame lengths into frames. RunBurst
 * builds on these to gather one recording from RECORD to END. Most tests run in both Checksum and
 * Crc16; the last ones fix the mode to probe how the two receivers share the incoming bytes.
 */
#include "ExtensionFrames.h"
#include "target/SimulatedTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tracelet::target {
namespace {

using namespace extension;

// Addresses the tests watch and write. kResponse is kSetpoint + 2, so a 4-byte write at kSetpoint
// covers both words.
constexpr std::uint32_t kSine = 0x20000000;
constexpr std::uint32_t kSawtooth = 0x20000004;
constexpr std::uint32_t kSetpoint = 0x20000010;
constexpr std::uint32_t kResponse = 0x20000012;

// The simulated target at 115200 baud, 1 ms monitor period, read frame by frame from its first
// frame in `mode`: a frame takes less than a period, so the line is idle at 950 us past one.
class ExtendedTarget {
  public:
    // Sends an all-zero address frame, runs to 20'950 us and discards everything sent so far. Per
    // the class comment, that instant is 950 us past a period, when the line is idle, so later
    // reads start on a frame boundary.
    explicit ExtendedTarget(LinkMode mode) : mode_(mode), target_({115200, 8, 0, 0}) {
        Send(Addresses(mode, {0, 0, 0, 0}));
        now_ = 20'950;
        target_.AdvanceTo(now_);
        Bytes before(target_.PendingTransmitted());
        target_.TakeTransmitted(before);
    }

    // The clock only moves forward: it is taken to the arrival time SendFromHost returns, unless
    // it is already later.
    void Send(const Bytes& bytes) { now_ = std::max(now_, target_.SendFromHost(bytes)); }

    // Runs until `done` holds for the frames so far (at most `limitMicros` more), and returns
    // every frame since the last call.
    std::vector<Frame> RunUntil(const std::function<bool(const std::vector<Frame>&)>& done,
                                std::int64_t limitMicros = 20'000'000) {
        // frames holds only this call's frames. Bytes of a frame cut off by a step stay in
        // pending_ for the next step or call.
        std::vector<Frame> frames;
        const std::int64_t end = now_ + limitMicros;
        while (now_ < end && !done(frames)) {
            // done is checked only between 10 ms steps, so a call can return up to one step of
            // extra frames, and limitMicros is in effect rounded up to whole steps.
            now_ += 10'000;
            target_.AdvanceTo(now_);
            Bytes bytes(target_.PendingTransmitted());
            bytes.resize(target_.TakeTransmitted(bytes));
            pending_.insert(pending_.end(), bytes.begin(), bytes.end());
            // Splits only a whole multiple of the sample-frame length, so replies must have that
            // length too or SplitFrames fails the test. For example, with 2L + 3 bytes pending and
            // L the sample-frame length, 2L bytes are split and 3 are kept.
            const std::size_t whole = pending_.size() - pending_.size() % SampleFrameLength(mode_);
            EXPECT_TRUE(SplitFrames({pending_.data(), whole}, mode_, frames))
                << "a frame that is neither a sample frame nor a reply";
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(whole));
        }
        return frames;
    }

    std::vector<Frame> RunFor(std::int64_t micros) {
        return RunUntil([](const auto&) { return false; }, micros);
    }

    // The replies among `count` more of them.
    std::vector<Frame> Replies(std::size_t count) {
        // Runs until at least count replies have come, then keeps only the replies. Sample frames
        // are dropped, and extra replies that arrived in the last step are kept, so the result can
        // hold more than count.
        std::vector<Frame> replies;
        for (const Frame& f : RunUntil([count](const auto& frames) {
                 return std::count_if(frames.begin(), frames.end(), [](const Frame& f) {
                            return f.Reply;
                        }) >= static_cast<std::ptrdiff_t>(count);
             })) {
            if (f.Reply) {
                replies.push_back(f);
            }
        }
        return replies;
    }

    LinkMode Mode() const { return mode_; }

  private:
    LinkMode mode_;
    SimulatedTarget target_;
    std::int64_t now_ = 0;
    Bytes pending_;
};

// Reply codes in arrival order; sample frames are skipped.
std::vector<std::uint8_t> CodesOf(const std::vector<Frame>& frames) {
    std::vector<std::uint8_t> codes;
    for (const Frame& f : frames) {
        if (f.Reply) {
            codes.push_back(f.Code());
        }
    }
    return codes;
}

class Extension : public ::testing::TestWithParam<LinkMode> {};

// Names each instance after its mode, so failures show which link mode broke.
INSTANTIATE_TEST_SUITE_P(Modes, Extension, ::testing::Values(LinkMode::Checksum, LinkMode::Crc16),
                         [](const auto& info) {
                             return info.param == LinkMode::Crc16 ? "Crc16" : "Checksum";
                         });

TEST_P(Extension, HelloIsAnsweredWithInfoThenPeriodBeforeAnyLiveFrame) {
    ExtendedTarget target(GetParam());
    // Channel 0 watches the sine, so live frames are already flowing when HELLO arrives.
    target.Send(Addresses(GetParam(), {kSine, 0, 0, 0}));
    target.RunFor(50'000);
    target.Send(Hello(GetParam()));
    const auto frames = target.RunUntil([](const auto& f) { return f.size() >= 6; });
    const auto first =
        std::find_if(frames.begin(), frames.end(), [](const Frame& f) { return f.Reply; });
    ASSERT_NE(first, frames.end());
    ASSERT_LT(first + 1, frames.end());
    EXPECT_EQ(first->Code(), kInfo);
    EXPECT_EQ(first->Payload[2], 1) << "extension version";
    EXPECT_EQ(first->Payload[3], 0x03) << "WRITE and RECORD";
    EXPECT_EQ(first->Field16(4), 4096) << "recorder capacity";
    EXPECT_TRUE((first + 1)->Reply);
    EXPECT_EQ((first + 1)->Code(), kPeriod);
    EXPECT_EQ((first + 1)->Field32(2), 1'000'000u) << "1 ms in ns";
    // Among the first six or more frames after HELLO, INFO and PERIOD are the only replies.
    EXPECT_FALSE(std::any_of(first + 2, frames.end(), [](const Frame& f) { return f.Reply; }));
}

TEST_P(Extension, WriteIsReadBackOrRefused) {
    struct Case {
        std::uint32_t address;
        std::uint8_t size;
        std::uint32_t value;
        std::uint8_t status;
        std::uint32_t readBack;
    };
    // status 0 means accepted, 1 means refused by the board and 2 means a bad size. readBack is
    // what the reply reports at the address, 0 when refused; for example, a 2-byte write of
    // 0xFFFF8000 reads back 0x8000.
    const Case cases[] = {
        {kSetpoint, 2, 1234, 0, 1234},
        {kSetpoint, 2, 0xFFFF8000, 0, 0x8000},      // the low two bytes only
        {kSetpoint, 4, 0x00070005, 0, 0x00070005},  // setpoint and response at once
        {kResponse + 1, 1, 0xAB, 0, 0xAB},
        {kSetpoint, 3, 1, 2, 0},      // bad size
        {0, 2, 1, 1, 0},              // the board refuses: no variable there
        {kSine, 2, 1, 1, 0},          // computed, not stored
        {kResponse + 1, 2, 1, 1, 0},  // unaligned
    };
    ExtendedTarget target(GetParam());
    // One target serves all cases, so writes accumulate, and each reply is awaited before the next
    // write goes out.
    for (const Case& c : cases) {
        target.Send(Write(GetParam(), c.address, c.size, c.value));
        const auto replies = target.Replies(1);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].Code(), kWritten);
        EXPECT_EQ(replies[0].Payload[2], c.status)
            << "address " << c.address << " size " << int{c.size};
        EXPECT_EQ(replies[0].Payload[3], c.size);
        EXPECT_EQ(replies[0].Field32(4), c.readBack) << "address " << c.address;
    }
}

TEST_P(Extension, WrittenSetpointShowsInLiveFrames) {
    ExtendedTarget target(GetParam());
    target.Send(Addresses(GetParam(), {kSetpoint, kResponse, 0, 0}));
    target.Send(Write(GetParam(), kSetpoint, 2, 1600));
    // 500 ms at a 1 ms period is about 500 monitor calls. That is enough for the response to stop
    // 15 short of 1600, where 15 / 16 truncates to 0.
    const auto frames = target.RunFor(500'000);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().Value(0), 1600);
    EXPECT_EQ(frames.back().Value(1), 1585) << "settled where a sixteenth of the gap rounds to 0";
}

// A PC sends its address frame and HELLO back to back. In CRC16 the checksum receiver, which
// sees every byte too, must not take 17 bytes across the two frames for an address frame: with
// these addresses such a window passes its test.
TEST_P(Extension, AddressesAndHelloBackToBackKeepTheAddresses) {
    ExtendedTarget target(GetParam());
    target.RunFor(600'000);  // the receivers restart after 500 periods without a byte
    Bytes line = Addresses(GetParam(), {kSetpoint, kResponse, 0, 0});
    const Bytes hello = Hello(GetParam());
    line.insert(line.end(), hello.begin(), hello.end());
    // Both frames go in one send, so no idle gap separates them for the receivers.
    target.Send(line);
    EXPECT_EQ(CodesOf(target.Replies(2)), (std::vector<std::uint8_t>{kInfo, kPeriod}));
    target.Send(Write(GetParam(), kSetpoint, 2, 1234));
    EXPECT_EQ(CodesOf(target.Replies(1)), std::vector<std::uint8_t>{kWritten});
    const auto frames = target.RunFor(100'000);
    ASSERT_FALSE(frames.empty());
    // The last frame must be a sample frame whose channel 0 shows the written setpoint, which
    // holds only if the address frame kept its addresses.
    EXPECT_FALSE(frames.back().Reply);
    EXPECT_EQ(frames.back().Value(0), 1234);
}

// The burst of a recording: the replies and frames from RECORD to END.
struct Burst {
    // Reply codes after ARMED and before DATA, such as WRITTEN and TRIGGERED.
    std::vector<std::uint8_t> replyCodes;  // before DATA
    Frame data;
    std::vector<Frame> samples;  // between DATA and END
    bool ended = false;
    // Set when a sample frame arrives before DATA, i.e. live frames went on while the recorder
    // filled.
    bool liveWhileFilling = false;
};

// Expects ARMED as the first reply, then runs afterArmed, which is where a test causes the
// trigger, then runs until END for at most the 20 s default. Frames are sorted in one pass: before
// DATA, replies go to replyCodes and sample frames set liveWhileFilling; after DATA, every frame
// up to END is a sample. If END never comes, ended stays false. Frames returned inside afterArmed
// are not seen, but replies to its sends arrive in the later run.
Burst RunBurst(ExtendedTarget& target, const RecordArguments& arguments,
               const std::function<void()>& afterArmed = {}) {
    Burst burst;
    target.Send(Record(target.Mode(), arguments));
    auto frames = target.Replies(1);
    EXPECT_EQ(CodesOf(frames), std::vector<std::uint8_t>{kArmed});
    if (afterArmed) {
        afterArmed();
    }
    const auto rest = target.RunUntil([](const auto& f) {
        return std::any_of(f.begin(), f.end(),
                           [](const Frame& x) { return x.Reply && x.Code() == kEnd; });
    });
    bool inBurst = false;
    for (const Frame& f : rest) {
        if (f.Reply && f.Code() == kData) {
            burst.data = f;
            inBurst = true;
        } else if (f.Reply && f.Code() == kEnd) {
            burst.ended = true;
            break;
        } else if (inBurst) {
            burst.samples.push_back(f);
        } else if (f.Reply) {
            burst.replyCodes.push_back(f.Code());
        } else {
            burst.liveWhileFilling = true;
        }
    }
    return burst;
}

TEST_P(Extension, RecordsTheStepResponseAtEveryMonitorCall) {
    ExtendedTarget target(GetParam());
    target.Send(Addresses(GetParam(), {kSetpoint, kResponse, 0, 0}));
    target.RunFor(20'000);
    RecordArguments arguments;
    arguments.Samples = 600;
    arguments.Channel = 0;
    arguments.EdgeCode = kRising;
    arguments.Level = 500;
    arguments.Pre = 100;
    const Burst burst = RunBurst(target, arguments, [&] {
        target.RunFor(300'000);  // more than P samples before the step
        target.Send(Write(GetParam(), kSetpoint, 2, 1000));
    });
    ASSERT_TRUE(burst.ended);
    // WRITTEN answers the write made inside afterArmed and is read by RunBurst's own run;
    // TRIGGERED follows it before DATA.
    EXPECT_EQ(burst.replyCodes, (std::vector<std::uint8_t>{kWritten, kTriggered}));
    EXPECT_TRUE(burst.liveWhileFilling);
    EXPECT_EQ(burst.data.Field16(2), 600);
    EXPECT_EQ(burst.data.Field16(4), 100) << "trigger index";
    // Field16(6) is the divider; these arguments leave it unset, and the reply must give 1.
    EXPECT_EQ(burst.data.Field16(6), 1);
    ASSERT_EQ(burst.samples.size(), 600u);
    // Pre = 100 puts the trigger at index 100, so sample 99 still has setpoint 0.
    EXPECT_EQ(burst.samples[99].Value(0), 0);
    EXPECT_EQ(burst.samples[100].Value(0), 1000);
    for (std::size_t i = 1; i < burst.samples.size(); ++i) {
        const int setpoint = burst.samples[i - 1].Value(0);
        const int response = burst.samples[i - 1].Value(1);
        ASSERT_EQ(burst.samples[i].Value(1), response + (setpoint - response) / 16)
            << "sample " << i;
    }
    // 1000 - 985 = 15, and 15 / 16 truncates to 0, so the response stays at 985.
    EXPECT_EQ(burst.samples.back().Value(1), 985) << "settled";
}

TEST_P(Extension, RecordWithoutTriggerStartsAtOnceAndTakesEveryDthCall) {
    ExtendedTarget target(GetParam());
    target.Send(Addresses(GetParam(), {kSawtooth, 0, 0, 0}));
    target.RunFor(20'000);
    RecordArguments arguments;
    arguments.Samples = 50;
    arguments.Divider = 3;
    const Burst burst = RunBurst(target, arguments);
    ASSERT_TRUE(burst.ended);
    // No trigger means no TRIGGERED reply, and nothing was written, so no reply at all comes
    // before DATA.
    EXPECT_TRUE(burst.replyCodes.empty());
    // 0xFFFF in the trigger-index field stands for a recording started without a trigger.
    EXPECT_EQ(burst.data.Field16(4), 0xFFFF);
    EXPECT_EQ(burst.data.Field16(6), 3);
    ASSERT_EQ(burst.samples.size(), 50u);
    for (std::size_t i = 1; i < burst.samples.size(); ++i) {
        // 3 steps of 257 on the sawtooth, wrapping as 16-bit words do.
        EXPECT_EQ(
            static_cast<std::uint16_t>(burst.samples[i].Value(0) - burst.samples[i - 1].Value(0)),
            std::uint16_t{3 * 257})
            << "sample " << i;
    }
}

// The edge rule is the PC trigger's: level, hysteresis, edge, signed or unsigned words.
TEST_P(Extension, TriggerSampleIsTheEdgeThePcWouldFind) {
    struct Case {
        const char* name;
        std::uint32_t address;
        Edge edge;
        std::int16_t level;
        std::uint16_t hysteresis;
        bool isUnsigned;
        std::function<bool(int before, int at)> isEdge;
    };
    const Case cases[] = {
        {"sine rising through 0", kSine, kRising, 0, 0, false,
         [](int b, int a) { return b < 0 && a >= 0; }},
        {"sine falling through 10000", kSine, kFalling, 10000, 5000, false,
         [](int b, int a) { return b >= 10000 && a < 10000; }},
        {"signed sawtooth falls at its wrap", kSawtooth, kFalling, 1000, 0, false,
         [](int, int a) { return a == -32768; }},
        {"unsigned sawtooth falls half-way", kSawtooth, kFalling, 1000, 0, true,
         [](int, int a) { return a == 128; }},
        {"sine either way through 0", kSine, kEither, 0, 100, false,
         [](int b, int a) { return (b < 0) != (a < 0); }},
    };
    for (const Case& c : cases) {
        // A fresh target per case, so no addresses or recording carry from one case into the next.
        ExtendedTarget target(GetParam());
        target.Send(Addresses(GetParam(), {c.address, 0, 0, 0}));
        target.RunFor(20'000);
        RecordArguments arguments;
        arguments.Samples = 40;
        arguments.Pre = 20;
        arguments.Channel = 0;
        arguments.EdgeCode = c.edge;
        arguments.Level = c.level;
        arguments.Hysteresis = c.hysteresis;
        arguments.Unsigned = c.isUnsigned;
        const Burst burst = RunBurst(target, arguments);
        ASSERT_EQ(burst.samples.size(), 40u) << c.name;
        EXPECT_EQ(burst.replyCodes, std::vector<std::uint8_t>{kTriggered}) << c.name;
        // With Pre = 20, samples 19 and 20 straddle the trigger; isEdge checks the pair against
        // the rule each case states.
        EXPECT_TRUE(c.isEdge(burst.samples[19].Value(0), burst.samples[20].Value(0)))
            << c.name << ": " << burst.samples[19].Value(0) << " then "
            << burst.samples[20].Value(0);
    }
}

TEST_P(Extension, BadRecordArgumentsAreRefused) {
    auto with = [](auto change) {
        RecordArguments arguments;
        arguments.Channel = 0;
        change(arguments);
        return arguments;
    };
    // Each case changes one field from the defaults with channel 0. 4097 is one over the capacity
    // INFO reports, and Pre equal to Samples leaves no sample after the trigger.
    const RecordArguments cases[] = {
        with([](auto& a) { a.Samples = 4097; }),  // over the capacity
        with([](auto& a) { a.Samples = 0; }),     with([](auto& a) { a.Divider = 0; }),
        with([](auto& a) { a.Pre = a.Samples; }), with([](auto& a) { a.Channel = 4; }),
        with([](auto& a) { a.EdgeCode = 3; }),
    };
    ExtendedTarget target(GetParam());
    for (const RecordArguments& arguments : cases) {
        target.Send(Record(GetParam(), arguments));
        const auto replies = target.Replies(1);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].Code(), kAborted);
        EXPECT_EQ(replies[0].Payload[2], 2) << "bad arguments";
    }
}

TEST_P(Extension, AbortAndNewAddressesEndARecording) {
    ExtendedTarget target(GetParam());
    RecordArguments waiting;  // a trigger that never comes: the setpoint stays 0
    waiting.Channel = 0;
    waiting.Level = 100;

    // RECORD and ABORT go out back to back; both replies must come, in that order.
    target.Send(Record(GetParam(), waiting));
    target.Send(Abort(GetParam()));
    EXPECT_EQ(CodesOf(target.Replies(2)), (std::vector<std::uint8_t>{kArmed, kAborted}));

    target.Send(Record(GetParam(), waiting));
    // A new address frame while armed also ends the recording, and ABORTED then carries status 1.
    target.Send(Addresses(GetParam(), {kSine, 0, 0, 0}));
    const auto replies = target.Replies(2);
    ASSERT_EQ(CodesOf(replies), (std::vector<std::uint8_t>{kArmed, kAborted}));
    EXPECT_EQ(replies[1].Payload[2], 1) << "new address frame";

    target.Send(Abort(GetParam()));  // nothing to end: answered all the same
    const auto idle = target.Replies(1);
    ASSERT_EQ(CodesOf(idle), std::vector<std::uint8_t>{kAborted});
    // Status 0 means nothing was recording, and an aborted recording never sends DATA.
    EXPECT_EQ(idle[0].Payload[2], 0);
    EXPECT_FALSE(
        std::any_of(idle.begin(), idle.end(), [](const Frame& f) { return f.Code() == kData; }));
}

// A command of a later version (or a damaged frame that passes as one) gets no reply and leaves
// the link mode alone.
TEST(ExtensionCommands, UnknownOpcodeChangesNothing) {
    ExtendedTarget target(LinkMode::Checksum);
    // Opcode 0x09, framed for CRC16, is sent to a target in checksum mode.
    target.Send(Command(0x09, LinkMode::Crc16));
    const auto frames = target.RunFor(100'000);  // frames of the checksum mode only
    // More than 50 frames in 100 ms at a 1 ms period shows that checksum-mode sample frames still
    // split, and none of them is a reply.
    ASSERT_GT(frames.size(), 50u);
    EXPECT_TRUE(CodesOf(frames).empty());
}

// The checksum receiver sees the first 17 bytes of every CRC16 frame; when they pass as a
// checksum command by chance, the command still counts once.
TEST(ExtensionInCrc16, CommandWhoseHeadPassesAsChecksumCommandCountsOnce) {
    RecordArguments arguments;
    arguments.Channel = 0;
    arguments.Level = 0;
    Bytes command;
    // Tries levels until byte 16 of the CRC16 RECORD frame equals Sum8 of its first 16 bytes XOR
    // 0xFF, which is the head's match as a checksum command.
    for (int level = 1; level < 30000; ++level) {
        arguments.Level = static_cast<std::int16_t>(level);
        command = Record(LinkMode::Crc16, arguments);
        if (command[16] == (Sum8(command.data(), 16) ^ 0xFF)) {
            break;
        }
    }
    // Fails when no level below 30000 gives that match.
    ASSERT_EQ(command[16], Sum8(command.data(), 16) ^ 0xFF) << "no such level";

    ExtendedTarget target(LinkMode::Crc16);
    target.RunFor(600'000);  // both receivers start afresh after 500 idle periods
    target.Send(command);
    const auto frames = target.RunFor(100'000);
    // Exactly one ARMED: the command is acted on once, not once per receiver.
    EXPECT_EQ(CodesOf(frames), std::vector<std::uint8_t>{kArmed});
}

// Once in 256 CRC16 commands the first 17 bytes pass the checksum receiver's test for an
// address frame; the write must neither replace the watched addresses nor be lost.
TEST(ExtensionInCrc16, CommandWhoseHeadPassesAsChecksumAddressFrameKeepsTheAddresses) {
    Bytes command;
    std::uint32_t value = 1;
    // The same search over the written value, this time matching byte 16 against the plain Sum8,
    // the head's match as a checksum address frame.
    for (; value < 30000; ++value) {
        command = Write(LinkMode::Crc16, kSetpoint, 2, value);
        if (command[16] == Sum8(command.data(), 16)) {
            break;
        }
    }
    ASSERT_EQ(command[16], Sum8(command.data(), 16)) << "no such value";

    ExtendedTarget target(LinkMode::Crc16);
    target.RunFor(600'000);
    Bytes line = Addresses(LinkMode::Crc16, {kSetpoint, kResponse, 0, 0});
    const Bytes hello = Hello(LinkMode::Crc16);
    line.insert(line.end(), hello.begin(), hello.end());
    target.Send(line);
    EXPECT_EQ(CodesOf(target.Replies(2)), (std::vector<std::uint8_t>{kInfo, kPeriod}));
    target.Send(command);
    EXPECT_EQ(CodesOf(target.Replies(1)), std::vector<std::uint8_t>{kWritten});
    const auto frames = target.RunFor(100'000);
    ASSERT_FALSE(frames.empty());
    EXPECT_FALSE(frames.back().Reply);
    // Channel 0 must still be the setpoint and show the written value, read as a signed 16-bit
    // word.
    EXPECT_EQ(frames.back().Value(0), static_cast<std::int16_t>(value)) << "setpoint still CH1";
}

}  // namespace
}  // namespace tracelet::target
