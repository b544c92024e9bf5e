#include "Spectrum.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <complex>
#include <numbers>

namespace tracelet {

namespace {

// w[n] = sum of c[m] cos(2 pi m n / N). Blackman-Harris is the 4-term one of -92 dB side lobes;
// the flat top is one whose top stays within 0.05 % over a whole bin, so a bin reads a sine's
// amplitude to better than 0.1 % wherever the sine falls.
struct CosineSum {
    std::array<double, 5> c{};
    std::size_t terms = 1;
};

CosineSum CoefficientsOf(SpectrumWindow window) {
    switch (window) {
        case SpectrumWindow::Rectangular:
            break;
        case SpectrumWindow::Hann:
            return {{0.5, -0.5}, 2};
        case SpectrumWindow::Hamming:
            return {{0.54, -0.46}, 2};
        case SpectrumWindow::BlackmanHarris:
            return {{0.35875, -0.48829, 0.14128, -0.01168}, 4};
        case SpectrumWindow::FlatTop:
            return {{1.0, -1.9383379, 1.3045202, -0.4028270, 0.0350665}, 5};
    }
    return {{1.0}, 1};
}

// The transform of N windowed points of a sine that lies `offset` bins from a bin, relative to the
// transform of N points of 1 (a phase common to all terms left out): the window's kernel, whose
// magnitude shapes the bins around a peak.
double KernelMagnitude(const CosineSum& window, std::size_t points, double offset) {
    const double n = static_cast<double>(points);
    const auto dirichlet = [n](double x) -> std::complex<double> {
        if (std::abs(x) < 1e-12) {
            return 1.0;
        }
        const double magnitude =
            std::sin(std::numbers::pi * x) / (n * std::sin(std::numbers::pi * x / n));
        return std::polar(magnitude, -std::numbers::pi * x * (n - 1.0) / n);
    };
    std::complex<double> sum = window.c[0] * dirichlet(offset);
    for (std::size_t m = 1; m < window.terms; ++m) {
        const auto shift = static_cast<double>(m);
        sum += window.c[m] / 2.0 * (dirichlet(offset - shift) + dirichlet(offset + shift));
    }
    return std::abs(sum);
}

// Where between the peak bin (0) and its larger neighbour (1) the sine lies, from the ratio of
// their amplitudes: the kernel's fall over the main lobe is monotonic, so halving finds it.
double OffsetFromRatio(const CosineSum& window, std::size_t points, double ratio) {
    const auto ratioAt = [&](double offset) {
        return KernelMagnitude(window, points, 1.0 - offset) /
               KernelMagnitude(window, points, offset);
    };
    double low = 0.0;
    double high = 0.5;
    if (ratio <= ratioAt(low)) {
        return low;
    }
    if (ratio >= 1.0) {
        return high;
    }
    for (int i = 0; i < 60; ++i) {
        const double middle = (low + high) / 2.0;
        (ratioAt(middle) < ratio ? low : high) = middle;
    }
    return (low + high) / 2.0;
}

}  // namespace

double Spectrum::Rms(std::size_t bin) const {
    const double amplitude = Amplitudes[bin];
    return bin == 0 || bin + 1 == Bins() ? amplitude : amplitude / std::numbers::sqrt2;
}

struct SpectrumAnalyser::Plan {
    std::size_t length = 0;
    kiss_fftr_cfg transform = nullptr;
    std::vector<float> input;
    std::vector<kiss_fft_cpx> output;
    bool weighted = false;
    SpectrumWindow window = SpectrumWindow::Rectangular;
    std::vector<double> weights;

    ~Plan() { kiss_fftr_free(transform); }
};

SpectrumAnalyser::SpectrumAnalyser() = default;
SpectrumAnalyser::~SpectrumAnalyser() = default;

std::size_t SpectrumAnalyser::TransformLength(std::size_t count) {
    // kissfft counts in int.
    count = std::min<std::size_t>(count, INT_MAX);
    if (count < kFewestPoints) {
        return 0;
    }
    std::size_t best = 0;
    for (std::size_t five = 1; five <= count / 2; five *= 5) {
        for (std::size_t three = five; three <= count / 2; three *= 3) {
            std::size_t length = three * 2;
            while (length <= count / 2) {
                length *= 2;
            }
            best = std::max(best, length);
        }
    }
    return best;
}

void SpectrumAnalyser::Prepare(std::size_t length, SpectrumWindow window) {
    if (!plan_ || plan_->length != length) {
        plan_ = std::make_unique<Plan>();
        plan_->length = length;
        plan_->transform = kiss_fftr_alloc(static_cast<int>(length), 0, nullptr, nullptr);
        plan_->input.resize(length);
        plan_->output.resize(length / 2 + 1);
    }
    if (plan_->weighted && plan_->window == window) {
        return;
    }
    const CosineSum sum = CoefficientsOf(window);
    plan_->weights.resize(length);
    const double step = 2.0 * std::numbers::pi / static_cast<double>(length);
    // The window is even about the middle: the second half mirrors the first. cos(t) and sin(t)
    // step on by a rotation, set right from the library every kAnchorPoints points so that no
    // rounding piles up; cos(m t) follows from cos(t) by the recurrence of Chebyshev. The
    // library's cosine costs far more than a rotation, most of all in a process that paints.
    constexpr std::size_t kAnchorPoints = 1024;
    const double stepCos = std::cos(step);
    const double stepSin = std::sin(step);
    double cosine = 1.0;
    double sine = 0.0;
    for (std::size_t i = 0; i <= length / 2; ++i) {
        if (i % kAnchorPoints == 0) {
            cosine = std::cos(step * static_cast<double>(i));
            sine = std::sin(step * static_cast<double>(i));
        }
        double before = 1.0;
        double current = cosine;
        double weight = sum.c[0];
        for (std::size_t m = 1; m < sum.terms; ++m) {
            weight += sum.c[m] * current;
            const double next = 2.0 * cosine * current - before;
            before = current;
            current = next;
        }
        plan_->weights[i] = weight;
        plan_->weights[(length - i) % length] = weight;
        const double rotated = cosine * stepCos - sine * stepSin;
        sine = sine * stepCos + cosine * stepSin;
        cosine = rotated;
    }
    plan_->weighted = true;
    plan_->window = window;
}

void SpectrumAnalyser::Compute(std::span<const double> values, SpectrumWindow window,
                               Spectrum& out) {
    const std::size_t length = TransformLength(values.size());
    out.Window = window;
    out.Points = length;
    out.NotANumber = 0;
    out.Amplitudes.clear();
    if (length == 0) {
        return;
    }
    Prepare(length, window);
    const std::span<const double> newest = values.last(length);

    // The transform runs in single precision: the mean is taken off first in double, so a large
    // offset costs no digits of the signal, and put back into the bins it reaches afterwards.
    double sum = 0.0;
    std::size_t finite = 0;
    for (const double value : newest) {
        if (std::isfinite(value)) {
            sum += value;
            ++finite;
        }
    }
    const double mean = finite > 0 ? sum / static_cast<double>(finite) : 0.0;
    out.NotANumber = length - finite;
    const double* weights = plan_->weights.data();
    float* input = plan_->input.data();
    for (std::size_t i = 0; i < length; ++i) {
        const double value = newest[i];
        input[i] = std::isfinite(value) ? static_cast<float>((value - mean) * weights[i]) : 0.0f;
    }
    kiss_fftr(plan_->transform, input, plan_->output.data());

    // The constant's transform is the window's own: N c0 at DC, N c[m] / 2 at bin m.
    const CosineSum cosines = CoefficientsOf(window);
    const double n = static_cast<double>(length);
    const std::size_t bins = length / 2 + 1;
    out.Amplitudes.resize(bins);
    const double gain = n * cosines.c[0];
    for (std::size_t k = 0; k < bins; ++k) {
        const kiss_fft_cpx bin = plan_->output[k];
        double real = bin.r;
        if (k < cosines.terms) {
            real += mean * n * (k == 0 ? cosines.c[0] : cosines.c[k] / 2.0);
        }
        const double magnitude = std::hypot(real, static_cast<double>(bin.i));
        // A sine puts half of itself in its bin and half in its image; DC and Nyquist have none.
        const double scale = k == 0 || k + 1 == bins ? 1.0 / gain : 2.0 / gain;
        out.Amplitudes[k] = static_cast<float>(magnitude * scale);
    }
}

SpectralPeak FindPeak(const Spectrum& spectrum) {
    const std::vector<float>& amplitudes = spectrum.Amplitudes;
    if (amplitudes.empty()) {
        return {};
    }
    // Above the bins a constant reaches through the window, unless that leaves nothing.
    const CosineSum window = CoefficientsOf(spectrum.Window);
    const std::size_t first = window.terms < amplitudes.size() ? window.terms : 0;
    const auto largest =
        std::max_element(amplitudes.begin() + static_cast<std::ptrdiff_t>(first), amplitudes.end());
    const auto k = static_cast<std::size_t>(largest - amplitudes.begin());
    const double peak = *largest;
    if (k == 0 || k + 1 == amplitudes.size() || peak <= 0.0) {
        return {static_cast<double>(k), peak};
    }
    const double before = amplitudes[k - 1];
    const double after = amplitudes[k + 1];
    const double side = after > before ? 1.0 : -1.0;
    const double offset = OffsetFromRatio(window, spectrum.Points, std::max(before, after) / peak);
    const double shape = KernelMagnitude(window, spectrum.Points, offset) /
                         KernelMagnitude(window, spectrum.Points, 0.0);
    return {static_cast<double>(k) + side * offset, peak / shape};
}

}  // namespace tracelet
