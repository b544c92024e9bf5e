#include "measure/Spectrum.h"
#include "measure/SpectrumReading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tracelet {
namespace {

constexpr SpectrumWindow kWindows[] = {SpectrumWindow::Rectangular, SpectrumWindow::Hann,
                                       SpectrumWindow::Hamming, SpectrumWindow::BlackmanHarris,
                                       SpectrumWindow::FlatTop};

// offset + amplitude * cos(2 pi bin n / points + phase)
std::vector<double> Sine(std::size_t points, double bin, double amplitude, double offset = 0.0,
                         double phase = 0.3) {
    std::vector<double> values(points);
    for (std::size_t n = 0; n < points; ++n) {
        values[n] =
            offset +
            amplitude *
                std::cos(2.0 * std::numbers::pi * bin * static_cast<double>(n) / points + phase);
    }
    return values;
}

double LargestBin(const Spectrum& spectrum, std::size_t from) {
    return *std::max_element(spectrum.Amplitudes.begin() + static_cast<std::ptrdiff_t>(from),
                             spectrum.Amplitudes.end());
}

TEST(SpectrumTest, TransformLengthIsTheLongestFastEvenLengthThatFits) {
    const struct {
        std::size_t count;
        std::size_t length;
    } cases[] = {{0, 0},       {15, 0},        {16, 16},           {17, 16},          {1000, 1000},
                 {1001, 1000}, {65537, 65536}, {1048576, 1048576}, {1500000, 1500000}};
    for (const auto& c : cases) {
        EXPECT_EQ(SpectrumAnalyser::TransformLength(c.count), c.length) << c.count;
    }
    // Primes and their neighbours: even, factors 2, 3 and 5 only, and hardly shorter.
    for (const std::size_t count : {4099u, 65521u, 999983u, 1499977u}) {
        std::size_t length = SpectrumAnalyser::TransformLength(count);
        EXPECT_LE(length, count);
        EXPECT_GE(length, count * 97 / 100) << count;
        EXPECT_EQ(length % 2, 0u) << count;
        for (const std::size_t factor : {2u, 3u, 5u}) {
            while (length % factor == 0) {
                length /= factor;
            }
        }
        EXPECT_EQ(length, 1u) << count;
    }
}

// A sine's peak reads its amplitude and its frequency wherever it falls between bins, through
// every window, also on an offset far larger than itself; the flat top's bins alone read it too.
TEST(SpectrumTest, SinePeakReadsAmplitudeAndFrequency) {
    const struct {
        double bin;
        double amplitude;
        double offset;
    } sines[] = {{1000.0, 3.7, 0.0},
                 {1000.25, 3.7, 0.0},
                 {1000.5, 3.7, -2.0},
                 {733.61, 0.01, 1e4},
                 {1500.93, 20000.0, 0.0}};
    constexpr std::size_t kPoints = 4096;
    SpectrumAnalyser analyser;
    Spectrum spectrum;
    for (const auto& sine : sines) {
        for (const SpectrumWindow window : kWindows) {
            SCOPED_TRACE(::testing::Message()
                         << "bin " << sine.bin << " amplitude " << sine.amplitude << " offset "
                         << sine.offset << " window " << static_cast<int>(window));
            analyser.Compute(Sine(kPoints, sine.bin, sine.amplitude, sine.offset), window,
                             spectrum);
            ASSERT_EQ(spectrum.Points, kPoints);
            ASSERT_EQ(spectrum.Bins(), kPoints / 2 + 1);
            const SpectralPeak peak = FindPeak(spectrum);
            EXPECT_NEAR(peak.Bin, sine.bin, 0.01);
            EXPECT_NEAR(peak.Amplitude, sine.amplitude, sine.amplitude * 1e-3);
            EXPECT_NEAR(spectrum.Amplitudes[0], std::abs(sine.offset), sine.amplitude * 1e-3 + 1e-6)
                << "the offset is DC";
            if (window == SpectrumWindow::FlatTop) {
                EXPECT_NEAR(LargestBin(spectrum, 10), sine.amplitude, sine.amplitude * 1e-3);
            }
        }
    }
}

// A constant and an alternation of every other sample are DC and Nyquist, read whole by every
// window; the newest points are taken when the count is not a fast length, and a value without
// a number is taken as the mean.
TEST(SpectrumTest, DcAndNyquistReadTheirValues) {
    constexpr std::size_t kPoints = 1024;
    std::vector<double> values{1e9, -1e9, 1e9};  // older than the points transformed
    for (std::size_t n = 0; n < kPoints; ++n) {
        values.push_back(2.5 + (n % 2 == 0 ? 0.75 : -0.75));
    }
    values[700] = NAN;
    SpectrumAnalyser analyser;
    Spectrum spectrum;
    for (const SpectrumWindow window : kWindows) {
        SCOPED_TRACE(static_cast<int>(window));
        analyser.Compute(values, window, spectrum);
        ASSERT_EQ(spectrum.Points, kPoints);
        EXPECT_EQ(spectrum.NotANumber, 1u);
        EXPECT_NEAR(spectrum.Amplitudes[0], 2.5, 1e-2);
        EXPECT_NEAR(spectrum.Amplitudes[kPoints / 2], 0.75, 1e-2);
        EXPECT_LT(spectrum.Amplitudes[kPoints / 4], 1e-2);
    }
    analyser.Compute(std::vector<double>(15, 1.0), SpectrumWindow::Hann, spectrum);
    EXPECT_EQ(spectrum.Points, 0u);
    EXPECT_TRUE(spectrum.Amplitudes.empty());
}

// The DEMO square wave, +10000 / -10000 with a period of 400 samples: odd harmonics at a third
// and a fifth of the fundamental, no even ones, and the peak is the fundamental.
TEST(SpectrumTest, SquareWaveHasItsOddHarmonics) {
    constexpr std::size_t kPoints = 4000;
    std::vector<double> values(kPoints);
    for (std::size_t n = 0; n < kPoints; ++n) {
        values[n] = n % 400 < 200 ? 10000.0 : -10000.0;
    }
    SpectrumAnalyser analyser;
    Spectrum spectrum;
    for (const SpectrumWindow window : kWindows) {
        SCOPED_TRACE(static_cast<int>(window));
        analyser.Compute(values, window, spectrum);
        const double fundamental = spectrum.Amplitudes[10];
        EXPECT_NEAR(fundamental, 4.0 / std::numbers::pi * 10000.0, 20.0);
        EXPECT_NEAR(spectrum.Amplitudes[30] / fundamental, 1.0 / 3.0, 2e-3);
        EXPECT_NEAR(spectrum.Amplitudes[50] / fundamental, 1.0 / 5.0, 2e-3);
        EXPECT_LT(spectrum.Amplitudes[20] / fundamental, 1e-4);
        EXPECT_LT(spectrum.Amplitudes[40] / fundamental, 1e-4);
        EXPECT_NEAR(FindPeak(spectrum).Bin, 10.0, 0.01);
    }
}

// RMS is a sine's peak over the root of two (DC its own); dBFS puts a sine over the whole range
// at 0 dB; without a full scale decibels are relative to 1 of the unit.
TEST(SpectrumTest, ReadingsInRmsAndDecibels) {
    constexpr std::size_t kPoints = 1024;
    const std::array<double, 2> words{-32768.0, 32767.0};
    SpectrumAnalyser analyser;
    Spectrum spectrum;
    analyser.Compute(Sine(kPoints, 64.0, 32767.5, 1.0), SpectrumWindow::FlatTop, spectrum);

    const struct {
        SpectrumAmplitude amplitude;
        SpectrumScale scale;
        std::optional<std::array<double, 2>> ends;
        const char* unit;
        double sine;  // at bin 64
        double dc;    // at bin 0
    } cases[] = {
        {SpectrumAmplitude::Peak, SpectrumScale::Linear, words, "V", 32767.5, 1.0},
        {SpectrumAmplitude::Rms, SpectrumScale::Linear, words, "V rms", 32767.5 / std::sqrt(2.0),
         1.0},
        {SpectrumAmplitude::Peak, SpectrumScale::Decibel, words, "dBFS", 0.0,
         20.0 * std::log10(1.0 / 32767.5)},
        {SpectrumAmplitude::Rms, SpectrumScale::Decibel, words, "dBFS", 0.0,
         20.0 * std::log10(std::sqrt(2.0) / 32767.5)},
        {SpectrumAmplitude::Peak, SpectrumScale::Decibel, std::nullopt, "dB re 1 V",
         20.0 * std::log10(32767.5), 0.0},
        {SpectrumAmplitude::Rms, SpectrumScale::Decibel, std::nullopt, "dB re 1 V rms",
         20.0 * std::log10(32767.5 / std::sqrt(2.0)), 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        const SpectrumReading reading({0, SpectrumWindow::FlatTop, c.amplitude, c.scale},
                                      QStringLiteral("V"), c.ends);
        EXPECT_EQ(reading.Unit(), c.unit);
        const double tolerance = reading.Decibels() ? 0.01 : std::abs(c.sine) * 1e-3;
        EXPECT_NEAR(reading.Value(spectrum, 64), c.sine, tolerance);
        EXPECT_NEAR(reading.SineValue(FindPeak(spectrum).Amplitude), c.sine, tolerance);
        EXPECT_NEAR(reading.Value(spectrum, 0), c.dc, reading.Decibels() ? 0.01 : 1e-3);
    }
    const SpectrumReading decibels(
        {0, SpectrumWindow::Hann, SpectrumAmplitude::Peak, SpectrumScale::Decibel}, QString(),
        std::nullopt);
    EXPECT_EQ(decibels.Unit(), "dB re 1");
    EXPECT_EQ(decibels.SineValue(0.0), SpectrumReading::kFloorDecibels) << "nothing at all";
}

}  // namespace
}  // namespace tracelet
