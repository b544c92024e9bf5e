#include "measure/Spectrum.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace tracelet {
namespace {

// A live spectrum dock over a noisy sine: window, transform and amplitudes of every point, with
// the plan and the window kept from the spectrum before, as the dock keeps them.
void BM_SpectrumWithWindow(benchmark::State& state) {
    const auto points = static_cast<std::size_t>(state.range(0));
    std::vector<double> values(points);
    std::mt19937 random(5);
    std::uniform_real_distribution<double> noise(-50.0, 50.0);
    for (std::size_t n = 0; n < points; ++n) {
        values[n] = 20000.0 * std::sin(2.0 * std::numbers::pi * static_cast<double>(n) / 1000.0) +
                    noise(random);
    }
    SpectrumAnalyser analyser;
    Spectrum spectrum;
    analyser.Compute(values, SpectrumWindow::FlatTop, spectrum);
    for (auto _ : state) {
        analyser.Compute(values, SpectrumWindow::FlatTop, spectrum);
        benchmark::DoNotOptimize(FindPeak(spectrum));
    }
    state.counters["points"] = static_cast<double>(spectrum.Points);
}
BENCHMARK(BM_SpectrumWithWindow)->Arg(65536)->Arg(1048576)->Unit(benchmark::kMillisecond);

// The first spectrum of a new length also works out the transform's plan and the window.
void BM_SpectrumOfANewLength(benchmark::State& state) {
    const auto points = static_cast<std::size_t>(state.range(0));
    const std::vector<double> values(points, 1.0);
    Spectrum spectrum;
    for (auto _ : state) {
        SpectrumAnalyser analyser;
        analyser.Compute(values, SpectrumWindow::Hann, spectrum);
        benchmark::DoNotOptimize(spectrum.Amplitudes.data());
    }
}
BENCHMARK(BM_SpectrumOfANewLength)->Arg(65536)->Arg(1048576)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tracelet
