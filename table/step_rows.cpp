/*
 * Step-level row edits on a StepTable. copyStep refreshes even when a row is out of range.
 * insertStep and deleteStep shift the rows after step by one and change the count through counts,
 * without refreshing.
 */
#include "table/step_rows.h"

#include "table/step_counts.h"
#include "table/step_table.h"

namespace {

[[nodiscard]] bool isCopyRow(const StepTable& table, int row) {
    return row > 0 && row <= table.rowCount();
}

}  // namespace

void copyStep(StepTable& table, int from, int to) {
    if (isCopyRow(table, from) && isCopyRow(table, to)) table.copyRow(from, to);
    table.refresh();
}

void insertStep(StepTable& table, StepCounts& counts, int step) {
    counts.setSteps(counts.steps() + 1);
    const int rows = table.rowCount() - step;
    if (rows > 0) table.moveRows(step, rows, step + 1);
}

void deleteStep(StepTable& table, StepCounts& counts, int step) {
    const int rows = table.rowCount() - step;
    if (rows > 0) table.moveRows(step + 1, rows, step);
    if (counts.steps() > 1) counts.setSteps(counts.steps() - 1);
}
