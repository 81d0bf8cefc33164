/*
 * Maps the two counts onto the table's dimensions: one header row above the steps, and kExtraCols
 * columns beside the channels. TableCounts keeps its counts in step with the table and sizes the
 * table when a count changes. It gathers what each refresh changed until takeRefreshed() hands
 * that over.
 */
#include "table/step_counts.h"

#include <algorithm>
#include <utility>

#include "table/step_limits.h"
#include "table/step_table.h"

namespace {

[[nodiscard]] int rowsFor(int steps) { return steps + 1; }
[[nodiscard]] int columnsFor(int channels) { return channels + kExtraCols; }

}  // namespace

void applyCounts(StepTable& table, const StepCounts& counts) {
    table.setRowCount(rowsFor(counts.steps()));
    table.setColumnCount(columnsFor(counts.channels()));
    table.refresh();
}

// The counts are the dimensions less the header row and the extra columns, so a table of 11 rows
// holds 10 steps.
TableCounts::TableCounts(StepTable& table)
    : table_(table),
      steps_(table.rowCount() - rowsFor(0)),
      channels_(table.columnCount() - columnsFor(0)) {}

void TableCounts::followTable() noexcept {
    steps_ = table_.rowCount() - rowsFor(0);
    channels_ = table_.columnCount() - columnsFor(0);
}

void TableCounts::setSteps(int steps) {
    steps = std::clamp(steps, kMinSteps, kMaxSteps);
    if (steps == steps_) return;
    steps_ = steps;
    table_.setRowCount(rowsFor(steps_));
    refreshTable();
}

void TableCounts::setChannels(int channels) {
    channels = std::clamp(channels, kMinChannels, kMaxChannels);
    if (channels == channels_) return;
    channels_ = channels;
    table_.setColumnCount(columnsFor(channels_));
    refreshTable();
}

// Refreshes accumulate, so several count changes before one takeRefreshed() report a single
// combined change.
void TableCounts::refreshTable() { refreshed_.includeCells(table_.refresh()); }

TableChange TableCounts::takeRefreshed() { return std::exchange(refreshed_, TableChange{}); }
