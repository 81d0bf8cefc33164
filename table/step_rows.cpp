#include "step_rows.h"

#include "step_counts.h"
#include "step_table.h"

namespace {

[[nodiscard]] bool isCopyRow(const TStepTable& table, int row) {
    return row > 0 && row <= table.RowCount();
}

}  // namespace

int docopy(TStepTable& table, int src, int dst) {
    if (isCopyRow(table, src) && isCopyRow(table, dst)) table.copyRow(src, dst);
    table.doupdate();
    return dst;
}

void doinsert(TStepTable& table, StepCounts& counts, int step) {
    counts.setSteps(counts.steps() + 1);
    const int rows = table.RowCount() - step;
    if (rows > 0) table.moveRows(step, rows, step + 1);
}

void dodelete(TStepTable& table, StepCounts& counts, int step) {
    const int rows = table.RowCount() - step;
    if (rows > 0) table.moveRows(step + 1, rows, step);
    if (counts.steps() > 1) counts.setSteps(counts.steps() - 1);
}
