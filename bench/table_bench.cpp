#include <benchmark/benchmark.h>

#include "step_counts.h"
#include "step_table.h"

namespace {

void fullTable(TStepTable& table) {
    TableCounts counts(table);
    counts.setSteps(1000);
    counts.setChannels(504);
}

void BM_DoupdateCanonical(benchmark::State& state) {
    TStepTable table;
    fullTable(table);
    for (auto _ : state) table.doupdate();
    state.counters["bytes"] = double(table.memoryBytes());
}
BENCHMARK(BM_DoupdateCanonical)->Unit(benchmark::kMicrosecond);

}  // namespace
