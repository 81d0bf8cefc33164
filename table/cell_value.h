#pragma once

#include <cstdint>

class StepTable;

// The value a cell stands for, as the animation file keeps it: its read value within the
// refresh's limit for its column, then the low 16 bits of a time or the low 8 bits of a channel
// (channelValue and timeValue, by the column).
[[nodiscard]] std::int32_t cellValue(int col, std::int32_t readValue) noexcept;
[[nodiscard]] std::int32_t cellValue(const StepTable& table, int col, int row);
