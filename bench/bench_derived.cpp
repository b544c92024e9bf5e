#include "acquisition/ChannelTraces.h"
#include "measure/DerivedEvaluator.h"
#include "measure/DerivedTraces.h"
#include "measure/Measurement.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace tracelet {
namespace {

constexpr std::size_t kPoints = 1 << 20;

// A million points of random words on the four channels, CH1 and CH2 in Q15 volts.
struct Words {
    Words() {
        std::mt19937 random(11);
        std::uniform_int_distribution<int> word(-32768, 32767);
        for (auto& column : columns) {
            column.resize(kPoints);
            for (auto& w : column) {
                w = static_cast<std::int16_t>(word(random));
            }
        }
        for (std::size_t c = 0; c < 2; ++c) {
            scalings[c].FractionBits = 15;
            scalings[c].Gain = 3.3;
        }
    }
    std::array<const std::int16_t*, kChannelCount> Pointers() const {
        return {columns[0].data(), columns[1].data(), columns[2].data(), columns[3].data()};
    }

    std::array<std::vector<std::int16_t>, kChannelCount> columns;
    ChannelScalings scalings;
};

const char* const kExpressions[] = {"sqrt(CH1^2 + CH2^2)", "CH3 - CH4", "atan2(CH2, CH1)"};

void SetNsPerSample(benchmark::State& state) {
    state.counters["ns_per_sample"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kPoints),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

// One derived channel over a million points in blocks, as a definition or scaling change
// recomputes the points held: range(0) picks the expression, 3 a float32 word pair.
void BM_DerivedBlock(benchmark::State& state) {
    const Words words;
    DerivedChannels channels = DefaultDerivedChannels();
    const auto which = static_cast<std::size_t>(state.range(0));
    if (which < std::size(kExpressions)) {
        channels[0].Kind = DerivedKind::Expression;
        channels[0].Expression = QString::fromLatin1(kExpressions[which]);
        state.SetLabel(kExpressions[which]);
    } else {
        channels[0].Kind = DerivedKind::WordPair;
        channels[0].Type = PairType::Float32;
        state.SetLabel("float32 word pair");
    }
    const DerivedEvaluator evaluator(channels, words.scalings);
    std::vector<double> out(kPoints);
    for (auto _ : state) {
        evaluator.EvaluateBlock(words.Pointers(), kPoints, {out.data(), nullptr, nullptr, nullptr});
        benchmark::DoNotOptimize(out.data());
    }
    SetNsPerSample(state);
}
BENCHMARK(BM_DerivedBlock)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Points arriving one by one, as frames do, with the three example expressions defined: what
// the derived store adds to each point appended to the traces.
void BM_DerivedLivePoints(benchmark::State& state) {
    const Words words;
    ChannelTraces traces;
    traces.SetRingBufferSize(ChannelTrace::kCapacity);
    Measurement measurement;
    DerivedTraces derived(traces, measurement);
    DerivedChannels channels = DefaultDerivedChannels();
    for (std::size_t k = 0; k < std::size(kExpressions); ++k) {
        channels[k].Kind = DerivedKind::Expression;
        channels[k].Expression = QString::fromLatin1(kExpressions[k]);
    }
    derived.SetChannels(channels);
    for (auto _ : state) {
        for (std::size_t i = 0; i < kPoints; ++i) {
            traces.AddPoint(static_cast<double>(i), {words.columns[0][i], words.columns[1][i],
                                                     words.columns[2][i], words.columns[3][i]});
        }
    }
    SetNsPerSample(state);
}
BENCHMARK(BM_DerivedLivePoints)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tracelet
