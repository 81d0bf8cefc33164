/*
 * Writes a generated pattern into the table: the count is set before step 1's hold and dim texts
 * are read, then every step gets those texts and the callback's values through one reused row
 * buffer.
 */
#include "table/generated_steps.h"

#include <cstddef>
#include <string>
#include <vector>

#include "table/step_counts.h"
#include "table/step_limits.h"
#include "table/step_table.h"

void writeGeneratedSteps(StepTable& table, StepCounts& counts, int steps,
                         const StepValues& values) {
    counts.setSteps(steps);
    const std::string hold = table.cell(kHoldCol, 1);
    const std::string dim = table.cell(kDimCol, 1);
    std::vector<std::int32_t> row(std::size_t(counts.channels()));
    for (int step = 1; step <= counts.steps(); ++step) {
        values(step, row);
        table.setCell(kHoldCol, step, hold);
        table.setCell(kDimCol, step, dim);
        table.writeCells(kFirstChannelCol, step, row);
    }
}
