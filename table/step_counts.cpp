#include "step_counts.h"

#include <algorithm>
#include <utility>

#include "step_limits.h"
#include "step_table.h"

namespace {

[[nodiscard]] int rowsFor(int steps) { return steps + 1; }
[[nodiscard]] int columnsFor(int channels) { return channels + kExtraCols; }

}  // namespace

void applyCounts(TStepTable& table, const StepCounts& counts) {
    table.setRowCount(rowsFor(counts.steps()));
    table.setColCount(columnsFor(counts.channels()));
    table.refresh();
}

TableCounts::TableCounts(TStepTable& table)
    : table_(table),
      steps_(table.RowCount() - rowsFor(0)),
      channels_(table.ColCount() - columnsFor(0)) {}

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
    table_.setColCount(columnsFor(channels_));
    refreshTable();
}

void TableCounts::refreshTable() { refreshed_.includeCells(table_.refresh()); }

TableChange TableCounts::takeRefreshed() { return std::exchange(refreshed_, TableChange{}); }
