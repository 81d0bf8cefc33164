#include <benchmark/benchmark.h>

#include "table/random_source.h"
#include "table/step_document.h"
#include "table/step_limits.h"
#include "table_test_support.h"

namespace {

constexpr int kLit = 100;

// A document of 1000 steps x 504 channels, loaded as the file loader fills it.
void loadFull(StepDocument& document) {
    document.load([](StepTable& table, StepCounts& counts) {
        fillFull(table, counts);
        applyCounts(table, counts);
    });
}

void generate(StepDocument& document, std::uint32_t seed) {
    RandomSource random(seed);
    document.generateSequence(kLit, 1, random);
}

// Undo and redo of a 504-channel generation over a full table, alternately, without a window.
void BM_UndoRedoGeneration(benchmark::State& state) {
    StepDocument document;
    loadFull(document);
    generate(document, 12345u);
    bool undone = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(undone ? document.redo() : document.undo());
        undone = !undone;
    }
    state.counters["step_MB"] = double(document.historyBytes()) / double(1 << 20);
}
BENCHMARK(BM_UndoRedoGeneration)->Unit(benchmark::kMillisecond);

// The generation itself while it is recorded, beside BM_GenerateFullChannels.
void BM_RecordedGeneration(benchmark::State& state) {
    StepDocument document;
    loadFull(document);
    std::uint32_t seed = 0;
    for (auto _ : state) generate(document, ++seed);
}
BENCHMARK(BM_RecordedGeneration)->Unit(benchmark::kMillisecond);

// The two patterns at full size (1000 steps x 504 channels), each over the last, recorded as
// the window records them.
void BM_RecordedChase(benchmark::State& state) {
    StepDocument document;
    loadFull(document);
    int brightness = 0;
    for (auto _ : state) {
        brightness = brightness % kMaxBrightness + 1;
        benchmark::DoNotOptimize(
            document.generateChase({1, kMaxChannels, 1, brightness, ChaseDirection::BackAndForth}));
    }
    state.counters["steps"] = document.steps();
}
BENCHMARK(BM_RecordedChase)->Unit(benchmark::kMillisecond);

void BM_RecordedColourSweep(benchmark::State& state) {
    StepDocument document;
    loadFull(document);
    int offset = 0;
    for (auto _ : state) {
        offset = (offset + 1) % (kMaxSweepOffset + 1);
        benchmark::DoNotOptimize(document.generateColourSweep({kMaxSteps, offset, kMaxBrightness}));
    }
    state.counters["steps"] = document.steps();
}
BENCHMARK(BM_RecordedColourSweep)->Unit(benchmark::kMillisecond);

// The refresh of a cell move over a full table of numbers, recorded as every refresh of the
// window is (compare BM_RefreshCanonical).
void BM_RecordedRefresh(benchmark::State& state) {
    StepDocument document;
    loadFull(document);
    for (auto _ : state) benchmark::DoNotOptimize(document.refresh());
}
BENCHMARK(BM_RecordedRefresh)->Unit(benchmark::kMillisecond);

// A hundred generations, each over the last: what the history keeps within its limit.
void BM_HundredGenerations(benchmark::State& state) {
    for (auto _ : state) {
        StepDocument document;
        loadFull(document);
        for (std::uint32_t i = 0; i < 100; ++i) generate(document, i);
        state.counters["history_MB"] = double(document.historyBytes()) / double(1 << 20);
        state.counters["kept_steps"] = double(document.historySteps());
    }
}
BENCHMARK(BM_HundredGenerations)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
