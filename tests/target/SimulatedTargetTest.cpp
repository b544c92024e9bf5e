#include "DemoWaveforms.h"
#include "acquisition/FrameDecoder.h"
#include "acquisition/LinkProtocol.h"
#include "target/SimulatedTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <vector>

namespace tracelet::target {
namespace {

using demo::ExpectedCosine;
using demo::ExpectedPosition;
using demo::ExpectedSawtooth;
using demo::ExpectedSine;
using demo::ExpectedSquare;
using demo::ExpectedSweep;
using demo::SamplesOf;

constexpr std::uint32_t kSine = 0x20000000;
constexpr std::uint32_t kSquare = 0x20000002;
constexpr std::uint32_t kSawtooth = 0x20000004;
constexpr std::uint32_t kNoise = 0x20000006;
constexpr std::uint32_t kCounter = 0x20000008;
constexpr std::uint32_t kCosine = 0x2000000A;
constexpr std::uint32_t kSweep = 0x2000000C;
constexpr std::uint32_t kPosition = 0x20000018;

using Bytes = std::vector<std::uint8_t>;

Bytes AddressFrameFor(std::array<std::uint32_t, 4> addresses, LinkMode mode) {
    const AddressFrame frame = BuildAddressFrame(addresses, {true, true, true, true}, mode);
    return Bytes(frame.View().begin(), frame.View().end());
}

bool PassesTrailer(std::span<const std::uint8_t> frame, LinkMode mode) {
    if (IsCrc16(mode)) {
        return CRC_CHECK(frame.data(), 8) == (frame[8] | (frame[9] << 8));
    }
    return Sum8(frame.data(), 8) == frame[8];
}

// A target on a fast line (115200 baud, 8N1): a 9-byte frame takes 781 us, a 10-byte one 868 us,
// so every 1 ms sample gets a frame, and at 950 us past a period the line is idle.
class TargetLine {
  public:
    explicit TargetLine(std::int32_t baud = 115200) : target_({baud, 8, 0, 0}) {}

    // Runs to `micros` and takes everything that has left the line.
    Bytes RunTo(std::int64_t micros) {
        target_.AdvanceTo(micros);
        return TakeAll();
    }

    Bytes TakeAll() {
        Bytes bytes(target_.PendingTransmitted());
        bytes.resize(target_.TakeTransmitted(bytes));
        return bytes;
    }

    void Send(const Bytes& bytes) { target_.Receive(bytes); }

    SimulatedTarget& Target() { return target_; }

  private:
    SimulatedTarget target_;
};

// Splits a gap-free stream into frames of the mode's length; every frame must pass its test.
std::vector<Bytes> WholeFrames(const Bytes& bytes, LinkMode mode) {
    const std::size_t length = SampleFrameLength(mode);
    EXPECT_EQ(bytes.size() % length, 0u) << "the stream does not end on a frame boundary";
    std::vector<Bytes> frames;
    for (std::size_t at = 0; at + length <= bytes.size(); at += length) {
        frames.emplace_back(bytes.begin() + at, bytes.begin() + at + length);
        EXPECT_TRUE(PassesTrailer(frames.back(), mode)) << "frame at byte " << at;
    }
    return frames;
}

class EitherMode : public ::testing::TestWithParam<LinkMode> {};

INSTANTIATE_TEST_SUITE_P(Modes, EitherMode, ::testing::Values(LinkMode::Checksum, LinkMode::Crc16),
                         [](const auto& info) {
                             return info.param == LinkMode::Crc16 ? "Crc16" : "Checksum";
                         });

TEST_P(EitherMode, AddressFrameGetsFramesOfItsModeFollowingTheDemoMap) {
    const LinkMode mode = GetParam();
    TargetLine line;
    line.RunTo(10'950);
    line.Send(AddressFrameFor({kSine, kSquare, kSawtooth, kNoise}, mode));

    // The monitor runs at 11 ms, 12 ms, ...; the one at 11 ms is the 11th period: sample 10.
    const std::vector<Bytes> frames = WholeFrames(line.RunTo(60'950), mode);
    ASSERT_EQ(frames.size(), 50u);
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const std::int64_t index = 10 + static_cast<std::int64_t>(k);
        const auto samples = SamplesOf(frames[k]);
        EXPECT_EQ(samples.values[0], ExpectedSine(index)) << "sample " << index;
        EXPECT_EQ(samples.values[1], ExpectedSquare(index)) << "sample " << index;
        EXPECT_EQ(samples.values[2], ExpectedSawtooth(index)) << "sample " << index;
        EXPECT_GE(samples.values[3], -5000);
        EXPECT_LE(samples.values[3], 5000);
    }
}

std::uint32_t WordPair(const demo::Samples& samples, int low) {
    return static_cast<std::uint16_t>(samples.values[low]) |
           std::uint32_t{static_cast<std::uint16_t>(samples.values[low + 1])} << 16;
}

// The 32-bit variables reach the PC as two channels, low word first, both halves of one sample;
// the cosine leads the sine by a quarter period, so the pair draws a circle.
TEST(DemoMap, ThirtyTwoBitVariablesArriveAsWordPairsOfOneSample) {
    TargetLine line;
    line.RunTo(10'950);
    line.Send(AddressFrameFor({kCosine, kSine, kSweep, kSweep + 2}, LinkMode::Crc16));
    const std::vector<Bytes> circle = WholeFrames(line.RunTo(13'950), LinkMode::Crc16);
    ASSERT_EQ(circle.size(), 3u);
    for (std::size_t k = 0; k < circle.size(); ++k) {
        const std::int64_t index = 10 + static_cast<std::int64_t>(k);
        const auto samples = SamplesOf(circle[k]);
        EXPECT_EQ(samples.values[0], ExpectedCosine(index)) << "sample " << index;
        EXPECT_EQ(samples.values[0], ExpectedSine(index + 250)) << "sample " << index;
        EXPECT_EQ(samples.values[1], ExpectedSine(index)) << "sample " << index;
        EXPECT_EQ(std::bit_cast<float>(WordPair(samples, 2)), ExpectedSweep(index))
            << "sample " << index;
    }

    // The sweep turns at +10 halfway through its 10000 samples; the position wraps past 2^31
    // after 42949 samples.
    line.RunTo(42'939'950);
    line.Send(AddressFrameFor({kSweep, kSweep + 2, kPosition, kPosition + 2}, LinkMode::Crc16));
    line.RunTo(42'940'950);
    std::vector<std::int32_t> positions;
    const std::vector<Bytes> frames = WholeFrames(line.RunTo(42'960'950), LinkMode::Crc16);
    ASSERT_EQ(frames.size(), 20u);
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const std::int64_t index = 42940 + static_cast<std::int64_t>(k);
        const auto samples = SamplesOf(frames[k]);
        EXPECT_EQ(std::bit_cast<float>(WordPair(samples, 0)), ExpectedSweep(index));
        positions.push_back(static_cast<std::int32_t>(WordPair(samples, 2)));
        EXPECT_EQ(positions.back(), ExpectedPosition(index)) << "sample " << index;
    }
    EXPECT_EQ(positions[9], 2147450000);
    EXPECT_EQ(positions[10], -2147467296);
}

TEST_P(EitherMode, AddressFrameWithBadTrailerKeepsPreviousAddresses) {
    const LinkMode mode = GetParam();
    TargetLine line;
    line.Send(AddressFrameFor({kSawtooth, 0, 0, 0}, mode));
    line.RunTo(600'950);  // past the idle restart, as between two runs on the PC
    Bytes damaged = AddressFrameFor({kCounter, kCounter, kCounter, kCounter}, mode);
    damaged.back() ^= 0x01;
    line.Send(damaged);

    const std::vector<Bytes> frames = WholeFrames(line.RunTo(610'950), mode);
    ASSERT_EQ(frames.size(), 10u);
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const auto samples = SamplesOf(frames[k]);
        EXPECT_EQ(samples.values[0], ExpectedSawtooth(600 + static_cast<std::int64_t>(k)));
        EXPECT_EQ(samples.values[1], 0);
    }
}

// The PC closes and reopens its port with another baud rate, as OK in the port dialog does
// during a run: the board keeps its addresses, mode, sample clock and counter.
TEST_P(EitherMode, ReopenedLineFindsTheBoardAsItWas) {
    const LinkMode mode = GetParam();
    const std::size_t length = SampleFrameLength(mode);
    TargetLine line;
    line.Send(AddressFrameFor({kCounter, kSine, 0, 0}, mode));
    const std::vector<Bytes> before = WholeFrames(line.RunTo(20'950), mode);
    ASSERT_EQ(before.size(), 20u);  // samples 0..19, counter 0..19
    line.Target().CloseLine();
    EXPECT_TRUE(line.RunTo(30'950).empty()) << "nothing reaches a closed port";
    // Frames at 21..30 ms went out unseen. At 57600 baud a frame takes two periods: the frames
    // that follow carry samples 30, 32, ...
    line.Target().OpenLine({57600, 8, 0, 0});
    const std::vector<Bytes> after = WholeFrames(line.RunTo(60'950), mode);
    ASSERT_EQ(after.size(), 15u);
    for (std::size_t k = 0; k < after.size(); ++k) {
        const auto samples = SamplesOf(after[k]);
        EXPECT_EQ(samples.values[0], static_cast<std::int16_t>(30 + k)) << "counter, frame " << k;
        EXPECT_EQ(samples.values[1], ExpectedSine(30 + 2 * static_cast<std::int64_t>(k)))
            << "sine, frame " << k;
    }

    // Reopened while a frame is on the line: its bytes that started before are lost (at 61.3 ms
    // the second is crossing), the rest of it arrives, and whole frames follow (sample 61 on).
    line.Target().CloseLine();
    line.Target().AdvanceTo(61'300);
    line.Target().OpenLine({115200, 8, 0, 0});
    const Bytes bytes = line.RunTo(70'950);
    const std::size_t tail = length - 2;
    ASSERT_EQ(bytes.size() % length, tail);
    const std::vector<Bytes> whole =
        WholeFrames(Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(tail), bytes.end()), mode);
    ASSERT_FALSE(whole.empty());
    EXPECT_EQ(SamplesOf(whole[0]).values[1], ExpectedSine(61));
}

TEST(SimulatedTargetTest, ReceptionRestartsAfter500IdlePeriods) {
    struct Case {
        LinkMode mode;
        std::int64_t idlePeriods;
        bool accepted;
    };
    for (const Case& c : {Case{LinkMode::Checksum, 499, false}, Case{LinkMode::Checksum, 500, true},
                          Case{LinkMode::Crc16, 499, false}, Case{LinkMode::Crc16, 500, true}}) {
        SCOPED_TRACE(::testing::Message()
                     << "mode " << static_cast<int>(c.mode) << ", idle " << c.idlePeriods);
        TargetLine line;
        line.RunTo(950);
        line.Send({0x55, 0x55, 0x55, 0x55, 0x55});  // a frame cut short
        const std::int64_t sent = 950 + c.idlePeriods * 1000;
        line.RunTo(sent);
        line.Send(AddressFrameFor({kSawtooth, 0, 0, 0}, c.mode));

        const Bytes bytes = line.RunTo(sent + 10'000);
        // Not accepted: the target goes on with zeros in checksum mode.
        const LinkMode answered = c.accepted ? c.mode : LinkMode::Checksum;
        const std::vector<Bytes> frames = WholeFrames(bytes, answered);
        ASSERT_EQ(frames.size(), 10u);
        const std::int64_t first = c.idlePeriods;  // sampled at the next period
        EXPECT_EQ(SamplesOf(frames[0]).values[0], c.accepted ? ExpectedSawtooth(first) : 0);
    }
}

// 306 bytes whose last byte completes a valid checksum frame (bytes 289..305) and a valid CRC16
// frame (bytes 288..305) at once. The CRC16 frame watches sine, square and sawtooth.
Bytes OneByteCompletesBothFrames() {
    Bytes stream(306, 0);
    std::uint8_t* x = stream.data() + 288;
    const Bytes sine = AddressFrameFor({kSine, kSquare, kSawtooth, 0}, LinkMode::Crc16);
    std::copy(sine.begin(), sine.begin() + 12, x);
    for (int free = 0; free < 0x10000; ++free) {
        x[12] = static_cast<std::uint8_t>(free);
        x[13] = static_cast<std::uint8_t>(free >> 8);
        const std::uint16_t crc = CRC_CHECK(x, 16);
        x[16] = static_cast<std::uint8_t>(crc);
        x[17] = static_cast<std::uint8_t>(crc >> 8);
        if (Sum8(x + 1, 16) == x[17]) {
            return stream;
        }
    }
    ADD_FAILURE() << "no such stream";
    return stream;
}

TEST(SimulatedTargetTest, AnswersInTheModeOfTheFrameAcceptedLast) {
    struct Case {
        const char* name;
        std::vector<Bytes> framesSentApart;  // 600 ms between them, as two RUNs would be
        LinkMode expected;
    };
    const Bytes crcSine = AddressFrameFor({kSine, kSquare, kSawtooth, 0}, LinkMode::Crc16);
    const Bytes sumSine = AddressFrameFor({kSine, kSquare, kSawtooth, 0}, LinkMode::Checksum);
    const Bytes crcZero = AddressFrameFor({0, 0, 0, 0}, LinkMode::Crc16);
    const Bytes sumZero = AddressFrameFor({0, 0, 0, 0}, LinkMode::Checksum);
    const Case cases[] = {
        {"crc16 then checksum", {crcZero, sumSine}, LinkMode::Checksum},
        {"checksum then crc16", {sumZero, crcSine}, LinkMode::Crc16},
        {"one byte completes both, crc16 wins", {OneByteCompletesBothFrames()}, LinkMode::Crc16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TargetLine line;
        std::int64_t now = 950;
        line.RunTo(now);
        for (const Bytes& frame : c.framesSentApart) {
            line.RunTo(now);
            line.Send(frame);
            now += 600'000;
        }
        line.RunTo(now);
        const std::vector<Bytes> frames = WholeFrames(line.RunTo(now + 5'000), c.expected);
        ASSERT_EQ(frames.size(), 5u);
        const std::int64_t index = now / 1000;
        const auto samples = SamplesOf(frames[0]);
        EXPECT_EQ(samples.values[0], ExpectedSine(index));
        EXPECT_EQ(samples.values[1], ExpectedSquare(index));
        EXPECT_EQ(samples.values[2], ExpectedSawtooth(index));
    }
}

TEST(SimulatedTargetTest, SlowLineSkipsSamplesButNeverFrames) {
    // 9600 baud 8N1: a 9-byte frame takes 9.375 ms, so one second carries at most 106 frames.
    TargetLine line(9600);
    line.Send(AddressFrameFor({kCounter, kSawtooth, 0, 0x20000001}, LinkMode::Checksum));
    const Bytes bytes = line.RunTo(1'000'000);
    EXPECT_LE(bytes.size(), 960u);

    const Bytes whole(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(bytes.size() % 9));
    const std::vector<Bytes> frames = WholeFrames(whole, LinkMode::Checksum);
    EXPECT_GE(frames.size(), 100u);
    EXPECT_LE(frames.size(), 106u);
    EXPECT_GE(line.Target().FramesSent(), frames.size());
    EXPECT_LE(line.Target().FramesSent(), frames.size() + 2);

    std::int64_t previousIndex = -1;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const auto samples = SamplesOf(frames[k]);
        EXPECT_EQ(static_cast<std::uint16_t>(samples.values[0]), k) << "counter gap at frame " << k;
        const std::int64_t index = (samples.values[1] + 32768) / 257;  // sawtooth step
        if (previousIndex >= 0) {
            // The line is never idle: each frame waits 9 or 10 periods for the one before.
            const std::int64_t step = (index - previousIndex + 256) % 256;
            EXPECT_TRUE(step == 9 || step == 10) << "step " << step << " at frame " << k;
        }
        previousIndex = index;
        EXPECT_EQ(samples.values[2], 0);
        EXPECT_EQ(samples.values[3], 0);  // an odd address is not on the map
    }
}

TEST(SimulatedTargetTest, FullQueueHoldsTheLineBackWithoutTearingFrames) {
    TargetLine line;
    line.Send(AddressFrameFor({kCounter, kSawtooth, 0, 0}, LinkMode::Crc16));
    line.Target().AdvanceTo(3'600'000'000);  // an hour with nobody reading
    EXPECT_LE(line.Target().PendingTransmitted(), 8192u);
    EXPECT_GT(line.Target().PendingTransmitted(), 8192u - 10);

    Bytes stream;
    std::int64_t now = 3'600'000'950;
    for (int step = 0; step < 200; ++step, now += 10'000) {
        Bytes chunk(1000);
        chunk.resize(line.Target().TakeTransmitted(chunk));
        stream.insert(stream.end(), chunk.begin(), chunk.end());
        line.Target().AdvanceTo(now);
    }
    const Bytes rest = line.TakeAll();
    stream.insert(stream.end(), rest.begin(), rest.end());

    const std::vector<Bytes> frames = WholeFrames(stream, LinkMode::Crc16);
    ASSERT_GT(frames.size(), 1000u);
    EXPECT_EQ(line.Target().FramesSent(), frames.size());
    bool skippedSamples = false;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const auto samples = SamplesOf(frames[k]);
        EXPECT_EQ(static_cast<std::uint16_t>(samples.values[0]), k) << "counter gap at frame " << k;
        if (k > 0) {
            const auto previous = SamplesOf(frames[k - 1]);
            skippedSamples |=
                samples.values[1] != static_cast<std::int16_t>(previous.values[1] + 257);
        }
    }
    EXPECT_TRUE(skippedSamples) << "the target sampled on while the queue was full";
}

TEST(SimulatedTargetTest, TargetsSideBySideKeepTheirOwnState) {
    TargetLine first;
    first.Send(AddressFrameFor({kCounter, kSine, 0, 0}, LinkMode::Crc16));
    first.RunTo(5'950);  // samples 0..4
    TargetLine second;   // created while the first runs: power-on state of its own
    second.RunTo(5'950);
    second.Send(AddressFrameFor({kCounter, 0, 0, 0}, LinkMode::Checksum));

    Bytes firstBytes;
    Bytes secondBytes;
    for (std::int64_t now = 6'950; now <= 20'950; now += 1000) {
        const Bytes a = first.RunTo(now);
        const Bytes b = second.RunTo(now);
        firstBytes.insert(firstBytes.end(), a.begin(), a.end());
        secondBytes.insert(secondBytes.end(), b.begin(), b.end());
    }
    const std::vector<Bytes> firstFrames = WholeFrames(firstBytes, LinkMode::Crc16);
    const std::vector<Bytes> secondFrames = WholeFrames(secondBytes, LinkMode::Checksum);
    ASSERT_EQ(firstFrames.size(), 15u);
    ASSERT_EQ(secondFrames.size(), 15u);
    for (std::size_t k = 0; k < 15; ++k) {
        EXPECT_EQ(SamplesOf(firstFrames[k]).values[0], static_cast<std::int16_t>(5 + k));
        EXPECT_EQ(SamplesOf(firstFrames[k]).values[1], ExpectedSine(5 + static_cast<int>(k)));
        EXPECT_EQ(SamplesOf(secondFrames[k]).values[0], static_cast<std::int16_t>(k));
    }
}

// Bytes from the host cross the line at its speed and reach the firmware one by one.
TEST(SimulatedTargetTest, HostBytesArriveAtTheirLineTimes) {
    struct Case {
        LineSettings line;
        std::size_t firstCount, secondCount;  // two sends, the second while the first crosses
        std::int64_t wantFirst, wantSecond;   // microseconds when the last byte of each is in
    };
    const Case cases[] = {
        {{300, 8, 0, 0}, 54, 1, 1'800'000, 1'833'334},  // 10 bits per byte: 33,333.3 us
        {{9600, 8, 2, 0}, 17, 17, 19'480, 38'959},      // 11 bits per byte: 1145.8 us
        {{115200, 5, 0, 2}, 1, 0, 70, 70},              // 8 bits per byte: 69.4 us
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.line.BaudRate << " baud");
        SimulatedTarget target(c.line);
        EXPECT_EQ(target.SendFromHost(Bytes(c.firstCount, 0)), c.wantFirst);
        EXPECT_EQ(target.SendFromHost(Bytes(c.secondCount, 0)), c.wantSecond);
    }

    // At 9600 baud an address frame takes 17.7 ms. Sent at 950 us it is complete at 18.66 ms:
    // the frame sampled at 10 ms still reads the power-on addresses, the one at 19 ms the new.
    TargetLine line(9600);
    line.RunTo(950);
    const Bytes sineFrame = AddressFrameFor({kSine, kSine, 0, 0}, LinkMode::Checksum);
    EXPECT_EQ(line.Target().SendFromHost(sineFrame), 18'659);
    // Sampled at 1, 10 and 19 ms, back to back on the line until 29.1 ms.
    const std::vector<Bytes> frames = WholeFrames(line.RunTo(29'200), LinkMode::Checksum);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(SamplesOf(frames[1]).values[0], 0);
    EXPECT_EQ(SamplesOf(frames[2]).values[0], ExpectedSine(18));

    // Purge and a closed line drop what is still crossing: the target never gets the addresses
    // and goes on sending zeros.
    for (bool close : {false, true}) {
        SCOPED_TRACE(close ? "closed" : "purged");
        TargetLine quiet(9600);
        quiet.RunTo(950);
        quiet.Target().SendFromHost(sineFrame);
        quiet.RunTo(10'950);
        if (close) {
            quiet.Target().CloseLine();
            quiet.Target().OpenLine({9600, 8, 0, 0});
        } else {
            quiet.Target().Purge();
        }
        const Bytes bytes = quiet.RunTo(100'000);
        EXPECT_GT(bytes.size(), 50u);
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }));
    }
}

// Hours with the PC's port closed cost little to catch up on, and the board comes back with its
// sample clock on time and a half-received address frame forgotten, as a board's would be.
TEST(SimulatedTargetTest, LongClosedStretchKeepsTheClock) {
    TargetLine line;
    line.Send(AddressFrameFor({kCounter, kSine, kSawtooth, 0}, LinkMode::Crc16));
    const std::vector<Bytes> before = WholeFrames(line.RunTo(10'950), LinkMode::Crc16);
    ASSERT_FALSE(before.empty());
    const auto lastCounter = static_cast<std::uint16_t>(SamplesOf(before.back()).values[0]);
    line.Send({1, 2, 3, 4, 5});  // an address frame cut short
    line.Target().CloseLine();
    const std::int64_t reopened = 10'950 + 10LL * 3600 * 1'000'000;
    line.Target().AdvanceTo(reopened);
    line.Target().OpenLine({115200, 8, 0, 0});
    line.Send(AddressFrameFor({kCounter, kSine, kSawtooth, 0}, LinkMode::Checksum));

    const std::vector<Bytes> after = WholeFrames(line.RunTo(reopened + 5'000), LinkMode::Checksum);
    ASSERT_EQ(after.size(), 5u) << "the new address frame was taken whole";
    const auto firstCounter = static_cast<std::uint16_t>(SamplesOf(after[0]).values[0]);
    EXPECT_GT(static_cast<std::uint16_t>(firstCounter - lastCounter), 1)
        << "the counter ran on while the port was closed";
    for (std::size_t k = 0; k < after.size(); ++k) {
        const std::int64_t index = reopened / 1000 + static_cast<std::int64_t>(k);
        const auto samples = SamplesOf(after[k]);
        EXPECT_EQ(samples.values[1], ExpectedSine(index));
        EXPECT_EQ(samples.values[2], ExpectedSawtooth(index));
        EXPECT_EQ(static_cast<std::uint16_t>(samples.values[0]),
                  static_cast<std::uint16_t>(firstCounter + k));
    }
}

TEST(SimulatedTargetTest, ByteTimeFollowsTheLineSettings) {
    struct Case {
        LineSettings line;
        std::int64_t bitsTimesTen;
    };
    // At 1000 baud a bit is 1 ms. The first byte goes on the line at the first sample, 1 ms.
    const Case cases[] = {
        {{1000, 8, 0, 0}, 100}, {{1000, 7, 2, 0}, 100}, {{1000, 8, 1, 2}, 120},
        {{1000, 5, 0, 1}, 75},  {{1000, 8, 2, 1}, 115},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.line.DataBits << " data bits, parity "
                                          << c.line.Parity << ", stop code " << c.line.StopBits);
        SimulatedTarget target(c.line);
        const std::int64_t lastBitEnds = 1000 + c.bitsTimesTen * 100;
        target.AdvanceTo(lastBitEnds - 1);
        EXPECT_EQ(target.PendingTransmitted(), 0u);
        target.AdvanceTo(lastBitEnds);
        EXPECT_EQ(target.PendingTransmitted(), 1u);
    }
}

TEST(SimulatedTargetTest, RefusesLineSettingsNoLineHas) {
    const LineSettings bad[] = {{0, 8, 0, 0},    {9600, 4, 0, 0}, {9600, 9, 0, 0},
                                {9600, 8, 5, 0}, {9600, 8, 0, 3}, {9600, 8, -1, 0}};
    for (const LineSettings& line : bad) {
        EXPECT_THROW(SimulatedTarget target(line), std::invalid_argument);
    }
    EXPECT_THROW(SimulatedTarget target({}, 0), std::invalid_argument);
}

}  // namespace
}  // namespace tracelet::target
