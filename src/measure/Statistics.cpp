/*
 * Gathers a channel's figures over a stretch, fed in pieces through repeated Add calls, then read
 * by Result without changing state. WordSums keeps exact integer sums of 16-bit words read through
 * a WordReading and applies the scaling only in Result. ValueSums takes doubles, sums their
 * offsets from the first finite one, and only counts non-finite ones. Both derive RMS from mean
 * and standard deviation.
 */
#include "Statistics.h"

#include <algorithm>
#include <cmath>

namespace tracelet {

namespace {

// One pass over a piece, each word read by `read`; plain loops the compiler vectorises.
template <typename Read>
void Accumulate(std::span<const std::int16_t> words, const Read& read, std::int64_t& sum,
                std::uint64_t& sumOfSquares, std::int32_t& min, std::int32_t& max) {
    // Local sums let the loop stay in registers and vectorise; they are merged into the running
    // totals once per piece.
    std::int64_t pieceSum = 0;
    std::uint64_t pieceSquares = 0;
    // Extremes start from the running ones, so they carry across pieces; the first word replaces
    // INT32_MAX and INT32_MIN.
    std::int32_t pieceMin = min;
    std::int32_t pieceMax = max;
    for (const std::int16_t raw : words) {
        const std::int32_t value = read(raw);
        pieceSum += value;
        // The product is taken in 64 bits because 65535 squared exceeds INT32_MAX.
        pieceSquares += static_cast<std::uint64_t>(static_cast<std::int64_t>(value) * value);
        pieceMin = std::min(pieceMin, value);
        pieceMax = std::max(pieceMax, value);
    }
    sum += pieceSum;
    sumOfSquares += pieceSquares;
    min = pieceMin;
    max = pieceMax;
}

// n * sum of squares - sum^2, which is n^2 times the variance, computed exactly.
double ScaledVariance(std::int64_t count, std::int64_t sum, std::uint64_t sumOfSquares) {
#ifdef __SIZEOF_INT128__
    __extension__ using Wide = __int128;
    // Count times sum of squares can pass 64 bits on long stretches; 128 bits hold it exactly.
    const Wide value = static_cast<Wide>(count) * sumOfSquares - static_cast<Wide>(sum) * sum;
#else
    const long double value =
        static_cast<long double>(count) * sumOfSquares - static_cast<long double>(sum) * sum;
#endif
    // The clamp keeps rounding in the long double branch from giving a negative value, whose
    // square root would be NaN.
    return static_cast<double>(std::max<decltype(value)>(value, 0));
}

}  // namespace

void WordSums::Add(std::span<const std::int16_t> words) {
    // Whole words take the plain casts, which vectorise best.
    if (reading_ == WordReading{}) {
        Accumulate(
            words, [](std::int16_t word) { return std::int32_t{word}; }, sum_, sumOfSquares_, min_,
            max_);
    } else if (reading_ == WordReading{false}) {
        Accumulate(
            words, [](std::int16_t word) { return std::int32_t{static_cast<std::uint16_t>(word)}; },
            sum_, sumOfSquares_, min_, max_);
    } else {
        // Any other reading calls WordReading::Value once per word.
        Accumulate(
            words, [this](std::int16_t word) { return reading_.Value(word); }, sum_, sumOfSquares_,
            min_, max_);
    }
    count_ += static_cast<std::int64_t>(words.size());
}

Statistics WordSums::Result(const ChannelScaling& scaling) const {
    Statistics result;
    result.Count = count_;
    // With no words, min_ and max_ still hold their start values and must not be scaled.
    if (count_ == 0) {
        return result;
    }
    const double n = static_cast<double>(count_);
    const double slope = scaling.Slope();
    const double wordMean = static_cast<double>(sum_) / n;
    // Example: words 1, 2, 3 give 3·14 − 6² = 6, and √6 / 3 ≈ 0.816.
    const double wordStdDev = std::sqrt(ScaledVariance(count_, sum_, sumOfSquares_)) / n;
    const double low = slope * min_ + scaling.Offset;
    const double high = slope * max_ + scaling.Offset;
    // A negative slope turns the smallest word into the largest value, so the two ends are ordered
    // again.
    result.Min = std::min(low, high);
    result.Max = std::max(low, high);
    // The offset drops out of a difference, so only the slope's size scales it.
    result.PeakToPeak = std::abs(slope) * (max_ - min_);
    result.Mean = slope * wordMean + scaling.Offset;
    result.StdDev = std::abs(slope) * wordStdDev;
    // Mean square = mean^2 + variance; both parts are already free of cancellation.
    result.Rms = std::hypot(result.Mean, result.StdDev);
    return result;
}

void ValueSums::Add(std::span<const double> values) {
    for (const double value : values) {
        if (!std::isfinite(value)) {
            ++notANumber_;
            continue;
        }
        // The first finite value sets the shift and both extremes, so the 0.0 defaults never count
        // as data.
        if (count_ == 0) {
            shift_ = value;
            min_ = value;
            max_ = value;
        }
        // Example: 1e9+1, 1e9+2 and 1e9+3 are summed as 0, 1 and 2, keeping their squares small.
        const double offset = value - shift_;
        sum_ += offset;
        sumOfSquares_ += offset * offset;
        min_ = std::min(min_, value);
        max_ = std::max(max_, value);
        ++count_;
    }
}

Statistics ValueSums::Result() const {
    Statistics result;
    result.Count = count_;
    result.NotANumber = notANumber_;
    if (count_ == 0) {
        return result;
    }
    const double n = static_cast<double>(count_);
    const double meanOffset = sum_ / n;
    result.Min = min_;
    result.Max = max_;
    result.PeakToPeak = max_ - min_;
    result.Mean = shift_ + meanOffset;
    // Variance is the mean squared offset minus the squared mean offset; the clamp stops rounding
    // from going below zero.
    result.StdDev = std::sqrt(std::max(sumOfSquares_ / n - meanOffset * meanOffset, 0.0));
    result.Rms = std::hypot(result.Mean, result.StdDev);
    return result;
}

}  // namespace tracelet
