#include "measure/Trigger.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <span>
#include <vector>

namespace tracelet {
namespace {

// The trigger fed a long noisy sine tick by tick, as the window's poll tick feeds it at a high
// rate: every word passes the detector once, and each tick asks for an event.
void BM_TriggerNoisyStream(benchmark::State& state) {
    constexpr std::size_t kLength = 4'000'000;
    constexpr std::size_t kTick = 12'500;  // 625000 words a second in 20 ms ticks
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0.0, 300.0);
    std::vector<std::int16_t> words(kLength);
    for (std::size_t i = 0; i < kLength; ++i) {
        const double value =
            20000.0 * std::sin(2.0 * std::numbers::pi * i / 5000.0) + noise(random);
        words[i] = static_cast<std::int16_t>(std::lround(value));
    }
    TriggerSettings settings;
    settings.Edge = TriggerEdge::Either;
    settings.Level = 1.5;
    settings.Hysteresis = 0.2;
    ChannelScaling scaling;
    scaling.FractionBits = 15;
    scaling.Gain = 3.3;
    Trigger trigger;
    trigger.Configure(settings, scaling);
    trigger.SetScreenWidth(10'000);

    std::uint64_t sequence = 0;
    std::int64_t nowMs = 0;
    for (auto _ : state) {
        for (std::size_t first = 0; first < kLength; first += kTick) {
            trigger.Feed(std::span(words).subspan(first, kTick), sequence + first);
            nowMs += 20;
            benchmark::DoNotOptimize(trigger.TakeEvent(nowMs));
        }
        sequence += kLength;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kLength));
    state.counters["ns_per_sample"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kLength),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_TriggerNoisyStream)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tracelet
