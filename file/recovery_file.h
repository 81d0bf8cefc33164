#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "table/show_setup.h"
#include "table/table_snapshot.h"

// The state of an editing session as the recovery file keeps it: both counts, every cell of the
// table, the patch and the music, and when it was written.
struct RecoveryState {
    int steps = 0;
    int channels = 0;
    std::int64_t writtenAt = 0;  // seconds since 1970-01-01 UTC
    TableSnapshot table;
    ShowSetup setup;
};

inline constexpr std::uint32_t kRecoveryVersion = 2;
// Files of this version on are read as well; they keep no setup before version 2.
inline constexpr std::uint32_t kOldestRecoveryVersion = 1;

// A recovery file that is not loaded: why, in German, for the line on stderr.
class RecoveryFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes of a recovery file (the format is in the README). Texts that no cell refers to and
// empty rows and columns at the end of the block are left out.
[[nodiscard]] std::vector<std::uint8_t> encodeRecovery(const RecoveryState& state);
// The state a recovery file holds. Throws RecoveryFileError for a file of another kind, a newer
// version, a length other than the one it names, a wrong checksum or contents out of range.
[[nodiscard]] RecoveryState decodeRecovery(std::span<const std::uint8_t> bytes);

// CRC-32 as zlib and PNG compute it.
[[nodiscard]] std::uint32_t crc32(std::span<const std::uint8_t> bytes) noexcept;
