#include "DerivedChannel.h"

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
    const auto low = static_cast<std::uint16_t>(highWordFirst ? second : first);
    const auto high = static_cast<std::uint16_t>(highWordFirst ? first : second);
    const std::uint32_t bits = (std::uint32_t{high} << 16) | low;
    switch (type) {
        case PairType::Int32:
            return static_cast<std::int32_t>(bits);
        case PairType::Uint32:
            return bits;
        case PairType::Float32:
            return std::bit_cast<float>(bits);
    }
    return std::numeric_limits<double>::quiet_NaN();
}

bool HasFixedRange(PairType type) {
    return type != PairType::Float32;
}

std::array<double, 2> PairEndValues(PairType type) {
    if (type == PairType::Uint32) {
        return {0.0, static_cast<double>(std::numeric_limits<std::uint32_t>::max())};
    }
    return {static_cast<double>(std::numeric_limits<std::int32_t>::min()),
            static_cast<double>(std::numeric_limits<std::int32_t>::max())};
}

}  // namespace tracelet
