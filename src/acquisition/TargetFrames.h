#pragma once

#include "LinkProtocol.h"

#include <array>
#include <cstdint>
#include <optional>

namespace tracelet {

// The frames of the link extension: commands of the address frame's length and replies of the
// sample frame's length, both closed by the complement of the run's trailer. A receiver that only
// knows the plain link fails every one of them and keeps its byte count aligned.

inline constexpr std::uint8_t kCommandMarker = 0x5A;
inline constexpr std::uint8_t kReplyMarker = 0xA5;

enum class TargetOpcode : std::uint8_t { Hello = 0x01, Write = 0x02, Record = 0x03, Abort = 0x04 };

enum class ReplyCode : std::uint8_t {
    Info = 0x81,
    Period = 0x82,
    Written = 0x83,
    Armed = 0x84,
    Triggered = 0x85,
    Data = 0x86,
    End = 0x87,
    Aborted = 0x88,
};

inline constexpr std::uint8_t kNoTriggerChannel = 0xFF;
inline constexpr std::uint16_t kNoTriggerIndex = 0xFFFF;

enum class RecordEdge : std::uint8_t { Rising = 0, Falling = 1, Either = 2 };

// What RECORD asks for, in the units of the frame.
struct RecordRequest {
    std::uint16_t Samples = 1;
    std::uint16_t Divider = 1;
    std::uint8_t TriggerChannel = kNoTriggerChannel;  // 0..3
    RecordEdge Edge = RecordEdge::Rising;
    std::int16_t Level = 0;  // the raw word
    std::uint16_t PreTrigger = 0;
    std::uint16_t Hysteresis = 0;
    bool Unsigned = false;  // the trigger channel's words compare as unsigned
};

// A command frame has the address frame's shape: 16 payload bytes and the trailer.
using CommandFrame = AddressFrame;

CommandFrame HelloCommand(LinkMode mode);
CommandFrame WriteCommand(std::uint32_t address, std::uint8_t size, std::uint32_t value,
                          LinkMode mode);
CommandFrame RecordCommand(const RecordRequest& request, LinkMode mode);
CommandFrame AbortCommand(LinkMode mode);

// A reply's 8 payload bytes: byte 0 the marker, byte 1 the code.
struct TargetReply {
    std::array<std::uint8_t, 8> Bytes{};

    ReplyCode Code() const { return static_cast<ReplyCode>(Bytes[1]); }
    std::uint8_t Byte(std::size_t at) const { return Bytes[at]; }
    std::uint16_t Word(std::size_t at) const {
        return static_cast<std::uint16_t>(Bytes[at] | (Bytes[at + 1] << 8));
    }
    std::uint32_t Long(std::size_t at) const {
        return static_cast<std::uint32_t>(Word(at)) |
               (static_cast<std::uint32_t>(Word(at + 2)) << 16);
    }
};

// Whether the first `count` bytes of `frame` are followed by the complement of their trailer.
bool PassesComplement(const std::uint8_t* frame, std::size_t count, LinkMode mode);

}  // namespace tracelet
