#include "acquisition/ChannelTraces.h"
#include "measure/TraceStatistics.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace tracelet {
namespace {

// The statistics dock over four full rings that have wrapped, so every pass crosses the seam:
// exact figures from every point, a scaled unsigned channel among them.
void BM_StatisticsFullRings(benchmark::State& state) {
    auto traces = std::make_unique<ChannelTraces>();
    traces->SetRingBufferSize(ChannelTrace::kCapacity);
    std::mt19937 random(99);
    const std::int64_t total = ChannelTrace::kCapacity + ChannelTrace::kCapacity / 3;
    for (std::int64_t i = 0; i < total; ++i) {
        const auto word = static_cast<std::int16_t>(random());
        traces->AddPoint(static_cast<double>(i), {word, word, word, word});
    }
    ChannelScalings scalings;
    scalings[1].Signed = false;
    scalings[2].FractionBits = 15;
    scalings[2].Gain = 3.3;
    for (auto _ : state) {
        for (std::size_t c = 0; c < kChannelCount; ++c) {
            const ChannelTrace& trace = (*traces)[c];
            const SequenceRange all = PointsBetween(trace, 0.0, 1e300);
            benchmark::DoNotOptimize(StatisticsOf(trace, all, scalings[c]));
        }
    }
    state.counters["points"] = static_cast<double>(kChannelCount * ChannelTrace::kCapacity);
}
BENCHMARK(BM_StatisticsFullRings)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tracelet
