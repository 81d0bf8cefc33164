#include "file/animation_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "file/file_error.h"
#include "file/file_io.h"
#include "file/file_path.h"
#include "file/safe_replace.h"
#include "table/step_counts.h"
#include "table/step_limits.h"
#include "file/step_record.h"
#include "table/step_table.h"
#include "file/unique_fd.h"
#include "table/value_rules.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using ChannelBytes = std::array<std::uint8_t, kRecordChannels>;

constexpr std::size_t kChannelOffset = kRecordSize - kRecordChannels;
// The records the table keeps: steps 1 .. kMaxSteps and the row just past them.
constexpr std::size_t kStoredRecords = StepTable::kStoredRows - 1;
constexpr std::size_t kStoredBytes = kStoredRecords * kRecordSize;
constexpr std::size_t kScanChunkRecords = 512;
constexpr std::size_t kScanChunkBytes = kScanChunkRecords * kRecordSize;

// What a load takes from the file: the records the table keeps, the number of all records, and
// every channel byte of every record or-ed together, which is all the channel count needs.
struct LoadedFile {
    Bytes stored;
    std::int64_t records = 0;
    ChannelBytes channelsUsed{};
};

void orChannels(std::span<const std::uint8_t> records, ChannelBytes& used) {
    for (std::size_t at = 0; at + kRecordSize <= records.size(); at += kRecordSize) {
        const std::uint8_t* channels = records.data() + at + kChannelOffset;
        for (std::size_t i = 0; i < kRecordChannels; ++i) used[i] |= channels[i];
    }
}

// Reads into `buffer` from `have` on until it is full or the file ends; returns the new fill and
// whether the end was reached.
std::pair<std::size_t, bool> fill(FileIo& io, int fd, std::span<std::uint8_t> buffer,
                                  std::size_t have) {
    while (have < buffer.size()) {
        const ssize_t n = io.read(fd, buffer.data() + have, buffer.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError::fromErrno(errno);
        }
        if (n == 0) return {have, true};
        have += std::size_t(n);
    }
    return {have, false};
}

// The records past those the table keeps are read in chunks and looked at for their channels
// only, so that a long file costs neither memory nor time for rows no one can see.
std::int64_t scanRest(FileIo& io, int fd, ChannelBytes& used) {
    Bytes chunk(kScanChunkBytes);
    std::int64_t records = 0;
    std::size_t have = 0;
    for (;;) {
        const auto [filled, atEnd] = fill(io, fd, chunk, have);
        const std::size_t whole = filled - filled % kRecordSize;
        orChannels(std::span(chunk).first(whole), used);
        records += std::int64_t(whole / kRecordSize);
        std::copy(chunk.begin() + std::ptrdiff_t(whole), chunk.begin() + std::ptrdiff_t(filled),
                  chunk.begin());
        have = filled - whole;
        if (atEnd) break;
    }
    if (have != 0) throw FileError(FileError::kReadPastEnd);
    return records;
}

LoadedFile readFile(const std::string& path, FileIo& io) {
    checkName(path);
    UniqueFd fd = openRegularFile(path, Access::Read, io);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) throw FileError::fromErrno(errno);

    // One byte more than the size, so that the first read takes the whole file and the second
    // confirms its end; a file that grows meanwhile grows the buffer up to what the table keeps.
    LoadedFile file;
    file.stored.resize(std::min(std::size_t(st.st_size) + 1, kStoredBytes));
    std::size_t have = 0;
    bool atEnd = false;
    for (;;) {
        std::tie(have, atEnd) = fill(io, fd.get(), file.stored, have);
        if (atEnd || file.stored.size() == kStoredBytes) break;
        file.stored.resize(std::min(file.stored.size() * 2, kStoredBytes));
    }
    if (have % kRecordSize != 0) throw FileError(FileError::kReadPastEnd);
    file.stored.resize(have);
    orChannels(file.stored, file.channelsUsed);
    file.records = std::int64_t(have / kRecordSize);
    if (!atEnd) file.records += scanRest(io, fd.get(), file.channelsUsed);
    return file;
}

int highestChannel(const ChannelBytes& used) {
    const auto it = std::find_if(used.rbegin(), used.rend(), [](std::uint8_t b) { return b != 0; });
    return std::max(kMinChannels, int(used.rend() - it));
}

// Fills rows 1 .. count from the records. Last row first: the store grows once, before any cell
// changes.
void fillRows(StepTable& table, std::span<const std::uint8_t> data) {
    const int count = int(data.size() / kRecordSize);
    std::array<std::int32_t, 2 + kRecordChannels> values{};
    for (int row = count; row >= 1; --row) {
        const auto bytes = data.subspan(std::size_t(row - 1) * kRecordSize).first<kRecordSize>();
        const StepRecord record = StepRecord::decode(bytes);
        values[0] = record.HoldTime;
        values[1] = record.DimTime;
        std::copy(record.Channels.begin(), record.Channels.end(), values.begin() + 2);
        table.writeCells(kHoldCol, row, values);
    }
}

Bytes buildRecords(const StepTable& table) {
    const int steps = std::max(table.rowCount() - 1, 0);
    const int channels =
        std::clamp(table.columnCount() - kExtraCols, 0, static_cast<int>(kRecordChannels));
    Bytes out(std::size_t(steps) * kRecordSize);
    StepRecord record;  // channels past the channel count stay 0 in every record
    std::array<std::int32_t, 2 + kRecordChannels> values{};
    for (int row = 1; row <= steps; ++row) {
        record.Marks = row == 1 ? kFirstMark : row == steps ? kLastMark : std::uint8_t{0};
        table.readCells(kHoldCol, row, std::span(values).first(2 + std::size_t(channels)));
        record.HoldTime = timeValue(values[0]);
        record.DimTime = timeValue(values[1]);
        for (int i = 0; i < channels; ++i)
            record.Channels[std::size_t(i)] = channelValue(values[2 + std::size_t(i)]);
        record.encode(
            std::span(out).subspan(std::size_t(row - 1) * kRecordSize).first<kRecordSize>());
    }
    return out;
}

}  // namespace

void saveAnimation(const StepTable& table, const std::string& path, FileIo& io) {
    checkName(path);
    replaceFileContent(path, buildRecords(table), io);
}

void loadAnimation(StepTable& table, StepCounts& counts, const std::string& path, FileIo& io) {
    const LoadedFile file = readFile(path, io);
    // The row count a record count gives; a count beyond it shows no differently.
    const int count =
        int(std::min<std::int64_t>(file.records, std::numeric_limits<int>::max() - 1));
    table.setColumnCount(kMaxChannels + kExtraCols);
    table.setRowCount(std::max(count, 1) + 1);
    fillRows(table, file.stored);
    counts.setSteps(count);
    counts.setChannels(highestChannel(file.channelsUsed));
    applyCounts(table, counts);
}

void saveAnimation(const StepTable& table, const std::string& path) {
    FileIo io;
    saveAnimation(table, path, io);
}

void loadAnimation(StepTable& table, StepCounts& counts, const std::string& path) {
    FileIo io;
    loadAnimation(table, counts, path, io);
}
