#pragma once

#include <QString>
#include <string>
#include <vector>

// The cells of the first table of an HTML text, row by row (UTF-8), read by Qt's own HTML reader;
// a cell spanning several gives its text to the first of them and leaves the others empty. None
// when the text holds no table.
[[nodiscard]] std::vector<std::vector<std::string>> htmlTableCells(const QString& html);
