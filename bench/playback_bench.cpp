#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "table/playback.h"
#include "table/step_counts.h"
#include "table/step_limits.h"
#include "table/step_table.h"

namespace {

constexpr PlaybackMillis kFrame = 25;

// 1000 steps x 504 channels, every step fading 1 s and holding 1 s.
void fullAnimation(StepTable& table) {
    TableCounts counts(table);
    counts.setSteps(kMaxSteps);
    counts.setChannels(kMaxChannels);
    for (int r = 1; r <= kMaxSteps; ++r) {
        table.writeCell(kHoldCol, r, 10);
        table.writeCell(kDimCol, r, 10);
        for (int c = kFirstChannelCol; c < table.columnCount(); ++c)
            table.writeCell(c, r, (r * c) % 256);
    }
}

// One frame's values for 504 channels in the middle of a fade, the most work a point in time
// asks for: two steps' values read and blended.
void BM_PlaybackValuesAt(benchmark::State& state) {
    StepTable table;
    fullAnimation(table);
    const Playback playback(table, kMaxSteps, kMaxChannels, kFrame);
    std::array<std::uint8_t, kMaxChannels> values{};
    PlaybackMillis t = 500 * 2000 + 500;
    for (auto _ : state) {
        playback.valuesAt(t, values);
        benchmark::DoNotOptimize(values.data());
        t += kFrame;
    }
}
BENCHMARK(BM_PlaybackValuesAt)->Unit(benchmark::kMicrosecond);

// The same frame's work in a loop over steps 200 to 800 at 150 %, its position found from the
// clock as the preview finds it every frame.
void BM_PlaybackLoopFrame(benchmark::State& state) {
    StepTable table;
    fullAnimation(table);
    const Playback playback(table, kMaxSteps, kMaxChannels, kFrame);
    const PlaybackLoop loop(playback, {200, 800}, 150, kFrame);
    PlaybackRun run;
    run.start(loop.stepStart(500) + 500 * kTicksPerMilli, 0);
    std::array<std::uint8_t, kMaxChannels> values{};
    std::int64_t now = 0;
    for (auto _ : state) {
        const PlaybackTicks t = run.at(loop, now);
        loop.valuesAt(t, values);
        benchmark::DoNotOptimize(values.data());
        benchmark::DoNotOptimize(loop.fileTimeAt(t));
        now += kFrame;
    }
}
BENCHMARK(BM_PlaybackLoopFrame)->Unit(benchmark::kMicrosecond);

// A new tempo or span: the loop's times made again for 1000 steps.
void BM_PlaybackLoopTimeline(benchmark::State& state) {
    StepTable table;
    fullAnimation(table);
    const Playback playback(table, kMaxSteps, kMaxChannels, kFrame);
    for (auto _ : state) {
        const PlaybackLoop loop(playback, {1, kMaxSteps}, 150, kFrame);
        benchmark::DoNotOptimize(loop.length());
    }
}
BENCHMARK(BM_PlaybackLoopTimeline)->Unit(benchmark::kMicrosecond);

// Reading the 1000 steps' times again, as the preview does after the table changed.
void BM_PlaybackTimeline(benchmark::State& state) {
    StepTable table;
    fullAnimation(table);
    for (auto _ : state) {
        const Playback playback(table, kMaxSteps, kMaxChannels, kFrame);
        benchmark::DoNotOptimize(playback.period());
    }
}
BENCHMARK(BM_PlaybackTimeline)->Unit(benchmark::kMicrosecond);

}  // namespace
