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

}  // namespace tracelet
