#pragma once

#include <string>

class StepCounts;
class StepTable;

// Writes steps 1 .. rowCount - 1 as records, each cell read as it stands. The records go to a new
// file in the same folder, which replaces the old file only once it is complete on disk: a save
// that fails leaves the old file as it was. When the name is a symbolic link, the file it points
// to is replaced and the link stays. Throws FileError.
void saveAnimation(const StepTable& table, const std::string& path);

// Reads the whole file, then fills the table from it and sets both counts. On any error the table
// and the counts are left as they were. Throws FileError.
void loadAnimation(StepTable& table, StepCounts& counts, const std::string& path);
