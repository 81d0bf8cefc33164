#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "table/cell_block.h"

class StepTable;

// The plain text that spreadsheets and text editors exchange through the clipboard: one line per
// row, cells separated by a tab, every line ended by a line feed. A cell holding a tab, a line
// break or a double quote is written in double quotes with its quotes doubled, as spreadsheets
// write such cells, so that it reads back as it was.
[[nodiscard]] std::string blockText(const StepTable& table, const CellBlock& block);
// Rows of cells as the same text.
[[nodiscard]] std::string clipboardText(const std::vector<std::vector<std::string>>& rows);
// The block as an HTML table (UTF-8), one row per step, which spreadsheets paste as cells
// without asking how to split the text.
[[nodiscard]] std::string blockHtml(const StepTable& table, const CellBlock& block);

// Clipboard text read as rows of cells: lines end at CR LF, LF or CR (a final line break adds no
// line), cells at tabs, and a cell in double quotes is unquoted ("" inside stands for one ").
// The cells refer to the text they were read from, which must outlive them.
class PastedCells {
public:
    explicit PastedCells(std::string_view text);
    PastedCells(const PastedCells&) = delete;
    PastedCells& operator=(const PastedCells&) = delete;

    [[nodiscard]] const std::vector<std::vector<std::string_view>>& lines() const noexcept {
        return lines_;
    }
    [[nodiscard]] int lineCount() const noexcept { return static_cast<int>(lines_.size()); }
    // Cells of the longest line.
    [[nodiscard]] int width() const noexcept { return width_; }
    [[nodiscard]] bool isSingleValue() const noexcept {
        return lines_.size() == 1 && lines_.front().size() == 1;
    }

private:
    std::string_view quotedCell(std::string_view text, std::size_t& at);

    std::vector<std::vector<std::string_view>> lines_;
    std::deque<std::string> unquoted_;
    int width_ = 0;
};
