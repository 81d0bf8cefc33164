// Reads arbitrary bytes as a recovery file, once as they are and once with their length field and
// checksum made sound, so that the reader's checks of the contents are reached. A file is either
// refused with RecoveryFileError or its state restores into a table without a fault, and written
// again it reads back as the same state.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "file/recovery_file.h"
#include "table/step_counts.h"
#include "table/step_table.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kLengthAt = 12;
constexpr std::size_t kHeaderSize = 60;
constexpr std::size_t kChecksumSize = 4;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "recovery_file_fuzz: %s\n", what);
    std::abort();
}

Bytes madeSound(std::span<const std::uint8_t> data) {
    Bytes bytes(data.begin(), data.end());
    if (bytes.size() < kHeaderSize + kChecksumSize) return bytes;
    for (std::size_t i = 0; i < 8; ++i)
        bytes[kLengthAt + i] = std::uint8_t(std::uint64_t(bytes.size()) >> (8 * i));
    const std::uint32_t sum = crc32(std::span(bytes).first(bytes.size() - kChecksumSize));
    for (std::size_t i = 0; i < kChecksumSize; ++i)
        bytes[bytes.size() - kChecksumSize + i] = std::uint8_t(sum >> (8 * i));
    return bytes;
}

// The cells of the stored block and one row and column past it, and the far cells.
std::vector<std::string> cellsOf(const StepTable& table, const TableSnapshot& shot) {
    std::vector<std::string> cells;
    const int rows = std::max(shot.rows, shot.rowCount) + 1;
    const int cols = std::max(shot.width, shot.columnCount) + 1;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) cells.push_back(table.cell(c, r));
    for (const FarCell& far : shot.farCells) cells.push_back(table.cell(far.col, far.row));
    return cells;
}

// As the window takes a session back: the counts, then the cells.
void restore(StepTable& table, const RecoveryState& state) {
    TableCounts counts(table);
    counts.setSteps(state.steps);
    counts.setChannels(state.channels);
    try {
        table.restore(state.table);
    } catch (const std::exception&) {
        fail("a state read from a file does not restore");
    }
}

void check(std::span<const std::uint8_t> bytes) {
    RecoveryState state;
    try {
        state = decodeRecovery(bytes);
    } catch (const RecoveryFileError&) {
        return;
    }
    StepTable table;
    restore(table, state);
    RecoveryState again;
    try {
        again = decodeRecovery(encodeRecovery(state));
    } catch (const RecoveryFileError&) {
        fail("a state read from a file cannot be read once written again");
    }
    if (again.steps != state.steps || again.channels != state.channels ||
        again.writtenAt != state.writtenAt)
        fail("the counts or the time changed on the way");
    StepTable back;
    restore(back, again);
    if (cellsOf(back, state.table) != cellsOf(table, state.table))
        fail("a cell changed on the way");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    check(input);
    check(madeSound(input));
    return 0;
}
