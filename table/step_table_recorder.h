#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "table/edit_record.h"
#include "table/step_table.h"

// The table's state while it records into an EditRecord: the rows touched since the last row
// move, each with a copy of its cells from before the first change. Text cells of the copies
// hold a reference to their pool slot, so the texts stay until the copies are compared.
struct StepTable::Recorder {
    EditRecord* record = nullptr;
    std::vector<int> slotOfRow;  // per dense row: its place in `rows`, or -1
    std::vector<int> rows;
    // kDenseCols cells for each row of `rows` that was stored; copyAt says where each row's copy
    // starts, or -1 for a row not stored yet, whose cells were all empty.
    std::vector<Cell> before;
    std::vector<std::ptrdiff_t> copyAt;
    std::map<std::pair<int, int>, std::optional<std::string>> farBefore;  // (col, row)
    bool paused = false;
};
