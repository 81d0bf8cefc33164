#include "cell_value.h"

#include <algorithm>

#include "step_limits.h"
#include "step_table.h"

std::int32_t cellValue(int col, std::int32_t readValue) noexcept {
    if (col >= kFirstChannelCol) return std::min(readValue, kMaxBrightness) & 0xFF;
    return std::min(readValue, kMaxTime) & 0xFFFF;
}

std::int32_t cellValue(const StepTable& table, int col, int row) {
    return cellValue(col, table.readCell(col, row));
}
