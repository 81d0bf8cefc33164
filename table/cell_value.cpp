/*
 * Picks the conversion by column: from kFirstChannelCol on through channelValue, the time columns
 * before it through timeValue.
 */
#include "table/cell_value.h"

#include "table/step_limits.h"
#include "table/step_table.h"
#include "table/value_rules.h"

std::int32_t cellValue(int col, std::int32_t readValue) noexcept {
    return col >= kFirstChannelCol ? channelValue(readValue) : timeValue(readValue);
}

std::int32_t cellValue(const StepTable& table, int col, int row) {
    return cellValue(col, table.readCell(col, row));
}
