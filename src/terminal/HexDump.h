#pragma once

#include <QString>

#include <cstdint>
#include <span>

namespace tracelet {

inline constexpr int kHexDumpBytesPerLine = 16;

// A block of bytes as lines for reading binary data: the offset of the line's first byte in the
// block (four hexadecimal digits, more when needed), 16 bytes in hexadecimal with a wider gap
// after the eighth, then the bytes as characters between bars, '.' for anything outside
// printable ASCII. A short last line is padded so its characters line up with those above.
// Every line ends in '\n'; an empty block gives an empty text.
//   0000  48 65 6C 6C 6F 0D 0A 00  01 02 03 04 05 06 07 08  |Hello...........|
QString HexDumpText(std::span<const std::uint8_t> bytes);

}  // namespace tracelet
