#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tracelet {

// The integrity mode of the link, the same in both directions. Held as the 32-bit value that the
// settings file stores: 0 is Checksum, any other value counts as Crc16 and is kept as it is.
enum class LinkMode : std::int32_t { Checksum = 0, Crc16 = 1 };

inline bool IsCrc16(LinkMode mode) {
    return mode != LinkMode::Checksum;
}

inline constexpr std::size_t kChannelCount = 4;

// Lengths of the frames in each mode.
inline std::size_t AddressFrameLength(LinkMode mode) {
    return IsCrc16(mode) ? 18 : 17;
}
inline std::size_t SampleFrameLength(LinkMode mode) {
    return IsCrc16(mode) ? 10 : 9;
}

// The sum of the bytes modulo 256.
std::uint8_t Sum8(const std::uint8_t* bytes, std::size_t count);

// CRC-16/MODBUS of the first count bytes of buf (init 0xFFFF, reflected poly 0xA001, no final
// XOR). The count is 8 bits wide, so at most 255 bytes are covered.
std::uint16_t CRC_CHECK(const std::uint8_t* buf, std::uint8_t count);

// Puts the trailer of the first `count` bytes of `frame` after them, its bits inverted when
// `complement` is set (the frames of the link extension); the frame's whole length.
std::size_t WriteTrailer(std::uint8_t* frame, std::size_t count, LinkMode mode,
                         bool complement = false);

struct AddressFrame {
    std::array<std::uint8_t, 18> bytes{};
    std::size_t size = 0;

    std::span<const std::uint8_t> View() const { return {bytes.data(), size}; }
};

// Four addresses (bit patterns), four enable flags and the mode -> 17 or 18 bytes. A disabled
// channel contributes four zero bytes.
AddressFrame BuildAddressFrame(const std::array<std::uint32_t, kChannelCount>& addresses,
                               const std::array<bool, kChannelCount>& enabled, LinkMode mode);

using SampleValues = std::array<std::int16_t, kChannelCount>;

}  // namespace tracelet
