#pragma once

#include "acquisition/LinkProtocol.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace tracelet {

// A channel computed from CH1..CH4 as each point arrives: either two neighbouring channels read
// together as one 32-bit number (both halves from the same frame), or an expression over the
// channels' engineering values and the derived channels before it.
enum class DerivedKind { Off, WordPair, Expression };
enum class PairType { Int32, Uint32, Float32 };

inline constexpr std::size_t kDerivedCount = 4;

// D1..D4 as every view draws them unless the user picks another colour: green, cyan, orange,
// white (0xRRGGBB), apart from the four channels' colours.
inline constexpr std::array<std::uint32_t, kDerivedCount> kDerivedRgb{0x00FF00, 0x00FFFF, 0xFF8000,
                                                                      0xFFFFFF};

struct DerivedChannel {
    DerivedKind Kind = DerivedKind::Off;
    // The pair's first channel, 0..2: CH(FirstChannel + 1) and CH(FirstChannel + 2).
    int FirstChannel = 0;
    PairType Type = PairType::Int32;
    // False: the first channel holds the low word.
    bool HighWordFirst = false;
    QString Expression;
    QString Title;
    QString Unit;
    std::uint32_t Rgb = kDerivedRgb[0];

    bool operator==(const DerivedChannel&) const = default;

    bool Defined() const { return Kind != DerivedKind::Off; }
};

using DerivedChannels = std::array<DerivedChannel, kDerivedCount>;

// All four off, each with its own colour.
DerivedChannels DefaultDerivedChannels();

// "D1".."D4": the name a derived channel has in expressions and lists.
QString DerivedName(std::size_t k);

// The title when the user gave one, else the name.
QString DerivedTitle(const DerivedChannels& channels, std::size_t k);

// True for 0..2, the channels that have a neighbour to pair with.
inline bool IsPairStart(int firstChannel) {
    return firstChannel >= 0 && firstChannel + 1 < static_cast<int>(kChannelCount);
}

// The 32-bit number of a word pair: `first` is the word of the pair's first channel. A float
// keeps NaN and infinities as they are.
double WordPairValue(PairType type, bool highWordFirst, std::int16_t first, std::int16_t second);

// The definitions with a word pair on CH(firstChannel + 1) and the channel after it, read as
// `type` in the target's byte order (big-endian: the first channel, at the lower address, holds
// the high word), titled `title`: in the slot that already reads that pair, else in the first
// slot that is off, keeping the slot's unit and colour. Nothing when all four are in use.
std::optional<DerivedChannels> WithWordPair(const DerivedChannels& channels, int firstChannel,
                                            PairType type, bool bigEndian, const QString& title);

// The lowest and highest value a pair of this type can hold; a float has no fixed range.
bool HasFixedRange(PairType type);
std::array<double, 2> PairEndValues(PairType type);

}  // namespace tracelet
