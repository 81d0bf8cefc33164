#include "step_counts.h"

#include <algorithm>

#include "step_limits.h"
#include "step_table.h"

void applyCounts(TStepTable& table, const StepCounts& counts) {
    table.setRowCount(counts.steps() + 1);
    table.setColCount(counts.channels() + kExtraCols);
    table.doupdate();
}

TableCounts::TableCounts(TStepTable& table)
    : table_(table), steps_(table.RowCount() - 1), channels_(table.ColCount() - kExtraCols) {}

void TableCounts::setSteps(int steps) {
    steps = std::clamp(steps, kMinSteps, kMaxSteps);
    if (steps == steps_) return;
    steps_ = steps;
    table_.setRowCount(steps_ + 1);
    table_.doupdate();
}

void TableCounts::setChannels(int channels) {
    channels = std::clamp(channels, kMinChannels, kMaxChannels);
    if (channels == channels_) return;
    channels_ = channels;
    table_.setColCount(channels_ + kExtraCols);
    table_.doupdate();
}
