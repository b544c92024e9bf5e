#include "symbols/ElfVariables.h"
#include "symbols/VariableFilter.h"

#include <benchmark/benchmark.h>

namespace tracelet {
namespace {

// Opening a firmware's ELF file in the Variables view: read, expand, and index the names for
// the filter box. The file holds about 200,000 rows.
void BM_LoadLargeElf(benchmark::State& state) {
    std::size_t rows = 0;
    for (auto _ : state) {
        const ElfVariables listing = ReadElfVariables(TRACELET_LARGE_ELF);
        if (!listing.Error.empty()) {
            state.SkipWithError(listing.Error.c_str());
            return;
        }
        const VariableFilter filter(listing.Variables);
        benchmark::DoNotOptimize(&filter);
        rows = listing.Variables.size();
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_LoadLargeElf)->Unit(benchmark::kMillisecond);

// One keystroke in the filter box over the same rows: a text every name holds (all rows come
// back), one in a ninth of them, and one that picks a single row.
void BM_FilterKeystroke(benchmark::State& state) {
    static const std::vector<Variable> variables = ReadElfVariables(TRACELET_LARGE_ELF).Variables;
    static const VariableFilter filter(variables);
    const char* texts[] = {"M", "pid.k", "motor_11199.history[7]"};
    const char* text = texts[state.range(0)];
    std::size_t hits = 0;
    for (auto _ : state) {
        hits = filter.Matching(text).size();
        benchmark::DoNotOptimize(hits);
    }
    state.SetLabel(text);
    state.counters["rows"] = static_cast<double>(variables.size());
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_FilterKeystroke)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tracelet
