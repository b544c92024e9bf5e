#pragma once

#include <cstdint>
#include <string>

namespace tracelet {

// How a value of the variable reads, for choosing a channel type.
enum class ValueKind { SignedInt, UnsignedInt, Float, Other };

// One variable with a fixed address, or one member or element of it ("motor.speed", "adc[3]").
struct Variable {
    std::string Name;
    std::uint64_t Address = 0;
    std::uint64_t Size = 0;
    std::string TypeName;  // as declared: typedef names kept ("q15_t"), "unknown" without DWARF
    ValueKind Kind = ValueKind::Other;
    std::string Source;  // "file.c:12" where the debug info has it, else empty
    // Above 0 for the row that stands for the tail of a capped array ("adc[...]"): that many
    // elements follow from Address on and are not listed one by one.
    std::uint64_t MoreCount = 0;
    // A bit-field: its width (0 for any other row) and where its first bit lies in the byte at
    // Address, counted as the debug info counts (from the least significant bit on a
    // little-endian target, from the most significant on a big-endian one).
    std::uint8_t BitSize = 0;
    std::uint8_t BitOffset = 0;
    // Declared const, or a member or element of something declared const: the program does not
    // expect it to change.
    bool Const = false;
};

}  // namespace tracelet
