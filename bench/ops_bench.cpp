/*
 * Times four edits on a table at full size: inserting and deleting a step at step 1, rotating one
 * step's channels, and generating a sequence. fillTable sets 1000 steps and 504 channels through
 * TableCounts, then writes (r + c) % 256 into every column from 1 on. Each benchmark therefore
 * starts from a filled table. Work that only restores the table is kept outside the measured time.
 */
#include <benchmark/benchmark.h>

#include "table/channel_shift.h"
#include "table/random_source.h"
#include "table/step_counts.h"
#include "table/step_rows.h"
#include "table/step_table.h"
#include "table/switching_sequence.h"

namespace {

constexpr int kFullSteps = 1000;
constexpr int kFullChannels = 504;

void fillTable(StepTable& table, TableCounts& counts) {
    counts.setSteps(kFullSteps);
    counts.setChannels(kFullChannels);
    // Values wrap at 256: row 1, column 1 gets 2; row 200, column 100 gets 300 % 256 = 44.
    for (int r = 1; r <= kFullSteps; ++r)
        for (int c = 1; c < table.columnCount(); ++c) table.writeCell(c, r, (r + c) % 256);
}

// At the highest count insert leaves the count alone, so every iteration moves the same rows.
void BM_InsertAtFirstStep(benchmark::State& state) {
    StepTable table;
    TableCounts counts(table);
    fillTable(table, counts);
    for (auto _ : state) insertStep(table, counts, 1);
}
BENCHMARK(BM_InsertAtFirstStep)->Unit(benchmark::kMillisecond);

// Delete shrinks the count and refreshes; the count is put back outside the measured time.
void BM_DeleteAtFirstStep(benchmark::State& state) {
    StepTable table;
    TableCounts counts(table);
    fillTable(table, counts);
    for (auto _ : state) {
        deleteStep(table, counts, 1);
        // Restoring the step count is excluded from timing, so each iteration deletes from a table
        // of the same size.
        state.PauseTiming();
        counts.setSteps(kFullSteps);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteAtFirstStep)->Unit(benchmark::kMillisecond);

void BM_RotateFullStep(benchmark::State& state) {
    StepTable table;
    TableCounts counts(table);
    fillTable(table, counts);
    // Rotation keeps every value in the row, so repeating it on step 1 each iteration does the
    // same amount of work.
    for (auto _ : state) shiftChannels(table, 1, ShiftDirection::Right, ShiftKind::Rotate);
}
BENCHMARK(BM_RotateFullStep)->Unit(benchmark::kMicrosecond);

void BM_GenerateFullChannels(benchmark::State& state) {
    constexpr int kLit = 100;
    constexpr int kChanges = 1;
    StepTable table;
    TableCounts counts(table);
    fillTable(table, counts);
    for (auto _ : state) {
        // A fresh source with the same seed each iteration makes every generation draw the same
        // numbers.
        RandomSource random(12345u);
        generateSequence(table, counts, kLit, kChanges, random);
    }
}
BENCHMARK(BM_GenerateFullChannels)->Unit(benchmark::kMillisecond);

}  // namespace
