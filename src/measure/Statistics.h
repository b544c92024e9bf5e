#pragma once

#include "ChannelScaling.h"

#include <cstdint>
#include <span>

namespace tracelet {

// Figures of a channel over a stretch of points, in engineering values. Count 0 leaves the
// others at zero.
struct Statistics {
    std::int64_t Count = 0;
    double Min = 0.0;
    double Max = 0.0;
    double Mean = 0.0;
    double PeakToPeak = 0.0;
    double Rms = 0.0;
    double StdDev = 0.0;  // of the population: the points are all there is
    // Points without a number (NaN or infinite), left out of every other figure.
    std::int64_t NotANumber = 0;
};

// Exact sums of 16-bit words as a channel reads them (signed, unsigned, a bit-field), fed in pieces
// (a ring hands out at most two). Sums are whole numbers, so nothing is lost however many points or
// however far from zero they lie; the scaling is applied once at the end, where a large offset
// cannot cancel anything.
class WordSums {
  public:
    explicit WordSums(const WordReading& reading) : reading_(reading) {}

    void Add(std::span<const std::int16_t> words);
    Statistics Result(const ChannelScaling& scaling) const;

  private:
    WordReading reading_;
    std::int64_t count_ = 0;
    std::int64_t sum_ = 0;
    std::uint64_t sumOfSquares_ = 0;
    std::int32_t min_ = INT32_MAX;
    std::int32_t max_ = INT32_MIN;
};

// Sums of values that are already engineering values (a derived channel), fed in pieces. Values
// are summed as offsets from the first finite one, so a large common offset does not cancel the
// spread; NaN and infinities are only counted.
class ValueSums {
  public:
    void Add(std::span<const double> values);
    Statistics Result() const;

  private:
    std::int64_t count_ = 0;
    std::int64_t notANumber_ = 0;
    double shift_ = 0.0;
    double sum_ = 0.0;  // of value - shift_
    double sumOfSquares_ = 0.0;
    double min_ = 0.0;
    double max_ = 0.0;
};

}  // namespace tracelet
