#include <benchmark/benchmark.h>

#include "edit_history.h"
#include "edit_record.h"
#include "random_source.h"
#include "step_counts.h"
#include "step_table.h"
#include "switching_sequence.h"

namespace {

constexpr int kFullSteps = 1000;
constexpr int kFullChannels = 504;
constexpr int kLit = 100;

void fillTable(StepTable& table, TableCounts& counts) {
    counts.setSteps(kFullSteps);
    counts.setChannels(kFullChannels);
    for (int r = 1; r <= kFullSteps; ++r)
        for (int c = 1; c < table.columnCount(); ++c) table.writeCell(c, r, (r * 7 + c) % 256);
}

EditStep generation(StepTable& table, TableCounts& counts, std::uint32_t seed) {
    EditStep step{EditKind::Generate, 1, 1, {}};
    step.records.emplace_back();
    table.startRecording(step.records.back());
    RandomSource random(seed);
    dogenerate(table, counts, kLit, 1, random);
    table.stopRecording();
    return step;
}

// Undo and redo of a 504-channel generation over a full table, alternately.
void BM_UndoRedoGeneration(benchmark::State& state) {
    StepTable table;
    TableCounts counts(table);
    fillTable(table, counts);
    EditHistory history;
    history.push(generation(table, counts, 12345u));
    bool undone = false;
    for (auto _ : state) {
        if (undone) {
            history.redo(table);
        } else {
            history.undo(table);
        }
        undone = !undone;
    }
    state.counters["step_bytes"] = double(history.bytes());
}
BENCHMARK(BM_UndoRedoGeneration)->Unit(benchmark::kMillisecond);

// The generation itself while it is recorded, beside BM_GenerateFullChannels.
void BM_RecordedGeneration(benchmark::State& state) {
    StepTable table;
    TableCounts counts(table);
    fillTable(table, counts);
    for (auto _ : state) benchmark::DoNotOptimize(generation(table, counts, 12345u));
}
BENCHMARK(BM_RecordedGeneration)->Unit(benchmark::kMillisecond);

// A refresh of a full table of numbers while recording: the cost recording adds to every move
// of the current cell (compare BM_Doupdate).
void BM_RecordedRefresh(benchmark::State& state) {
    StepTable table;
    TableCounts counts(table);
    fillTable(table, counts);
    applyCounts(table, counts);
    for (auto _ : state) {
        EditRecord record;
        table.startRecording(record);
        applyCounts(table, counts);
        table.stopRecording();
        benchmark::DoNotOptimize(record.empty());
    }
}
BENCHMARK(BM_RecordedRefresh)->Unit(benchmark::kMillisecond);

// A hundred generations, each over the last: what the history keeps within its limit.
void BM_HundredGenerations(benchmark::State& state) {
    for (auto _ : state) {
        StepTable table;
        TableCounts counts(table);
        fillTable(table, counts);
        EditHistory history;
        for (std::uint32_t i = 0; i < 100; ++i) history.push(generation(table, counts, i));
        state.counters["kept_steps"] = double(history.size());
        state.counters["history_MB"] = double(history.bytes()) / double(1 << 20);
    }
}
BENCHMARK(BM_HundredGenerations)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
