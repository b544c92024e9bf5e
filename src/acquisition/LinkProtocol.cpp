#include "LinkProtocol.h"

namespace tracelet {

std::uint8_t Sum8(const std::uint8_t* bytes, std::size_t count) {
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sum = static_cast<std::uint8_t>(sum + bytes[i]);
    }
    return sum;
}

namespace {

// The register after shifting one byte value through the bitwise CRC-16/MODBUS step eight times;
// looking it up makes a frame test a few table reads instead of 64 shifts.
constexpr std::array<std::uint16_t, 256> MakeCrcTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned value = 0; value < 256; ++value) {
        std::uint16_t crc = static_cast<std::uint16_t>(value);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1u) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001u)
                             : static_cast<std::uint16_t>(crc >> 1);
        }
        table[value] = crc;
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kCrcTable = MakeCrcTable();

}  // namespace

std::uint16_t CRC_CHECK(const std::uint8_t* buf, std::uint8_t count) {
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t i = 0; i < count; ++i) {
        crc = static_cast<std::uint16_t>((crc >> 8) ^ kCrcTable[(crc ^ buf[i]) & 0xFFu]);
    }
    return crc;
}

AddressFrame BuildAddressFrame(const std::array<std::uint32_t, kChannelCount>& addresses,
                               const std::array<bool, kChannelCount>& enabled, LinkMode mode) {
    AddressFrame frame;
    for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
        if (!enabled[channel]) {
            continue;
        }
        for (std::size_t b = 0; b < 4; ++b) {
            frame.bytes[4 * channel + b] = static_cast<std::uint8_t>(addresses[channel] >> (8 * b));
        }
    }
    if (IsCrc16(mode)) {
        const std::uint16_t crc = CRC_CHECK(frame.bytes.data(), 16);
        frame.bytes[16] = static_cast<std::uint8_t>(crc & 0xFF);
        frame.bytes[17] = static_cast<std::uint8_t>(crc >> 8);
    } else {
        frame.bytes[16] = Sum8(frame.bytes.data(), 16);
    }
    frame.size = AddressFrameLength(mode);
    return frame;
}

}  // namespace tracelet
