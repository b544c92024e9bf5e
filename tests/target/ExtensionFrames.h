#pragma once

#include "acquisition/LinkProtocol.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace tracelet::target::extension {

// The link extension's frames, built and read here byte by byte from the documented layout,
// apart from the firmware, so that the tests check the firmware against the layout.
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kHello = 0x01;
constexpr std::uint8_t kWrite = 0x02;
constexpr std::uint8_t kRecord = 0x03;
constexpr std::uint8_t kAbort = 0x04;

constexpr std::uint8_t kInfo = 0x81;
constexpr std::uint8_t kPeriod = 0x82;
constexpr std::uint8_t kWritten = 0x83;
constexpr std::uint8_t kArmed = 0x84;
constexpr std::uint8_t kTriggered = 0x85;
constexpr std::uint8_t kData = 0x86;
constexpr std::uint8_t kEnd = 0x87;
constexpr std::uint8_t kAborted = 0x88;

constexpr std::uint8_t kNoTrigger = 0xFF;
enum Edge : std::uint8_t { kRising = 0, kFalling = 1, kEither = 2 };

// A command: 16 payload bytes (0x5A, the opcode, the arguments) and the inverted trailer.
Bytes Command(std::uint8_t opcode, LinkMode mode, std::array<std::uint8_t, 16> payload = {});
Bytes Hello(LinkMode mode);
Bytes Abort(LinkMode mode);
Bytes Write(LinkMode mode, std::uint32_t address, std::uint8_t size, std::uint32_t value);

struct RecordArguments {
    std::uint16_t Samples = 100;
    std::uint16_t Divider = 1;
    std::uint8_t Channel = kNoTrigger;
    std::uint8_t EdgeCode = kRising;
    std::int16_t Level = 0;
    std::uint16_t Pre = 0;
    std::uint16_t Hysteresis = 0;
    bool Unsigned = false;
};
Bytes Record(LinkMode mode, const RecordArguments& arguments);

// The specified address frame, built the same independent way.
Bytes Addresses(LinkMode mode, std::array<std::uint32_t, 4> addresses);

// One frame from the target: a sample frame (the specified trailer) or a reply (0xA5 and the
// inverted trailer).
struct Frame {
    bool Reply = false;
    std::array<std::uint8_t, 8> Payload{};

    std::uint8_t Code() const { return Payload[1]; }
    std::uint16_t Field16(std::size_t at) const;
    std::uint32_t Field32(std::size_t at) const;
    std::int16_t Value(std::size_t channel) const {
        return static_cast<std::int16_t>(Field16(2 * channel));
    }
};

// Splits a stream that starts on a frame boundary into frames; false when a frame is neither.
bool SplitFrames(std::span<const std::uint8_t> bytes, LinkMode mode, std::vector<Frame>& frames);

// Frames in a stream joined at any byte, with frames of another length before the mode's: slides
// byte by byte until a whole frame passes, then steps frame by frame.
std::vector<Frame> ScanFrames(std::span<const std::uint8_t> bytes, LinkMode mode);

}  // namespace tracelet::target::extension
