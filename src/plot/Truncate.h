#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace tracelet {

// A double truncated toward zero to a 32-bit integer, saturating at the integer's limits;
// nothing for NaN, so that the caller skips the update instead of using garbage.
inline std::optional<std::int32_t> TruncateToInt32(double value) {
    if (std::isnan(value)) {
        return std::nullopt;
    }
    constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
    if (value <= kLowest) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (value >= kHighest) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

// The same for pixel coordinates, rounded down, which only need to stay far outside any screen.
inline int ToPixel(double value) {
    constexpr double kLimit = 1 << 24;
    if (std::isnan(value)) {
        return 0;
    }
    const double clamped = std::clamp(value, -kLimit, kLimit);
    // Rounded down by hand: without SSE4.1 std::floor costs several times as much, and every
    // column of every trace takes three of these per frame.
    const int truncated = static_cast<int>(clamped);
    return clamped < truncated ? truncated - 1 : truncated;
}

}  // namespace tracelet
