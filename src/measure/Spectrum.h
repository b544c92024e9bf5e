#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace tracelet {

// The windows a spectrum can be taken with, all sums of cosines over the points (periodic, as a
// transform wants them). Flat top reads a sine's amplitude wherever it falls between two bins.
enum class SpectrumWindow { Rectangular, Hann, Hamming, BlackmanHarris, FlatTop };
inline constexpr int kSpectrumWindowCount = 5;

// The amplitude spectrum of the newest Points values of a stretch: one entry per bin, 0 (DC) to
// Points / 2 (Nyquist), bin k at k / Points cycles per sample. Each entry is the peak amplitude of
// a sine at that bin, in the values' units: corrected for the window's coherent gain, so a sine's
// peak reads its amplitude and a constant reads its value.
struct Spectrum {
    SpectrumWindow Window = SpectrumWindow::Hann;
    std::size_t Points = 0;
    std::size_t NotANumber = 0;  // values without a number, taken as the mean of the others
    std::vector<float> Amplitudes;

    std::size_t Bins() const { return Amplitudes.size(); }
    double CyclesPerSample(double bin) const { return bin / static_cast<double>(Points); }
    // The RMS of what bin k holds: a sine's peak over the root of two, but DC and Nyquist (no
    // sines, a constant and an alternation) are their own RMS.
    double Rms(std::size_t bin) const;
};

// The strongest component above DC: its bin interpolated between bins from the window's own
// shape, and its amplitude corrected for where between the bins it lies.
struct SpectralPeak {
    double Bin = 0.0;
    double Amplitude = 0.0;
};

// Computes spectra with kissfft. The transform's plan and the window's values are kept for the next
// spectrum of the same length, so a live view pays for them once.
class SpectrumAnalyser {
  public:
    // Fewer points tell nothing of a spectrum.
    static constexpr std::size_t kFewestPoints = 16;

    SpectrumAnalyser();
    ~SpectrumAnalyser();
    SpectrumAnalyser(const SpectrumAnalyser&) = delete;
    SpectrumAnalyser& operator=(const SpectrumAnalyser&) = delete;

    // How many of `count` points a spectrum takes: the largest even length of factors 2, 3 and 5
    // only, which the transform handles fast (at most a few percent fewer than `count`); 0 below
    // kFewestPoints.
    static std::size_t TransformLength(std::size_t count);

    // The spectrum of the newest TransformLength(values.size()) values into `out` (empty when
    // there are too few).
    void Compute(std::span<const double> values, SpectrumWindow window, Spectrum& out);

  private:
    struct Plan;
    void Prepare(std::size_t length, SpectrumWindow window);

    std::unique_ptr<Plan> plan_;
};

SpectralPeak FindPeak(const Spectrum& spectrum);

}  // namespace tracelet
