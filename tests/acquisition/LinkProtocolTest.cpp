/*
 * Checks the link's integrity helpers, the address frame sent at start, and FrameDecoder's
 * byte-by-byte search for sample frames. A sample frame holds four little-endian 16-bit samples in
 * eight bytes, then a one-byte sum or a two-byte CRC depending on the LinkMode. The decoder tests
 * a candidate only when the byte after it arrives, and slides on by one byte when a test fails.
 */
#include "acquisition/FrameDecoder.h"
#include "acquisition/LinkProtocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tracelet {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Keeps only the low eight bits of each int.
Bytes Bytes_(std::initializer_list<int> values) {
    Bytes bytes;
    for (int v : values) {
        bytes.push_back(static_cast<std::uint8_t>(v));
    }
    return bytes;
}

TEST(LinkProtocol, CrcAndSumReferenceValues) {
    const std::string text = "123456789";
    // CRC_CHECK takes a pointer and a byte count; with a count of 0 it reads nothing and gives
    // 0xFFFF.
    EXPECT_EQ(CRC_CHECK(reinterpret_cast<const std::uint8_t*>(text.data()), 9), 0x4B37);
    const Bytes zeros(16, 0);
    EXPECT_EQ(CRC_CHECK(zeros.data(), 16), 0xF0BE);
    EXPECT_EQ(CRC_CHECK(zeros.data(), 8), 0x0B40);
    EXPECT_EQ(CRC_CHECK(zeros.data(), 0), 0xFFFF);
    const Bytes modbus = Bytes_({0x01, 0x03, 0x00, 0x00, 0x00, 0x0A});
    EXPECT_EQ(CRC_CHECK(modbus.data(), 6), 0xCDC5);
    const Bytes wrapping = Bytes_({0xFF, 0xFF, 0x03});
    // Sum8 keeps only the low byte of the sum: 0xFF + 0xFF + 0x03 = 0x201, giving 0x01.
    EXPECT_EQ(Sum8(wrapping.data(), wrapping.size()), 0x01);
}

TEST(LinkProtocol, AddressFrameLayouts) {
    struct Case {
        std::array<std::uint32_t, 4> addresses;
        std::array<bool, 4> enabled;
        LinkMode mode;
        Bytes expected;
    };
    // Each enabled channel's address goes into its slot as four little-endian bytes, disabled
    // slots stay zero, and the trailer follows the 16 bytes. In the last case the bytes sum to
    // 0x510, so the checksum trailer is 0x10. The CRC trailer is written low byte first: 16 zeros
    // give 0xF0BE and end in BE F0.
    const Case cases[] = {
        {{0x1000, 0x2000, 0x3000, 0x4000},
         {true, false, false, false},
         LinkMode::Checksum,
         Bytes_({0x00, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10})},
        {{0x1000, 0, 0, 0},
         {true, false, false, false},
         LinkMode::Crc16,
         Bytes_({0x00, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xAE, 0xFC})},
        {{1, 2, 3, 4}, {false, false, false, false}, LinkMode::Checksum, Bytes(17, 0)},
        {{1, 2, 3, 4},
         {false, false, false, false},
         LinkMode::Crc16,
         Bytes_({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xBE, 0xF0})},
        {{0xFFFFFFFF, 0x12345678, 0, 0},
         {true, true, true, false},
         LinkMode::Checksum,
         Bytes_({0xFF, 0xFF, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0x10})},
    };
    for (const auto& c : cases) {
        const AddressFrame frame = BuildAddressFrame(c.addresses, c.enabled, c.mode);
        EXPECT_EQ(Bytes(frame.View().begin(), frame.View().end()), c.expected);
    }
    // Any stored mode other than 0 counts as CRC16.
    EXPECT_EQ(BuildAddressFrame({}, {}, static_cast<LinkMode>(7)).size, 18u);
}

// Feeds bytes and collects every frame the decoder yields.
std::vector<SampleValues> Feed(FrameDecoder& decoder, const Bytes& bytes, LinkMode mode) {
    std::vector<SampleValues> frames;
    for (auto b : bytes) {
        if (auto f = decoder.DecodeByte(b, mode)) {
            frames.push_back(*f);
        }
    }
    return frames;
}

// The eight data bytes sum to 0x2C5, so the checksum trailer is C5. Read little-endian, the
// samples are 0x1234 = 4660, 0xFFFF = -1, 0x8000 = -32768 and 1.
const Bytes kSumFrame = Bytes_({0x34, 0x12, 0xFF, 0xFF, 0x00, 0x80, 0x01, 0x00, 0xC5});
const Bytes kCrcFrame = Bytes_({0x34, 0x12, 0xFF, 0xFF, 0x00, 0x80, 0x01, 0x00, 0x70, 0x8E});
const SampleValues kValues{4660, -1, -32768, 1};

Bytes Repeat(const Bytes& frame, int times) {
    Bytes out;
    for (int i = 0; i < times; ++i) {
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

TEST(FrameDecoder, TestsACandidateOnlyWhenTheNextByteArrives) {
    for (const auto& [frame, mode] :
         {std::pair{kSumFrame, LinkMode::Checksum}, std::pair{kCrcFrame, LinkMode::Crc16}}) {
        FrameDecoder decoder;
        EXPECT_TRUE(Feed(decoder, frame, mode).empty());
        const auto frames = Feed(decoder, Bytes{frame[0]}, mode);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0], kValues);
        // The byte that triggered the test stays held as the first byte of the next candidate, so
        // the fill position is 1.
        EXPECT_EQ(decoder.FillPosition(), 1);
    }
}

TEST(FrameDecoder, ThreeFramesYieldTwoAndTheThirdLater) {
    FrameDecoder decoder;
    // The 27 bytes hold three frames, but the third has no byte after it yet. Only two come out
    // until the extra 0x00 arrives.
    EXPECT_EQ(Feed(decoder, Repeat(kSumFrame, 3), LinkMode::Checksum).size(), 2u);
    EXPECT_EQ(Feed(decoder, Bytes{0x00}, LinkMode::Checksum).size(), 1u);
}

TEST(FrameDecoder, BadTrailerFailsAndSlidesByOneByte) {
    Bytes bad = kSumFrame;
    bad[8] = 0xC4;
    FrameDecoder decoder;
    EXPECT_TRUE(Feed(decoder, bad, LinkMode::Checksum).empty());
    EXPECT_TRUE(Feed(decoder, Bytes{0x00}, LinkMode::Checksum).empty());
    // After the failed test the window drops its first byte and keeps the rest plus the new byte,
    // so nine bytes are held.
    EXPECT_EQ(decoder.FillPosition(), 9);
}

TEST(FrameDecoder, ResynchronisesAfterGarbageWithoutLosingFrames) {
    // Three bytes of 0xEE: no window holding one of them passes the sum test.
    Bytes stream = Bytes_({0xEE, 0xEE, 0xEE});
    const Bytes frames = Repeat(kSumFrame, 5);
    stream.insert(stream.end(), frames.begin(), frames.end());
    // This trailing byte lets the fifth frame be tested.
    stream.push_back(0x00);
    FrameDecoder decoder;
    const auto decoded = Feed(decoder, stream, LinkMode::Checksum);
    ASSERT_EQ(decoded.size(), 5u);
    for (const auto& values : decoded) {
        EXPECT_EQ(values, kValues);
    }
}

TEST(FrameDecoder, FramesSplitAcrossCallsAndResetDecoder) {
    FrameDecoder decoder;
    EXPECT_TRUE(
        Feed(decoder, Bytes(kCrcFrame.begin(), kCrcFrame.begin() + 4), LinkMode::Crc16).empty());
    // ResetDecoder drops the four partial bytes, so the next feed starts on a frame boundary. Of
    // the two frames that follow, the second still waits for a byte after it.
    decoder.ResetDecoder();
    EXPECT_EQ(decoder.FillPosition(), 0);
    Bytes rest = Repeat(kCrcFrame, 2);
    EXPECT_EQ(Feed(decoder, rest, LinkMode::Crc16).size(), 1u);
}

TEST(FrameDecoder, ModeIsReadAtEveryByte) {
    // Ten bytes held in CRC16 mode: switching to checksum discards them and starts with the new
    // byte.
    FrameDecoder decoder;
    Feed(decoder, kCrcFrame, LinkMode::Crc16);
    EXPECT_EQ(decoder.FillPosition(), 10);
    EXPECT_TRUE(Feed(decoder, Bytes{kSumFrame[0]}, LinkMode::Checksum).empty());
    EXPECT_EQ(decoder.FillPosition(), 1);
    Bytes rest(kSumFrame.begin() + 1, kSumFrame.end());
    rest.push_back(0);
    EXPECT_EQ(Feed(decoder, rest, LinkMode::Checksum).size(), 1u);

    // Checksum frames received in CRC16 mode never pass.
    FrameDecoder mismatched;
    // Ten-byte CRC windows over repeating nine-byte checksum frames are tested as bytes arrive,
    // and the test expects none to pass.
    EXPECT_TRUE(Feed(mismatched, Repeat(kSumFrame, 10), LinkMode::Crc16).empty());
}

}  // namespace
}  // namespace tracelet
