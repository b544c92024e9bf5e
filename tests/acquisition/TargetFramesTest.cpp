/*
 * Checks the command frames sent to a target with the extension, and the decoding of its replies
 * among sample frames. Commands are compared byte for byte as upper-case hex, and each is one byte
 * longer in CRC16 mode than in checksum mode. Replies are built with ReplyBytes and
 * SampleFrameBytes and fed through FrameDecoder. With the extension in use, the decoder hands out
 * sample frames from DecodeByte and replies from TakeReply.
 */
#include "acquisition/FrameDecoder.h"
#include "acquisition/TargetFrames.h"

#include "PeerFrames.h"

#include <gtest/gtest.h>

#include <vector>

namespace tracelet {
namespace {

using testing::ReplyBytes;
using testing::SampleFrameBytes;

TEST(TargetFrames, CommandsAreTheExactBytesOfTheirMode) {
    RecordRequest record;
    record.Samples = 4096;
    record.Divider = 2;
    record.TriggerChannel = 1;
    record.Edge = RecordEdge::Rising;
    record.Level = -100;
    record.PreTrigger = 512;
    record.Hysteresis = 8;
    record.Unsigned = true;
    struct Case {
        const char* name;
        CommandFrame frame;
        const char* expected;
    };
    // Each checksum command is 17 bytes, or 34 hex digits, and each CRC16 command is 18 bytes.
    const Case cases[] = {
        {"hello sum", HelloCommand(LinkMode::Checksum), "5A010000000000000000000000000000A4"},
        {"hello crc", HelloCommand(LinkMode::Crc16), "5A0100000000000000000000000000003A94"},
        {"write sum", WriteCommand(0x20000010, 2, 0x1234, LinkMode::Checksum),
         "5A0210000020023412000000000000002B"},
        {"write crc", WriteCommand(0x20000010, 2, 0x1234, LinkMode::Crc16),
         "5A021000002002341200000000000000845B"},
        {"record sum", RecordCommand(record, LinkMode::Checksum),
         "5A030010020001009CFF000208000100E9"},
        {"record crc", RecordCommand(record, LinkMode::Crc16),
         "5A030010020001009CFF0002080001005201"},
        {"abort sum", AbortCommand(LinkMode::Checksum), "5A040000000000000000000000000000A1"},
        {"abort crc", AbortCommand(LinkMode::Crc16), "5A040000000000000000000000000000FF97"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(testing::CommandBytes(c.frame).toHex().toUpper(), QByteArray(c.expected))
            << c.name;
    }
}

struct Decoded {
    std::vector<SampleValues> samples;
    std::vector<TargetReply> replies;
};

// TakeReply is asked only for a byte that yielded no sample frame.
Decoded Feed(FrameDecoder& decoder, const QByteArray& bytes, LinkMode mode) {
    Decoded decoded;
    for (const char byte : bytes) {
        if (const auto samples = decoder.DecodeByte(static_cast<std::uint8_t>(byte), mode)) {
            decoded.samples.push_back(*samples);
        } else if (const auto reply = decoder.TakeReply()) {
            decoded.replies.push_back(*reply);
        }
    }
    return decoded;
}

TEST(TargetFrames, RepliesAreDecodedBesideSamplesOnlyWhileTheExtensionIsInUse) {
    const SampleValues first{1, 2, 3, 4};
    const SampleValues second{-5, 0x7FFF, -32768, 0x00A5};
    for (const LinkMode mode : {LinkMode::Checksum, LinkMode::Crc16}) {
        // The reply's arguments start at byte 2, after the marker and the code. Long(2) therefore
        // reads 50 C3 00 00 little-endian as 0xC350 = 50000.
        const QByteArray period = ReplyBytes(mode, ReplyCode::Period, {0x50, 0xC3, 0x00, 0x00});
        // A frame with the complement trailer but no reply marker is noise, never a reply.
        std::uint8_t bytes[10] = {kCommandMarker, static_cast<std::uint8_t>(ReplyCode::Period)};
        const std::size_t length = WriteTrailer(bytes, 8, mode, true);
        const QByteArray unmarked(reinterpret_cast<const char*>(bytes),
                                  static_cast<qsizetype>(length));
        // The closing zero byte lets the second sample frame be tested.
        const QByteArray stream = SampleFrameBytes(mode, first) + period +
                                  SampleFrameBytes(mode, second) + QByteArray(1, '\0');
        for (const bool extension : {false, true}) {
            SCOPED_TRACE(::testing::Message()
                         << "crc16 " << IsCrc16(mode) << " extension " << extension);
            FrameDecoder decoder;
            // Both settings must decode the same two sample frames; only the replies and the
            // failed tests differ.
            decoder.SetExtensionInUse(extension);
            const Decoded decoded = Feed(decoder, stream, mode);
            EXPECT_EQ(decoded.samples, (std::vector<SampleValues>{first, second}));
            if (extension) {
                ASSERT_EQ(decoded.replies.size(), 1u);
                EXPECT_EQ(decoded.replies[0].Code(), ReplyCode::Period);
                EXPECT_EQ(decoded.replies[0].Long(2), 50000u);
                EXPECT_EQ(decoder.FailedTests(), 0u);
            } else {
                // The plain decoder slides through the reply as through noise.
                EXPECT_TRUE(decoded.replies.empty());
                // Without the extension, each byte of the reply frame costs one failed test as the
                // window slides past it.
                EXPECT_EQ(decoder.FailedTests(), static_cast<std::uint64_t>(period.size()));
            }
        }
        FrameDecoder decoder;
        decoder.SetExtensionInUse(true);
        // The unmarked frame comes before a real sample frame. It must yield no reply and only
        // failed tests, and the sample after it must still decode.
        const Decoded noise =
            Feed(decoder, unmarked + SampleFrameBytes(mode, first) + QByteArray(1, '\0'), mode);
        EXPECT_TRUE(noise.replies.empty());
        EXPECT_EQ(noise.samples, std::vector<SampleValues>{first});
        EXPECT_GT(decoder.FailedTests(), 0u);
    }
}

TEST(TargetFrames, ASampleFrameThatStartsWithTheReplyMarkerStaysASample) {
    // Its low byte, 0xA5, goes on the line first. The frame ends with a sample trailer rather than
    // the complement trailer, so it must stay a sample.
    const SampleValues marked{static_cast<std::int16_t>(0x81A5), 0, 0, 0};
    for (const LinkMode mode : {LinkMode::Checksum, LinkMode::Crc16}) {
        FrameDecoder decoder;
        decoder.SetExtensionInUse(true);
        const Decoded decoded =
            Feed(decoder, SampleFrameBytes(mode, marked) + QByteArray(1, '\0'), mode);
        EXPECT_EQ(decoded.samples, std::vector<SampleValues>{marked});
        EXPECT_TRUE(decoded.replies.empty());
    }
}

}  // namespace
}  // namespace tracelet
