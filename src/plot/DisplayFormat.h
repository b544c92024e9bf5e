#pragma once

#include <QString>

#include <cstdint>

namespace tracelet {

// How the channel readouts show a value; one byte in memory, 0 = Dec, 1 = Hex.
enum class DisplayFormat : std::uint8_t { Dec = 0, Hex = 1 };

// Dec: the value in decimal with a minus sign when negative. Hex: the low 16 bits as four upper
// case hexadecimal digits, so a negative sample shows its 16-bit two's complement.
QString FormatReadout(std::int32_t value, DisplayFormat format);

}  // namespace tracelet
