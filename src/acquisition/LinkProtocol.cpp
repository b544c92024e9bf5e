/*
 * Computes the link's two frame trailers, an 8-bit byte sum or a table-driven CRC-16/MODBUS, and
 * appends them to frames. BuildAddressFrame packs the four channel addresses little-endian into a
 * 16-byte payload and closes it with WriteTrailer. The CRC table is built at compile time. In CRC
 * mode, WriteTrailer needs room for two bytes after the payload.
 */
#include "LinkProtocol.h"

namespace tracelet {

std::uint8_t Sum8(const std::uint8_t* bytes, std::size_t count) {
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // The cast wraps the sum modulo 256, so 200 + 100 gives 44.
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
            // This is the reflected form: when the low bit is set, the register shifts right and
            // is XORed with 0xA001.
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
        // The low byte of the register, XORed with the data byte, picks the entry, and the high
        // byte shifts down into it.
        crc = static_cast<std::uint16_t>((crc >> 8) ^ kCrcTable[(crc ^ buf[i]) & 0xFFu]);
    }
    return crc;
}

std::size_t WriteTrailer(std::uint8_t* frame, std::size_t count, LinkMode mode, bool complement) {
    if (IsCrc16(mode)) {
        // The count is narrowed to 8 bits before the CRC is taken.
        std::uint16_t crc = CRC_CHECK(frame, static_cast<std::uint8_t>(count));
        if (complement) {
            crc = static_cast<std::uint16_t>(crc ^ 0xFFFF);
        }
        // The CRC goes out low byte first, so 0x1234 becomes 0x34, 0x12.
        frame[count] = static_cast<std::uint8_t>(crc & 0xFF);
        frame[count + 1] = static_cast<std::uint8_t>(crc >> 8);
        return count + 2;
    }
    // With complement set, a sum of 0x3C is written as 0xC3.
    frame[count] = static_cast<std::uint8_t>(Sum8(frame, count) ^ (complement ? 0xFF : 0x00));
    return count + 1;
}

AddressFrame BuildAddressFrame(const std::array<std::uint32_t, kChannelCount>& addresses,
                               const std::array<bool, kChannelCount>& enabled, LinkMode mode) {
    AddressFrame frame;
    for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
        if (!enabled[channel]) {
            continue;
        }
        for (std::size_t b = 0; b < 4; ++b) {
            // Each address is stored little-endian: 0x20001000 on channel 1 fills bytes 4..7 with
            // 00 10 00 20.
            frame.bytes[4 * channel + b] = static_cast<std::uint8_t>(addresses[channel] >> (8 * b));
        }
    }
    // The trailer always covers all 16 payload bytes, including a disabled channel's zeros.
    frame.size = WriteTrailer(frame.bytes.data(), 16, mode);
    return frame;
}

}  // namespace tracelet
