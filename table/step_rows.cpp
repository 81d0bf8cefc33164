#include "step_rows.h"

#include "step_counts.h"
#include "step_table.h"

namespace {

[[nodiscard]] bool isCopyRow(const TStepTable& table, int row) {
    return row > 0 && row <= table.RowCount();
}

}  // namespace

void copyStep(TStepTable& table, int from, int to) {
    if (isCopyRow(table, from) && isCopyRow(table, to)) table.copyRow(from, to);
    table.refresh();
}

void insertStep(TStepTable& table, StepCounts& counts, int step) {
    counts.setSteps(counts.steps() + 1);
    const int rows = table.RowCount() - step;
    if (rows > 0) table.moveRows(step, rows, step + 1);
}

void deleteStep(TStepTable& table, StepCounts& counts, int step) {
    const int rows = table.RowCount() - step;
    if (rows > 0) table.moveRows(step + 1, rows, step);
    if (counts.steps() > 1) counts.setSteps(counts.steps() - 1);
}
