/*
 * Recomputes each demo waveform from a sample index and decodes the four channel values of a
 * sample frame. Target tests compare what they receive with this separate calculation.
 * WaveformIndex brute-forces the index that matches an observed sine, square and sawtooth.
 */
#include "DemoWaveforms.h"

#include <cmath>
#include <numbers>

namespace tracelet::target::demo {

// One period is 1000 samples at amplitude 20000, rounded to the nearest integer: index 250 gives
// 20000, index 500 gives 0.
std::int16_t ExpectedSine(std::int64_t index) {
    return static_cast<std::int16_t>(
        std::lround(20000.0 * std::sin(2.0 * std::numbers::pi * (index % 1000) / 1000.0)));
}

std::int16_t ExpectedSquare(std::int64_t index) {
    return index % 400 < 200 ? 10000 : -10000;
}

std::int16_t ExpectedSawtooth(std::int64_t index) {
    // Spreads 256 steps over the full int16 range: index 0 gives -32768, 255 gives 32767, and each
    // step adds exactly 257 (65535 / 255).
    return static_cast<std::int16_t>(-32768 + 65535 * (index % 256) / 255);
}

std::int16_t ExpectedCosine(std::int64_t index) {
    return static_cast<std::int16_t>(
        std::lround(20000.0 * std::cos(2.0 * std::numbers::pi * (index % 1000) / 1000.0)));
}

// A triangle over 10000 samples: -10 at step 0, +10 at step 5000, and back down toward -10; step
// 2500 gives 0.
float ExpectedSweep(std::int64_t index) {
    const double step = static_cast<double>(index % 10000);
    return static_cast<float>(step <= 5000 ? -10.0 + 20.0 * step / 5000
                                           : 10.0 - 20.0 * (step - 5000) / 5000);
}

std::int32_t ExpectedPosition(std::int64_t index) {
    // Grows by 50000 per sample and wraps as a 32-bit two's-complement value. Index 42950 gives
    // 2147500000, which is at least 2^31, so it becomes -2147467296.
    const std::int64_t wrapped = (index * 50000) % (std::int64_t{1} << 32);
    return static_cast<std::int32_t>(
        wrapped >= (std::int64_t{1} << 31) ? wrapped - (std::int64_t{1} << 32) : wrapped);
}

std::optional<std::int64_t> WaveformIndex(std::int16_t sine, std::int16_t square,
                                          std::int16_t sawtooth) {
    for (std::int64_t index = 0; index < 16000; ++index) {
        // The sawtooth is tested first because it alone narrows the index to one value in 256.
        if (ExpectedSawtooth(index) == sawtooth && ExpectedSine(index) == sine &&
            ExpectedSquare(index) == square) {
            return index;
        }
    }
    return std::nullopt;
}

Samples SamplesOf(std::span<const std::uint8_t> frame) {
    Samples samples{};
    for (int c = 0; c < 4; ++c) {
        // Channel c is bytes 2c and 2c+1, low byte first; only the first eight bytes are read, so
        // any trailer is ignored.
        samples.values[c] = static_cast<std::int16_t>(frame[2 * c] | (frame[2 * c + 1] << 8));
    }
    return samples;
}

}  // namespace tracelet::target::demo
