#pragma once

#include <string>

class StepCounts;
class TStepTable;

// Writes steps 1 .. RowCount - 1 as records, each cell read as it stands. The old file is replaced
// only once the new one is complete on disk. Throws FileError.
void dosave(const TStepTable& table, const std::string& path);

// Reads the whole file, then fills the table from it and sets both counts. On any error the table
// and the counts are left as they were. Throws FileError.
void doload(TStepTable& table, StepCounts& counts, const std::string& path);
