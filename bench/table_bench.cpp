#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "table/step_counts.h"
#include "table/step_limits.h"
#include "table/step_table.h"

namespace {

void fullTable(StepTable& table) {
    TableCounts counts(table);
    counts.setSteps(kMaxSteps);
    counts.setChannels(kMaxChannels);
}

template <typename Pass>
double microsecondsPerRound(Pass&& pass) {
    constexpr int kRounds = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < kRounds; ++round) pass();
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    return took.count() / kRounds;
}

// The floor for a refresh: one pass over as many plain 32-bit numbers, read, clamped, written.
double integerPassMicroseconds() {
    constexpr int kCols = kMaxChannels + kExtraCols - 1;
    std::vector<std::int32_t> values(std::size_t(kMaxSteps) * kCols, 300);
    return microsecondsPerRound([&values] {
        for (int r = 0; r < kMaxSteps; ++r) {
            std::int32_t* row = values.data() + std::size_t(r) * kCols;
            for (int c = 0; c < 2; ++c) row[c] = std::min(row[c], kMaxTime);
            for (int c = 2; c < kCols; ++c) row[c] = std::min(row[c], kMaxBrightness);
        }
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    });
}

// Beside the figure, the baseline measured right after it in the same conditions, and the ratio.
void BM_RefreshCanonical(benchmark::State& state) {
    StepTable table;
    fullTable(table);
    for (auto _ : state) table.refresh();
    const double refresh = microsecondsPerRound([&table] { table.refresh(); });
    const double baseline = integerPassMicroseconds();
    state.counters["store_MB"] = double(table.memoryBytes()) / 1e6;
    state.counters["baseline_us"] = baseline;
    state.counters["ratio"] = refresh / baseline;
}
BENCHMARK(BM_RefreshCanonical)->Unit(benchmark::kMicrosecond);

// Every value cell holds text that the refresh must read and rewrite.
void BM_RefreshTexts(benchmark::State& state) {
    const char* texts[] = {"300", " 7", "abc"};
    StepTable table;
    fullTable(table);
    for (auto _ : state) {
        state.PauseTiming();
        for (int r = 1; r <= kMaxSteps; ++r)
            for (int c = 1; c < table.columnCount(); ++c) table.setCell(c, r, texts[(r + c) % 3]);
        state.ResumeTiming();
        table.refresh();
    }
}
BENCHMARK(BM_RefreshTexts)->Unit(benchmark::kMillisecond)->Iterations(20);

// What a fuzz input or a test costs before its own work: a new table as the program starts it,
// refreshed, with a few cells typed.
void BM_NewTable(benchmark::State& state) {
    for (auto _ : state) {
        StepTable table;
        TableCounts counts(table);
        counts.setSteps(kInitialSteps);
        counts.setChannels(kInitialChannels);
        table.setCell(kFirstChannelCol, 2, "77");
        table.refresh();
        benchmark::DoNotOptimize(table.rowCount());
    }
}
BENCHMARK(BM_NewTable)->Unit(benchmark::kMicrosecond);

// The table filled row by row, as a load fills it: the block grows to its full size.
void BM_FillFromEmpty(benchmark::State& state) {
    const std::vector<std::int32_t> values(kMaxChannels + kExtraCols - kHoldCol, 9);
    for (auto _ : state) {
        StepTable table;
        fullTable(table);
        for (int r = 1; r <= kMaxSteps; ++r) table.writeCells(kHoldCol, r, values);
        benchmark::DoNotOptimize(table.rowCount());
    }
}
BENCHMARK(BM_FillFromEmpty)->Unit(benchmark::kMillisecond);

}  // namespace
