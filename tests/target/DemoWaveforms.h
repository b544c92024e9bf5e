#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tracelet::target::demo {

// The demo memory map as a firmware writer reads it in the README, computed here on its own so
// that the tests check the target against the map, not against itself.
std::int16_t ExpectedSine(std::int64_t index);
std::int16_t ExpectedSquare(std::int64_t index);
std::int16_t ExpectedSawtooth(std::int64_t index);
std::int16_t ExpectedCosine(std::int64_t index);
float ExpectedSweep(std::int64_t index);
std::int32_t ExpectedPosition(std::int64_t index);

// The sample index, modulo 16000 (where sine, square and sawtooth all repeat), whose sine,
// square and sawtooth values are these; nothing when no index fits.
std::optional<std::int64_t> WaveformIndex(std::int16_t sine, std::int16_t square,
                                          std::int16_t sawtooth);

// The four little-endian samples of a sample frame.
struct Samples {
    std::int16_t values[4];
};
Samples SamplesOf(std::span<const std::uint8_t> frame);

}  // namespace tracelet::target::demo
