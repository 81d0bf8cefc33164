#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "file/show_file.h"
#include "file_test_support.h"
#include "table/step_limits.h"

namespace {

// 168 RGB fixtures over all 504 channels, each with its stage place.
ShowSetup fullPatch(const std::string& music) {
    std::vector<Fixture> fixtures;
    for (int i = 0; i < kMaxChannels / 3; ++i) {
        Fixture par;
        par.name = "Par " + std::to_string(i + 1);
        par.start = 3 * i + 1;
        par.manufacturer = "Generic";
        par.model = "Generic RGB";
        par.mode = "RGB";
        par.channels = {{ChannelRole::Red, {}}, {ChannelRole::Green, {}}, {ChannelRole::Blue, {}}};
        par.stage = StagePlace{double(i % 14) / 14, double(i / 14) / 12};
        fixtures.push_back(std::move(par));
    }
    return {Patch(std::move(fixtures)), music};
}

// What a save adds to the animation's: the show file, through the safe replace.
void BM_ShowFileSave(benchmark::State& state) {
    TempFolder folder;
    const std::string animation = folder.file("full.dmx");
    const ShowSetup setup = fullPatch(folder.file("Lied.ogg"));
    for (auto _ : state) saveShowFile(setup, animation);
}
BENCHMARK(BM_ShowFileSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a load adds: reading the show file and checking every fixture against those before it.
void BM_ShowFileLoad(benchmark::State& state) {
    TempFolder folder;
    const std::string animation = folder.file("full.dmx");
    saveShowFile(fullPatch(folder.file("Lied.ogg")), animation);
    for (auto _ : state) benchmark::DoNotOptimize(loadShowFile(animation));
}
BENCHMARK(BM_ShowFileLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
