#pragma once

#include <string>

class StepCounts;
class StepTable;

// Writes steps 1 .. rowCount - 1 as records, each cell read as it stands, so that a save that
// fails leaves the old file as it was (see replaceFileContent for how a file is replaced). Only a
// regular file or a new name is saved; a folder, pipe, socket or device is refused. Throws
// FileError.
void saveAnimation(const StepTable& table, const std::string& path);

// Reads a regular file of whole records, then fills the table from it and sets both counts. The
// records past those the table keeps are read only for the channel count. A folder, pipe, socket
// or device is refused before a byte is read. On any error the table and the counts are left as
// they were. Throws FileError.
void loadAnimation(StepTable& table, StepCounts& counts, const std::string& path);
