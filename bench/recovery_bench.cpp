/*
 * Times the recovery path at full size, 1000 steps by 504 channels. It measures copying the table
 * into a RecoveryState, both with refreshed numbers and with unrefreshed texts in every channel
 * cell. It also measures writing that state through a RecoverySession, and encoding it alone.
 * fullState bundles the maximum counts with the table's snapshot and fullPatch's fixtures, so
 * every benchmark encodes or writes the same shape of state. Setup, filling and refreshing happen
 * before each timed loop.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "file/recovery_file.h"
#include "file/recovery_folder.h"
#include "file_test_support.h"
#include "table/step_counts.h"
#include "table/step_table.h"
#include "table_test_support.h"

namespace {

// 168 RGB fixtures over all 504 channels.
ShowSetup fullPatch() {
    std::vector<Fixture> fixtures;
    // kMaxChannels / 3 fixtures of three channels each; starts 1, 4, … 502, so the last covers
    // channels 502 to 504.
    for (int i = 0; i < kMaxChannels / 3; ++i) {
        Fixture par;
        par.name = "Par " + std::to_string(i + 1);
        par.start = 3 * i + 1;
        par.channels = {{ChannelRole::Red, {}}, {ChannelRole::Green, {}}, {ChannelRole::Blue, {}}};
        fixtures.push_back(std::move(par));
    }
    return {Patch(std::move(fixtures)), "/musik/Lied.ogg"};
}

RecoveryState fullState(const StepTable& table) {
    return {kMaxSteps, kMaxChannels, 0, table.snapshot(), fullPatch()};
}

// What the window thread does per recovery write: copy the full table.
void BM_RecoverySnapshot(benchmark::State& state) {
    StepTable table;
    TableCounts counts(table);
    fillFull(table, counts);
    // Refreshed before timing, so the snapshot copies settled cells; the texts variant below skips
    // this.
    table.refresh();
    for (auto _ : state) {
        RecoveryState shot = fullState(table);
        benchmark::DoNotOptimize(shot.table.cells.data());
    }
}
BENCHMARK(BM_RecoverySnapshot)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with every channel cell a text the refresh has not reached ("300").
void BM_RecoverySnapshotOfTexts(benchmark::State& state) {
    StepTable table;
    TableCounts counts(table);
    fillFull(table, counts);
    for (int r = 1; r <= kMaxSteps; ++r)
        for (int c = kFirstChannelCol; c < table.columnCount(); ++c) table.setCell(c, r, "300 ");
    for (auto _ : state) {
        RecoveryState shot = fullState(table);
        benchmark::DoNotOptimize(shot.table.cells.data());
    }
}
BENCHMARK(BM_RecoverySnapshotOfTexts)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the writer thread does with it: encode, checksum, write, sync and rename into place.
void BM_RecoveryWrite(benchmark::State& state) {
    TempFolder folder;
    StepTable table;
    TableCounts counts(table);
    fillFull(table, counts);
    table.refresh();
    const RecoveryState shot = fullState(table);
    // One session is reused, so every iteration writes to the same target file.
    RecoverySession session(folder.file("varolux"));
    for (auto _ : state) session.write(shot);
    // Computed after the loop ends, so this extra encode is not part of the measured time.
    state.counters["bytes"] = double(encodeRecovery(shot).size());
}
BENCHMARK(BM_RecoveryWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RecoveryEncode(benchmark::State& state) {
    StepTable table;
    TableCounts counts(table);
    fillFull(table, counts);
    table.refresh();
    const RecoveryState shot = fullState(table);
    // Passing the encoded data's pointer to DoNotOptimize keeps the encode from being dropped as
    // unused.
    for (auto _ : state) benchmark::DoNotOptimize(encodeRecovery(shot).data());
}
BENCHMARK(BM_RecoveryEncode)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
