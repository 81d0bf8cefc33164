/*
 * Times the document's block operations over one whole full table: copying it to text, pasting it
 * back, undo and redo, setting values, both ramps and moving steps. Each benchmark loads the full
 * table first. Those that change the table undo each change with the timer paused, so every
 * iteration starts from the same table. The alternating ones switch between two states instead.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "table/step_document.h"
#include "table_test_support.h"

namespace {

// Every column from kHoldCol to the last channel column, over steps 1 to kMaxSteps.
const CellBlock kWholeTable{{kHoldCol, kMaxChannels + kExtraCols - 1}, {1, kMaxSteps}};

void loadFull(StepDocument& document) {
    // Filled as the file loader fills a table, with the counts applied after.
    document.load([](StepTable& table, StepCounts& counts) {
        fillFull(table, counts);
        applyCounts(table, counts);
    });
}

// Copy of the whole block, 1000 steps x 506 columns, into its clipboard text.
void BM_CopyWholeBlock(benchmark::State& state) {
    StepDocument document;
    loadFull(document);
    for (auto _ : state) benchmark::DoNotOptimize(document.blockText(kWholeTable));
}
BENCHMARK(BM_CopyWholeBlock)->Unit(benchmark::kMillisecond);

// Paste of that text over the whole table: parse, write, refresh. Undone outside the time.
void BM_PasteWholeBlock(benchmark::State& state) {
    StepDocument document;
    loadFull(document);
    const std::string text = document.blockText(kWholeTable);
    // Cleared, so each paste lands on an empty block rather than on the same values.
    document.clearBlock(kWholeTable);
    for (auto _ : state) {
        benchmark::DoNotOptimize(document.paste(kWholeTable, text));
        state.PauseTiming();
        document.undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PasteWholeBlock)->Unit(benchmark::kMillisecond);

// Undo and redo of that paste, alternately.
void BM_UndoRedoWholePaste(benchmark::State& state) {
    StepDocument document;
    loadFull(document);
    const std::string text = document.blockText(kWholeTable);
    document.clearBlock(kWholeTable);
    // Recorded once here, so the loop only switches between undoing and redoing this one paste.
    document.paste(kWholeTable, text);
    bool undone = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(undone ? document.redo() : document.undo());
        undone = !undone;
    }
}
BENCHMARK(BM_UndoRedoWholePaste)->Unit(benchmark::kMillisecond);

// Each timed operation is undone with the timer paused, so every iteration runs on the freshly
// loaded full table.
template <typename Operation>
void measureWholeTable(benchmark::State& state, Operation operation) {
    StepDocument document;
    loadFull(document);
    for (auto _ : state) {
        benchmark::DoNotOptimize(operation(document));
        state.PauseTiming();
        document.undo();
        state.ResumeTiming();
    }
}

void BM_SetValuesWholeTable(benchmark::State& state) {
    measureWholeTable(state, [](StepDocument& d) { return d.setBlock(kWholeTable, "200"); });
}
BENCHMARK(BM_SetValuesWholeTable)->Unit(benchmark::kMillisecond);

void BM_RampStepsWholeTable(benchmark::State& state) {
    measureWholeTable(state, [](StepDocument& d) { return d.rampSteps(kWholeTable); });
}
BENCHMARK(BM_RampStepsWholeTable)->Unit(benchmark::kMillisecond);

void BM_RampChannelsWholeTable(benchmark::State& state) {
    measureWholeTable(state, [](StepDocument& d) { return d.rampChannels(kWholeTable); });
}
BENCHMARK(BM_RampChannelsWholeTable)->Unit(benchmark::kMillisecond);

// Steps 2 to 501 one place up, step 1 going to their end, and back down, alternately.
void BM_MoveFiveHundredSteps(benchmark::State& state) {
    StepDocument document;
    loadFull(document);
    const CellBlock steps{{kHoldCol, kHoldCol}, {2, 501}};
    // Where steps 2 to 501 lie after the move up, so the move down takes them back.
    const CellBlock movedUp{{kHoldCol, kHoldCol}, {1, 500}};
    bool up = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(up ? document.moveSteps(steps, StepMove::Up)
                                    : document.moveSteps(movedUp, StepMove::Down));
        up = !up;
    }
}
BENCHMARK(BM_MoveFiveHundredSteps)->Unit(benchmark::kMillisecond);

}  // namespace
