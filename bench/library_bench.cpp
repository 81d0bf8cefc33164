#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <atomic>

#include "fixture_library/fixture_library.h"

// Reading the whole QLC+ library that qlcplus-data installs, as the dialog "Geräte" does in the
// background the first time it opens.
static void readWholeFixtureLibrary(benchmark::State& state) {
    const QString folder = QStringLiteral("/usr/share/qlcplus/fixtures");
    if (!QFileInfo(folder).isDir()) {
        state.SkipWithError("qlcplus-data is not installed");
        return;
    }
    const std::atomic_bool cancel = false;
    std::size_t types = 0;
    for (auto _ : state) {
        const FixtureLibrary library = readFixtureLibrary({folder}, cancel);
        types = library.types.size();
        benchmark::DoNotOptimize(types);
    }
    state.counters["types"] = static_cast<double>(types);
}
BENCHMARK(readWholeFixtureLibrary)->Unit(benchmark::kMillisecond);
