// Loads arbitrary bytes as an animation file. A load either succeeds or throws FileError; either
// way the counts and the table agree, a failed load changes nothing, and a successful one shows
// exactly the records' values and saves them back as the same records.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "file/animation_file.h"
#include "file/file_error.h"
#include "file/file_io.h"
#include "table/step_counts.h"
#include "table/step_limits.h"
#include "file/step_record.h"
#include "table/step_table.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Aborts so that the fuzzer records the input as a crash.
[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "animation_file_fuzz: %s\n", what.c_str());
    std::abort();
}

void expect(bool ok, const std::string& what) {
    if (!ok) fail(what);
}

// Serves the input as the file from memory, in reads of changing length with an interruption
// now and then, as a slow device or a signal would; keeps what a save writes.
class MemoryIo final : public FileIo {
public:
    // The span refers to the fuzzer's input, which must outlive this object.
    explicit MemoryIo(std::span<const std::uint8_t> file) : file_(file) {}

    // Each open gets a fresh anonymous memory file. A read-only open is filled with the whole
    // input and rewound, so the loader reads through a real descriptor. A write open starts empty;
    // its bytes are collected by write, which ignores the descriptor.
    int open(const char*, int flags, mode_t) override {
        const int fd = ::memfd_create("animation", MFD_CLOEXEC);
        if (fd < 0) fail("memfd_create");
        if ((flags & O_ACCMODE) == O_RDONLY) {
            std::size_t done = 0;
            while (done < file_.size()) {
                const ssize_t n = ::write(fd, file_.data() + done, file_.size() - done);
                if (n <= 0) fail("memfd write");
                done += std::size_t(n);
            }
            ::lseek(fd, 0, SEEK_SET);
        }
        return fd;
    }
    // Every fifth call fails with EINTR, so the loader must retry an interrupted read; every other
    // call returns at most piece bytes.
    ssize_t read(int fd, void* buf, std::size_t count) override {
        ++calls_;
        if (calls_ % 5 == 0) {
            errno = EINTR;
            return -1;
        }
        // Piece sizes cycle between 1 and 1500: call 1 gives 390, call 2 gives 779 and call 4
        // gives 57, so records arrive split across reads.
        const std::size_t piece = 1 + (calls_ * 389) % 1500;
        return FileIo::read(fd, buf, std::min(count, piece));
    }
    // Accepts only part of each request, between 1 and 900 bytes, so the saver must loop on short
    // writes; the call counter is shared with read.
    ssize_t write(int, const void* buf, std::size_t count) override {
        const std::size_t piece = std::min<std::size_t>(count, 1 + (++calls_ * 263) % 900);
        const auto* bytes = static_cast<const std::uint8_t*>(buf);
        saved.insert(saved.end(), bytes, bytes + piece);
        return ssize_t(piece);
    }
    // Reports every rename as done without touching the disk.
    int rename(const char*, const char*) override { return 0; }

    // Every byte written, in order, across all descriptors.
    Bytes saved;

private:
    std::span<const std::uint8_t> file_;
    std::size_t calls_ = 0;
};

// In a folder that does not exist: the save must never reach the disk.
constexpr char kName[] = "/nonexistent-varolux/animation.dmx";

// The snapshot covers a 12 by 12 corner plus the retained and far cells, which together hold every
// cell that prepare writes.
constexpr int kSnapshotRows = 12;
constexpr int kSnapshotCols = 12;
constexpr int kRetainedRow = 11;
constexpr int kRetainedCol = 20;
// Three columns past the widest possible table, so this cell lies outside any loaded width.
constexpr int kFarCol = kMaxChannels + kExtraCols + 3;

// What the window could hold before the load: text, unrefreshed values, retained cells.
void prepare(StepTable& table, TableCounts& counts) {
    // Sets six channels and three steps, then writes text that a load must replace or keep: a
    // non-number, an out-of-range value, a negative value, and cells beyond the counts.
    table.refresh();
    counts.setChannels(6);
    counts.setSteps(3);
    table.setCell(1, 1, "abc");
    table.setCell(3, 2, "300");
    table.setCell(8, 3, "-7");
    table.setCell(kRetainedCol, 1, "retained");
    table.setCell(2, kRetainedRow, "kept");
    table.setCell(kFarCol, 2, "far");
}

// Collects the cells a load could touch, so a failed load can be compared cell for cell.
std::vector<std::string> snapshot(const StepTable& table) {
    std::vector<std::string> cells;
    for (int r = 0; r < kSnapshotRows; ++r)
        for (int c = 0; c < kSnapshotCols; ++c) cells.push_back(table.cell(c, r));
    cells.push_back(table.cell(kRetainedCol, 1));
    cells.push_back(table.cell(kFarCol, 2));
    return cells;
}

// There is one header row plus one row per step, and the channel columns plus kExtraCols columns
// for labels and times.
void checkDimensions(const StepTable& table, const StepCounts& counts) {
    expect(counts.steps() >= kMinSteps && counts.steps() <= kMaxSteps, "step count out of range");
    expect(counts.channels() >= kMinChannels && counts.channels() <= kMaxChannels,
           "channel count out of range");
    expect(table.rowCount() == counts.steps() + 1, "rowCount is not steps + 1");
    expect(table.columnCount() == counts.channels() + kExtraCols,
           "columnCount is not channels + 3");
}

std::string number(int value) { return std::to_string(value); }

void checkLoaded(const StepTable& table, const StepCounts& counts,
                 std::span<const std::uint8_t> data) {
    // Only whole-record input reaches this point. The expected channel count is the highest
    // channel with a non-zero byte in any record, and at least 1; for example, one record whose
    // only non-zero channel byte is at offset 8+9 gives 10 channels.
    const int records = int(data.size() / kRecordSize);
    int highest = 1;
    for (int r = 0; r < records; ++r)
        for (std::size_t i = 0; i < kRecordChannels; ++i)
            if (data[std::size_t(r) * kRecordSize + 8 + i] != 0)
                highest = std::max(highest, int(i) + 1);
    // Zero records still give kMinSteps steps, and more than kMaxSteps records are cut to
    // kMaxSteps.
    expect(counts.steps() == std::clamp(records, kMinSteps, kMaxSteps), "step count");
    expect(counts.channels() == highest, "channel count");

    expect(table.cell(0, 0).empty(), "corner cell written");
    expect(table.cell(kHoldCol, 0) == "Haltezeit" && table.cell(kDimCol, 0) == "Dimmzeit",
           "time headers");
    // The header of column c reads Kanal c-2, so column 3 reads Kanal 1.
    for (int c = kFirstChannelCol; c < table.columnCount(); ++c)
        expect(table.cell(c, 0) == "Kanal " + number(c - 2), "channel header");
    for (int r = 1; r < table.rowCount(); ++r)
        expect(table.cell(0, r) == "Schritt " + number(r), "step label");

    // Every channel of every record the table keeps is in it, shown or retained.
    for (int r = 1; r <= std::min(records, StepTable::kStoredRows - 1); ++r) {
        // The times are little-endian words at bytes 0–1 and 2–3, and channel i is byte 8+i;
        // records beyond kStoredRows-1 are not kept and are not checked.
        const std::uint8_t* rec = data.data() + std::size_t(r - 1) * kRecordSize;
        expect(table.cell(kHoldCol, r) == number(rec[0] | rec[1] << 8), "hold time");
        expect(table.cell(kDimCol, r) == number(rec[2] | rec[3] << 8), "dim time");
        for (std::size_t i = 0; i < kRecordChannels; ++i)
            expect(table.cell(kFirstChannelCol + int(i), r) == number(rec[8 + i]), "channel value");
    }
    // An empty file loads no record, so the single step left must show the refreshed value 0 in
    // place of the text prepare left there.
    if (records == 0) {
        expect(table.cell(kHoldCol, 1) == "0", "the former step is refreshed");
        expect(table.cell(kDimCol, 1) == "0", "the former step is refreshed");
    }
    // Rows past the loaded records keep their text, because the table retains cells beyond its
    // counts.
    if (records < kRetainedRow) expect(table.cell(2, kRetainedRow) == "kept", "rows past the file");
}

// Saving what was loaded gives the loaded records back, with fresh marks and reserved bytes.
void checkSavedAgain(const StepTable& table, std::span<const std::uint8_t> data) {
    // Gives an empty input; only the bytes the save writes matter here.
    MemoryIo io({});
    saveAnimation(table, kName, io);
    const int steps = table.rowCount() - 1;
    expect(io.saved.size() == std::size_t(steps) * kRecordSize, "saved size");
    const int records = int(data.size() / kRecordSize);
    for (int r = 0; r < std::min(records, steps); ++r) {
        Bytes expected(data.begin() + std::ptrdiff_t(r) * kRecordSize,
                       data.begin() + std::ptrdiff_t(r + 1) * kRecordSize);
        std::fill(expected.begin() + 4, expected.begin() + 8, std::uint8_t{0});
        // Marks are not kept from the file: the first record gets kFirstMark, the last gets
        // kLastMark, the rest get 0, and bytes 5 to 7 are zero. With a single step, the
        // first-record rule wins.
        expected[4] = r == 0 ? kFirstMark : r == steps - 1 ? kLastMark : 0;
        expect(std::equal(expected.begin(), expected.end(),
                          io.saved.begin() + std::ptrdiff_t(r) * kRecordSize),
               "saved record differs from the loaded one");
    }
}

}  // namespace

// Each run starts from the prepared table, loads the input, and then checks either that nothing
// changed or that everything matches the records.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    StepTable table;
    TableCounts counts(table);
    prepare(table, counts);
    const auto before = snapshot(table);
    const int stepsBefore = counts.steps();
    const int channelsBefore = counts.channels();

    MemoryIo io(file);
    bool loaded = false;
    try {
        loadAnimation(table, counts, kName, io);
        loaded = true;
    } catch (const FileError& error) {
        // The only failure allowed is running out of bytes partway through a record.
        expect(error.code() == FileError::kReadPastEnd,
               "unexpected error: " + std::string(error.what()));
    }
    checkDimensions(table, counts);
    // For example, one record plus one byte must fail, while zero bytes must load.
    expect(loaded == (size % kRecordSize == 0), "whole records must load, a partial one must not");
    if (!loaded) {
        expect(counts.steps() == stepsBefore && counts.channels() == channelsBefore,
               "a failed load changed the counts");
        expect(snapshot(table) == before, "a failed load changed the table");
        return 0;
    }
    checkLoaded(table, counts, file);
    checkSavedAgain(table, file);
    return 0;
}
