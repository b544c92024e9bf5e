/*
 * Builds the command frames of the link extension. Each frame starts as a zeroed 16-byte payload
 * with the marker in byte 0 and the opcode in byte 1. Its fields are packed little-endian at fixed
 * offsets, and WriteTrailer closes it with the complemented trailer. PassesComplement checks a
 * received frame against that same complemented trailer, in either mode.
 */
#include "TargetFrames.h"

namespace tracelet {

namespace {

using Payload = std::array<std::uint8_t, 16>;

Payload Command(TargetOpcode opcode) {
    Payload payload{};
    payload[0] = kCommandMarker;
    payload[1] = static_cast<std::uint8_t>(opcode);
    return payload;
}

// The low byte goes first, so 0x1234 at offset 2 sets payload[2] = 0x34 and payload[3] = 0x12.
void PutWord(Payload& payload, std::size_t at, std::uint16_t value) {
    payload[at] = static_cast<std::uint8_t>(value & 0xFF);
    payload[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The low word goes first, so the four bytes come out little-endian.
void PutLong(Payload& payload, std::size_t at, std::uint32_t value) {
    PutWord(payload, at, static_cast<std::uint16_t>(value & 0xFFFF));
    PutWord(payload, at + 2, static_cast<std::uint16_t>(value >> 16));
}

CommandFrame Close(const Payload& payload, LinkMode mode) {
    CommandFrame frame;
    std::copy(payload.begin(), payload.end(), frame.bytes.begin());
    // With complement set, the frame is 17 or 18 bytes long, as long as an address frame, but it
    // fails the plain trailer test.
    frame.size = WriteTrailer(frame.bytes.data(), payload.size(), mode, true);
    return frame;
}

}  // namespace

CommandFrame HelloCommand(LinkMode mode) {
    return Close(Command(TargetOpcode::Hello), mode);
}

CommandFrame WriteCommand(std::uint32_t address, std::uint8_t size, std::uint32_t value,
                          LinkMode mode) {
    Payload payload = Command(TargetOpcode::Write);
    PutLong(payload, 2, address);
    // The layout is the address in bytes 2..5, the size in byte 6, and the value in bytes 7..10.
    payload[6] = size;
    PutLong(payload, 7, value);
    return Close(payload, mode);
}

CommandFrame RecordCommand(const RecordRequest& request, LinkMode mode) {
    Payload payload = Command(TargetOpcode::Record);
    PutWord(payload, 2, request.Samples);
    PutWord(payload, 4, request.Divider);
    payload[6] = request.TriggerChannel;
    payload[7] = static_cast<std::uint8_t>(request.Edge);
    // The signed level travels as its bit pattern, so -1 is sent as 0xFFFF.
    PutWord(payload, 8, static_cast<std::uint16_t>(request.Level));
    PutWord(payload, 10, request.PreTrigger);
    PutWord(payload, 12, request.Hysteresis);
    payload[14] = request.Unsigned ? 1 : 0;
    return Close(payload, mode);
}

CommandFrame AbortCommand(LinkMode mode) {
    return Close(Command(TargetOpcode::Abort), mode);
}

bool PassesComplement(const std::uint8_t* frame, std::size_t count, LinkMode mode) {
    if (IsCrc16(mode)) {
        // The received trailer is read low byte first, matching the order WriteTrailer uses.
        const auto received = static_cast<std::uint16_t>(frame[count] | (frame[count + 1] << 8));
        return static_cast<std::uint16_t>(CRC_CHECK(frame, static_cast<std::uint8_t>(count)) ^
                                          0xFFFF) == received;
    }
    // A byte sum of 0x10 must be followed by 0xEF.
    return static_cast<std::uint8_t>(Sum8(frame, count) ^ 0xFF) == frame[count];
}

}  // namespace tracelet
