/*
 * Helpers for the four derived-channel slots: defaults with their colours, names and titles, and
 * decoding two 16-bit words as one 32-bit number. They also place a word pair into a slot (working
 * on a copy of the definitions) and give the fixed range of each pair type.
 */
#include "DerivedChannel.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace tracelet {

DerivedChannels DefaultDerivedChannels() {
    DerivedChannels channels;
    for (std::size_t k = 0; k < kDerivedCount; ++k) {
        channels[k].Rgb = kDerivedRgb[k];
    }
    return channels;
}

QString DerivedName(std::size_t k) {
    return QStringLiteral("D%1").arg(k + 1);
}

QString DerivedTitle(const DerivedChannels& channels, std::size_t k) {
    return channels[k].Title.isEmpty() ? DerivedName(k) : channels[k].Title;
}

double WordPairValue(PairType type, bool highWordFirst, std::int16_t first, std::int16_t second) {
    // The words are cast to unsigned before the shift, so a negative word such as -1 adds 0xFFFF,
    // not sign bits. With highWordFirst false, first 0x1234 and second 0x0001, bits are 0x00011234
    // = 70196.
    const auto low = static_cast<std::uint16_t>(highWordFirst ? second : first);
    const auto high = static_cast<std::uint16_t>(highWordFirst ? first : second);
    const std::uint32_t bits = (std::uint32_t{high} << 16) | low;
    switch (type) {
        case PairType::Int32:
            // Two's complement reading: 0xFFFFFFFF gives -1.
            return static_cast<std::int32_t>(bits);
        case PairType::Uint32:
            return bits;
        case PairType::Float32:
            // The bits are read as an IEEE single, and widening it to double loses nothing.
            return std::bit_cast<float>(bits);
    }
    return std::numeric_limits<double>::quiet_NaN();
}

std::optional<DerivedChannels> WithWordPair(const DerivedChannels& channels, int firstChannel,
                                            PairType type, bool bigEndian, const QString& title) {
    // The slot already reading this pair is reused even if its type or order differs, so
    // redefining a pair never adds a second copy. Only then is the first Off slot taken.
    auto slot = std::find_if(channels.begin(), channels.end(), [&](const DerivedChannel& c) {
        return c.Kind == DerivedKind::WordPair && c.FirstChannel == firstChannel;
    });
    if (slot == channels.end()) {
        slot = std::find_if(channels.begin(), channels.end(),
                            [](const DerivedChannel& c) { return !c.Defined(); });
    }
    if (slot == channels.end()) {
        return std::nullopt;
    }
    // Only the copy changes. The slot keeps its Unit, Rgb and Expression.
    DerivedChannels result = channels;
    DerivedChannel& pair = result[static_cast<std::size_t>(slot - channels.begin())];
    pair.Kind = DerivedKind::WordPair;
    pair.FirstChannel = firstChannel;
    pair.Type = type;
    pair.HighWordFirst = bigEndian;
    pair.Title = title;
    return result;
}

bool HasFixedRange(PairType type) {
    return type != PairType::Float32;
}

std::array<double, 2> PairEndValues(PairType type) {
    if (type == PairType::Uint32) {
        return {0.0, static_cast<double>(std::numeric_limits<std::uint32_t>::max())};
    }
    // Float32 falls through to the Int32 bounds here; for it, HasFixedRange answers false.
    return {static_cast<double>(std::numeric_limits<std::int32_t>::min()),
            static_cast<double>(std::numeric_limits<std::int32_t>::max())};
}

}  // namespace tracelet
