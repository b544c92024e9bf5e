#pragma once

#include <cstdint>

namespace tracelet {

// How a channel's 16-bit word is read as an integer: bits Shift..Shift+Width-1 of the word (a
// C bit-field, or the whole word by default), signed (two's complement) or unsigned.
struct WordReading {
    static constexpr int kWordBits = 16;

    bool Signed = true;
    int Shift = 0;
    int Width = kWordBits;

    bool operator==(const WordReading&) const = default;

    bool IsValid() const {
        return Width >= 1 && Width <= kWordBits && Shift >= 0 && Shift <= kWordBits - Width;
    }
    bool IsWholeWord() const { return Width == kWordBits; }

    // The word as this reading makes it: -32768..32767 or 0..65535 for a whole word.
    std::int32_t Value(std::int16_t word) const {
        const std::uint32_t bits = (static_cast<std::uint16_t>(word) >> Shift) & Mask();
        const std::uint32_t sign = Signed ? std::uint32_t{1} << (Width - 1) : 0;
        return static_cast<std::int32_t>(bits ^ sign) - static_cast<std::int32_t>(sign);
    }
    std::int32_t Lowest() const { return Signed ? -(std::int32_t{1} << (Width - 1)) : 0; }
    std::int32_t Highest() const {
        return Signed ? (std::int32_t{1} << (Width - 1)) - 1 : (std::int32_t{1} << Width) - 1;
    }

    // A 16-bit key whose signed order is the order of the values read: min/max summaries keep
    // keys, and KeyWord gives back a word that reads as the key's value.
    std::int16_t Key(std::int16_t word) const {
        const std::uint32_t bits = (static_cast<std::uint16_t>(word) >> Shift) & Mask();
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(bits ^ KeyFlip()));
    }
    std::int16_t KeyWord(std::int16_t key) const {
        const std::uint32_t bits = (static_cast<std::uint16_t>(key) ^ KeyFlip()) & Mask();
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(bits << Shift));
    }

  private:
    std::uint32_t Mask() const { return (std::uint32_t{1} << Width) - 1; }
    // Unsigned order of `bits` (after the field's own sign flip) turned into signed order.
    std::uint32_t KeyFlip() const {
        return (Signed ? std::uint32_t{1} << (Width - 1) : 0) ^ 0x8000u;
    }
};

}  // namespace tracelet
