#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "file/animation_file.h"
#include "file_test_support.h"
#include "file/ola_show.h"
#include "table/step_counts.h"
#include "table/step_limits.h"
#include "file/step_record.h"
#include "table/step_table.h"
#include "table_test_support.h"

namespace {

constexpr std::size_t kFileBytes = std::size_t(kMaxSteps) * kRecordSize;

// A folder for the run's files, on the same file system as the tests' temporary files.

// 1000 steps of 504 channels, every value in its limits, as after a refresh.
void fillRefreshed(StepTable& table) {
    TableCounts counts(table);
    fillFull(table, counts);
    table.refresh();
}

void BM_Save(benchmark::State& state) {
    TempFolder folder;
    StepTable table;
    fillRefreshed(table);
    const std::string path = folder.file("full.dmx");
    for (auto _ : state) saveAnimation(table, path);
    state.SetBytesProcessed(std::int64_t(state.iterations() * kFileBytes));
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Load(benchmark::State& state) {
    TempFolder folder;
    const std::string path = folder.file("full.dmx");
    {
        StepTable source;
        fillRefreshed(source);
        saveAnimation(source, path);
    }
    StepTable table;
    TableCounts counts(table);
    for (auto _ : state) loadAnimation(table, counts, path);
    state.SetBytesProcessed(std::int64_t(state.iterations() * kFileBytes));
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1000 steps of 504 channels, each step other values than the one before, hold 10 and the dim
// time given: a fade of 5 tenths changes all channels at each of its 20 frames.
void fillForShow(StepTable& table, int dim) {
    fillRefreshed(table);
    for (int r = 1; r <= kMaxSteps; ++r) {
        table.writeCell(kHoldCol, r, 10);
        table.writeCell(kDimCol, r, dim);
    }
}

void BM_OlaShowText(benchmark::State& state) {
    StepTable table;
    fillForShow(table, int(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = olaShowText(table, kMaxSteps, kMaxChannels, 1);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_OlaShowText)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportOlaShow(benchmark::State& state) {
    TempFolder folder;
    StepTable table;
    fillForShow(table, int(state.range(0)));
    const std::string path = folder.file("full.olashow");
    for (auto _ : state) exportOlaShow(table, kMaxSteps, kMaxChannels, 1, path);
}
BENCHMARK(BM_ExportOlaShow)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr std::size_t kLongRecords = 100000;

// 100 000 records, the channel count set by a record far past those the table keeps.
const std::string& longFile(const TempFolder& folder) {
    static const std::string path = [&] {
        const std::string name = folder.file("long.dmx");
        std::vector<std::uint8_t> bytes(kLongRecords * kRecordSize);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i * 7 % 251);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
            throw std::runtime_error("cannot write " + name);
        ::close(fd);
        return name;
    }();
    return path;
}

enum class StepsBefore { Four, AlreadyThousand };

// Arg 0: the table holds 4 steps before each load; arg 1: it holds 1000 already. The memory of
// the same loads is measured by memory_probe.
void BM_LoadLong(benchmark::State& state) {
    static TempFolder folder;
    const std::string& path = longFile(folder);
    const auto before = StepsBefore(state.range(0));
    StepTable table;
    TableCounts counts(table);
    for (auto _ : state) {
        if (before == StepsBefore::Four) {
            state.PauseTiming();
            counts.setSteps(kInitialSteps);
            state.ResumeTiming();
        }
        loadAnimation(table, counts, path);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * kLongRecords * kRecordSize));
}
BENCHMARK(BM_LoadLong)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor for the two: the same bytes in one system call, file already open.
void BM_BaselineWrite(benchmark::State& state) {
    TempFolder folder;
    const int fd =
        ::open(folder.file("raw").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const std::vector<char> bytes(kFileBytes, 7);
    for (auto _ : state) {
        if (::pwrite(fd, bytes.data(), bytes.size(), 0) != ssize_t(bytes.size()))
            state.SkipWithError("short write");
    }
    ::close(fd);
    state.SetBytesProcessed(std::int64_t(state.iterations() * kFileBytes));
}
BENCHMARK(BM_BaselineWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the save's fsync costs on this disk, for reading BM_Save against BM_BaselineWrite.
void BM_BaselineWriteSync(benchmark::State& state) {
    TempFolder folder;
    const int fd =
        ::open(folder.file("raw").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const std::vector<char> bytes(kFileBytes, 7);
    for (auto _ : state) {
        if (::pwrite(fd, bytes.data(), bytes.size(), 0) != ssize_t(bytes.size()) ||
            ::fsync(fd) != 0)
            state.SkipWithError("write failed");
    }
    ::close(fd);
    state.SetBytesProcessed(std::int64_t(state.iterations() * kFileBytes));
}
BENCHMARK(BM_BaselineWriteSync)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BaselineRead(benchmark::State& state) {
    TempFolder folder;
    const std::string path = folder.file("raw");
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const std::vector<char> bytes(kFileBytes, 7);
    if (::write(out, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
        state.SkipWithError("setup");
    ::close(out);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<char> buffer(kFileBytes);
    for (auto _ : state) {
        if (::pread(fd, buffer.data(), buffer.size(), 0) != ssize_t(buffer.size()))
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
    }
    ::close(fd);
    state.SetBytesProcessed(std::int64_t(state.iterations() * kFileBytes));
}
BENCHMARK(BM_BaselineRead)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
