/*
 * Checks the statistics sums against a direct two-pass computation in long double. Word data is
 * fed through WordSums with a channel scaling, and derived doubles through ValueSums, which counts
 * NaN and infinities apart. Both are fed in two pieces, as a wrapped ring would hand them out. It
 * also checks how PointsBetween turns an X range into held sequence numbers, and how StatisticsOf
 * reads that range across the ring seam.
 */
#include "measure/Statistics.h"
#include "measure/TraceStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tracelet {
namespace {

// The same figures the long way round, in long double, as a reference.
Statistics Direct(const std::vector<std::int16_t>& words, const ChannelScaling& scaling) {
    Statistics result;
    result.Count = static_cast<std::int64_t>(words.size());
    // With no words, only Count is set, to 0; the other fields keep their defaults.
    if (words.empty()) {
        return result;
    }
    long double sum = 0;
    // Starting at plus and minus infinity lets the first value set both Min and Max.
    result.Min = INFINITY;
    result.Max = -INFINITY;
    for (std::int16_t word : words) {
        const double value = scaling.Value(word);
        sum += value;
        result.Min = std::min(result.Min, value);
        result.Max = std::max(result.Max, value);
    }
    // The spread is summed around the mean in a second pass instead of from sums of squares. This
    // keeps a large offset from cancelling a small spread.
    const long double mean = sum / words.size();
    long double squares = 0;
    long double deviations = 0;
    for (std::int16_t word : words) {
        const long double value = scaling.Value(word);
        squares += value * value;
        deviations += (value - mean) * (value - mean);
    }
    result.Mean = static_cast<double>(mean);
    result.PeakToPeak = result.Max - result.Min;
    result.Rms = static_cast<double>(std::sqrt(squares / words.size()));
    // The standard deviation divides by the count, not the count minus one.
    result.StdDev = static_cast<double>(std::sqrt(deviations / words.size()));
    return result;
}

void ExpectNear(double actual, double expected, const char* what) {
    // The tolerance is relative, 1e-9 of the expected value, but never below an absolute 1e-9 for
    // values under 1.
    EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::abs(expected))) << what;
}

TEST(StatisticsTest, AwkwardDataAgreesWithADirectComputation) {
    ChannelScaling offsetFar;
    offsetFar.Offset = 1e9;  // a large offset must not swallow a small spread
    ChannelScaling unsignedNegativeGain;
    unsignedNegativeGain.Signed = false;
    unsignedNegativeGain.Gain = -0.001;
    ChannelScaling q15;
    q15.FractionBits = 15;
    ChannelScaling signedField;  // bits 3..7, as a C bit-field "signed c:5" after 3 bits
    signedField.BitShift = 3;
    signedField.BitWidth = 5;
    signedField.Gain = 2.0;
    std::vector<std::int16_t> everyWord(65536);
    for (std::size_t i = 0; i < everyWord.size(); ++i) {
        // 40503 is odd, so multiplying by it permutes the 65536 values mod 2^16. Each 16-bit word
        // appears exactly once, in a scrambled order.
        everyWord[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(i * 40503u));
    }

    std::vector<std::int16_t> nearTop(100001);
    for (std::size_t i = 0; i < nearTop.size(); ++i) {
        // The words alternate 32767 and 32766, a spread of 1 that sits on a 1e9 offset. The odd
        // count makes the two halves unequal, 50000 and 50001.
        nearTop[i] = static_cast<std::int16_t>(32767 - static_cast<int>(i % 2));
    }
    // Both ends of the 16-bit range and the words on either side of zero.
    const std::vector<std::int16_t> edges{-32768, 32767, -1, 0};
    const struct {
        const char* name;
        std::vector<std::int16_t> words;
        ChannelScaling scaling;
    } cases[] = {
        {"one point", {1234}, ChannelScaling{}},
        {"constant", std::vector<std::int16_t>(5000, -77), ChannelScaling{}},
        {"near the top, far offset", nearTop, offsetFar},
        {"edges unsigned, negative gain", edges, unsignedNegativeGain},
        {"edges Q15", edges, q15},
        {"every word through a signed bit-field", everyWord, signedField},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The sums take the scaling's reading when built, and the full scaling is passed again to
        // Result to turn them into values.
        WordSums sums(c.scaling.Reading());
        // In two pieces, as a wrapped ring hands them out.
        const std::span<const std::int16_t> all(c.words);
        sums.Add(all.first(c.words.size() / 2));
        sums.Add(all.subspan(c.words.size() / 2));
        const Statistics got = sums.Result(c.scaling);
        const Statistics want = Direct(c.words, c.scaling);
        EXPECT_EQ(got.Count, want.Count);
        ExpectNear(got.Min, want.Min, "min");
        ExpectNear(got.Max, want.Max, "max");
        ExpectNear(got.Mean, want.Mean, "mean");
        ExpectNear(got.PeakToPeak, want.PeakToPeak, "peak to peak");
        ExpectNear(got.Rms, want.Rms, "rms");
        // No abs is needed here, since a standard deviation is never negative.
        EXPECT_NEAR(got.StdDev, want.StdDev, 1e-9 * std::max(1.0, want.StdDev)) << "std dev";
    }
}

TEST(StatisticsTest, ConstantHasNoSpreadAndNothingGivesZeros) {
    ChannelScaling far;
    far.Offset = 1e12;
    WordSums constant(WordReading{});
    const std::vector<std::int16_t> words(1000, 32767);
    constant.Add(words);
    // Every word is the same, so the spread must come out exactly zero, with no rounding residue
    // left behind by the 1e12 offset.
    EXPECT_EQ(constant.Result(far).StdDev, 0.0);
    EXPECT_EQ(constant.Result(far).PeakToPeak, 0.0);

    // Empty sums give a zero count and zero figures rather than NaN.
    const Statistics empty = WordSums(WordReading{}).Result(far);
    EXPECT_EQ(empty.Count, 0);
    EXPECT_EQ(empty.Mean, 0.0);
    EXPECT_EQ(empty.Rms, 0.0);
}

// Derived values: NaN and infinities (a float caught mid-update) are counted apart and change no
// other figure; a far offset does not swallow the spread.
TEST(StatisticsTest, ValuesLeaveOutAndCountWhatIsNotANumber) {
    const double far = 1e9;
    std::vector<double> values;
    std::vector<std::int16_t> words;  // the finite values as words, for the reference
    for (int i = 0; i < 1000; ++i) {
        // (i * 37) % 201 - 100 spans the words -100 to 100.
        const auto word = static_cast<std::int16_t>((i * 37) % 201 - 100);
        values.push_back(far + word);
        words.push_back(word);
        // i % 100 == 7 holds at i = 7, 107, …, 907, which adds ten values. The five with i % 200
        // == 7 are NaN and the other five are minus infinity, all counted in NotANumber.
        if (i % 100 == 7) {
            values.push_back(i % 200 == 7 ? NAN : -INFINITY);
        }
    }
    ValueSums sums;
    const std::span<const double> all(values);
    // The first piece takes 333 values, so the split falls at no particular boundary.
    sums.Add(all.first(333));
    sums.Add(all.subspan(333));
    const Statistics got = sums.Result();
    ChannelScaling offsetFar;
    offsetFar.Offset = far;
    const Statistics want = Direct(words, offsetFar);
    EXPECT_EQ(got.Count, 1000);
    EXPECT_EQ(got.NotANumber, 10);
    ExpectNear(got.Min, want.Min, "min");
    ExpectNear(got.Max, want.Max, "max");
    ExpectNear(got.Mean, want.Mean, "mean");
    ExpectNear(got.PeakToPeak, want.PeakToPeak, "peak to peak");
    // The spread sits on a 1e9 offset in doubles, so it gets a looser absolute tolerance than the
    // other figures.
    EXPECT_NEAR(got.StdDev, want.StdDev, 1e-6) << "std dev";

    ValueSums none;
    const std::vector<double> gaps(5, NAN);
    none.Add(gaps);
    EXPECT_EQ(none.Result().Count, 0);
    EXPECT_EQ(none.Result().NotANumber, 5);
    EXPECT_EQ(none.Result().Mean, 0.0);
}

// A wrapped ring: the range is found from X and read across the seam, and only held points count.
TEST(StatisticsTest, TraceRangesByXAcrossTheRingSeam) {
    ChannelTrace trace;
    trace.SetRingBufferSize(100);
    for (int i = 0; i < 250; ++i) {
        // With a ring of 100, points 150 to 249 are held. Point 200 falls back to the ring's first
        // slot, so the range 190 to 210 straddles the seam.
        trace.AddXY(1000.0 + i, i);  // X 1000..1249; the ring holds 1150..1249
    }
    // Ranges are half-open sequence numbers: 1190 to 1210 covers points 190 to 210, so {190, 211}.
    // 1200.2 to 1200.8 holds no integer X, and a NaN bound gives an empty range.
    const struct {
        double from, to;
        SequenceRange range;
    } cases[] = {
        {1190.0, 1210.0, {190, 211}},
        {1210.5, 1189.5, {190, 211}},  // either order, fractional
                                       // bounds
        {0.0, 1e300, {150, 250}},      // clamped to what is held
        {1300.0, 1400.0, {}},
        {1200.2, 1200.8, {}},
        {std::nan(""), 1200.0, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PointsBetween(trace, c.from, c.to), c.range) << c.from << ".." << c.to;
    }
    // Y equals the point index, so the 21 points give a minimum of 190, a maximum of 210 and a
    // mean of 200.
    const Statistics seam = StatisticsOf(trace, PointsBetween(trace, 1190.0, 1210.0), {});
    EXPECT_EQ(seam.Count, 21);
    EXPECT_EQ(seam.Min, 190.0);
    EXPECT_EQ(seam.Max, 210.0);
    EXPECT_DOUBLE_EQ(seam.Mean, 200.0);
}

}  // namespace
}  // namespace tracelet
