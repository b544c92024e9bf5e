/*
 * Builds host commands and address frames for the link extension, and parses byte streams from the
 * target into sample frames and replies. Every frame goes through WithTrailer. It appends a CRC16
 * or an 8-bit sum over the payload, bit-inverted for commands and replies and plain for address
 * and sample frames. KindOf tells the two incoming kinds apart by rebuilding the first eight bytes
 * with each trailer and comparing.
 */
#include "ExtensionFrames.h"

namespace tracelet::target::extension {

namespace {

// Low byte first; with Put32, 0x12345678 goes out as 78 56 34 12.
void Put16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::uint8_t* at, std::uint32_t value) {
    Put16(at, static_cast<std::uint16_t>(value));
    Put16(at + 2, static_cast<std::uint16_t>(value >> 16));
}

Bytes WithTrailer(std::span<const std::uint8_t> payload, LinkMode mode, bool inverted) {
    Bytes frame(payload.begin(), payload.end());
    // The payload length must fit a byte; here it is 16 for commands and address frames, and 8 for
    // frames from the target.
    const auto count = static_cast<std::uint8_t>(payload.size());
    if (IsCrc16(mode)) {
        const auto crc =
            static_cast<std::uint16_t>(CRC_CHECK(payload.data(), count) ^ (inverted ? 0xFFFF : 0));
        // The CRC goes out low byte first, like every multi-byte field.
        frame.push_back(static_cast<std::uint8_t>(crc));
        frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    } else {
        frame.push_back(
            static_cast<std::uint8_t>(Sum8(payload.data(), count) ^ (inverted ? 0xFF : 0)));
    }
    return frame;
}

// Which kind of frame these bytes are, if any: 1 sample frame, 2 reply, 0 neither.
int KindOf(std::span<const std::uint8_t> frame, LinkMode mode) {
    const std::span<const std::uint8_t> payload = frame.first(8);
    // A match with the plain trailer means a sample frame. Only then is a reply tried, which must
    // also start with 0xA5.
    if (WithTrailer(payload, mode, false) == Bytes(frame.begin(), frame.end())) {
        return 1;
    }
    if (frame[0] == 0xA5 && WithTrailer(payload, mode, true) == Bytes(frame.begin(), frame.end())) {
        return 2;
    }
    return 0;
}

Frame Decoded(std::span<const std::uint8_t> frame, int kind) {
    Frame decoded;
    decoded.Reply = kind == 2;
    // Only the 8 payload bytes are kept; the trailer has already been matched.
    std::copy(frame.begin(), frame.begin() + 8, decoded.Payload.begin());
    return decoded;
}

}  // namespace

Bytes Command(std::uint8_t opcode, LinkMode mode, std::array<std::uint8_t, 16> payload) {
    // Bytes 0 and 1 are always overwritten, so callers put arguments from byte 2 on.
    payload[0] = 0x5A;
    payload[1] = opcode;
    return WithTrailer(payload, mode, true);
}

Bytes Hello(LinkMode mode) {
    return Command(kHello, mode);
}

Bytes Abort(LinkMode mode) {
    return Command(kAbort, mode);
}

Bytes Write(LinkMode mode, std::uint32_t address, std::uint8_t size, std::uint32_t value) {
    std::array<std::uint8_t, 16> payload{};
    // Address in bytes 2..5, size in 6, value in 7..10.
    Put32(&payload[2], address);
    payload[6] = size;
    Put32(&payload[7], value);
    return Command(kWrite, mode, payload);
}

Bytes Record(LinkMode mode, const RecordArguments& arguments) {
    std::array<std::uint8_t, 16> payload{};
    Put16(&payload[2], arguments.Samples);
    Put16(&payload[4], arguments.Divider);
    payload[6] = arguments.Channel;
    payload[7] = arguments.EdgeCode;
    // The cast keeps the two's-complement bits, so a level of -1 goes out as FF FF.
    Put16(&payload[8], static_cast<std::uint16_t>(arguments.Level));
    Put16(&payload[10], arguments.Pre);
    Put16(&payload[12], arguments.Hysteresis);
    payload[14] = arguments.Unsigned ? 1 : 0;
    return Command(kRecord, mode, payload);
}

Bytes Addresses(LinkMode mode, std::array<std::uint32_t, 4> addresses) {
    std::array<std::uint8_t, 16> payload{};
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        Put32(&payload[4 * i], addresses[i]);
    }
    // Four addresses fill all 16 bytes with no marker or opcode, and the trailer is not inverted.
    return WithTrailer(payload, mode, false);
}

std::uint16_t Frame::Field16(std::size_t at) const {
    return static_cast<std::uint16_t>(Payload[at] | (Payload[at + 1] << 8));
}

std::uint32_t Frame::Field32(std::size_t at) const {
    // Joins two little-endian halves: payload 78 56 34 12 at `at` gives 0x12345678.
    return Field16(at) | (std::uint32_t{Field16(at + 2)} << 16);
}

bool SplitFrames(std::span<const std::uint8_t> bytes, LinkMode mode, std::vector<Frame>& frames) {
    const std::size_t length = SampleFrameLength(mode);
    for (std::size_t at = 0; at + length <= bytes.size(); at += length) {
        const auto frame = bytes.subspan(at, length);
        // The first frame that matches neither kind stops the split with false, leaving earlier
        // frames already appended.
        const int kind = KindOf(frame, mode);
        if (kind == 0) {
            return false;
        }
        frames.push_back(Decoded(frame, kind));
    }
    // A partial frame at the end is never decoded and makes the result false.
    return bytes.size() % length == 0;
}

std::vector<Frame> ScanFrames(std::span<const std::uint8_t> bytes, LinkMode mode) {
    const std::size_t length = SampleFrameLength(mode);
    std::vector<Frame> frames;
    std::size_t at = 0;
    while (at + length <= bytes.size()) {
        const auto candidate = bytes.subspan(at, length);
        const int kind = KindOf(candidate, mode);
        if (kind == 0) {
            // On a miss the window slides one byte, so foreign bytes are skipped until a whole
            // frame checks; on a hit it jumps a full frame.
            ++at;
            continue;
        }
        frames.push_back(Decoded(candidate, kind));
        at += length;
    }
    return frames;
}

}  // namespace tracelet::target::extension
