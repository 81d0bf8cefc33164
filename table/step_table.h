#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table/step_limits.h"
#include "table/table_change.h"
#include "table/table_snapshot.h"
#include "table/text_pool.h"

class EditRecord;

// The animation being edited: a sparse table of text cells addressed by (column, row), with
// visible dimensions columnCount x rowCount. Behaves exactly like a grid of plain strings in which
// every cell starts out empty; changing the dimensions never touches a cell, so cells outside
// them are retained and show again when the table grows back.
//
// Rows from kStoredRows on are not kept: writes there are ignored and they read empty. The step
// count stops at kMaxSteps, and no operation reaches past the row just after the last step, so
// no cell of those rows could ever be shown or saved; a long file or a long generation costs no
// memory for them.
//
// Storage: cells in columns below kDenseCols live in one row-major block of 8-byte cells that
// grows with the highest row written. A cell whose text is the written
// form of a number keeps the number, and the label texts that the refresh writes are kept as their
// kind and number, so the refresh neither parses nor formats them. Any other text is kept as text
// in a reference-counted pool (TextPool). Cells of the columns beyond the block are kept in an
// ordered map.
class StepTable {
public:
    static constexpr int kDenseCols = 512;
    static constexpr int kStoredRows = kMaxSteps + 2;
    static constexpr int kDenseRows = kStoredRows;
    // Rows a new table takes room for before it takes the whole block.
    static constexpr int kFewRows = 16;

    StepTable();
    ~StepTable();
    StepTable(const StepTable&) = delete;
    StepTable& operator=(const StepTable&) = delete;

    [[nodiscard]] std::string cell(int col, int row) const;
    void setCell(int col, int row, std::string_view text);

    // The cell's text read by the value reading rule, and the written text of a number.
    [[nodiscard]] std::int32_t readCell(int col, int row) const;
    void writeCell(int col, int row, std::int32_t value);
    // The same for a run of cells of one row, from column firstCol on: the fast way to move a
    // whole step in or out.
    void readCells(int firstCol, int row, std::span<std::int32_t> values) const;
    void writeCells(int firstCol, int row, std::span<const std::int32_t> values);
    // True, with the number, when the cell's text is the written form of a number.
    [[nodiscard]] bool numberAt(int col, int row, std::int32_t& value) const;

    [[nodiscard]] int columnCount() const noexcept { return colCount_; }
    [[nodiscard]] int rowCount() const noexcept { return rowCount_; }
    void setColumnCount(int count);
    void setRowCount(int count);

    // Rows(dst) := Rows(src): the texts of columns 0 to columnCount - 1, cell by cell.
    void copyRow(int src, int dst);
    // Rows first .. first + count - 1 are copied to dst .. dst + count - 1 over columns 0 to
    // columnCount - 1, with the result of copying one row at a time in the order that never reads a
    // row already overwritten (as memmove does for bytes).
    void moveRows(int first, int count, int dst);
    // Puts row `from` at row `to` over every column but the labels, the retained columns past
    // columnCount included; the rows between move one place towards where `from` was.
    void carryRow(int from, int to);

    // Rewrites every header and label and brings every value cell inside the dimensions into its
    // upper limit: 65535 for the two time columns, 255 for the channels. Returns the cells and
    // labels whose text this changed.
    TableChange refresh();

    // Every cell and the dimensions as they stand: a copy of the block and of the texts, cheap
    // enough to take after every burst of edits.
    [[nodiscard]] TableSnapshot snapshot() const;
    // Makes every cell what the snapshot holds, as one change of every cell that differs (recorded
    // like any other). The dimensions stay; the snapshot's are for the caller to set.
    void restore(const TableSnapshot& snapshot);

    // Bytes held by the store, for the benchmarks.
    [[nodiscard]] std::size_t memoryBytes() const noexcept;

    // While recording, every change of a cell, every row move and the dimensions are written into
    // `record` as they happen; stopRecording completes it. Recording does not change what any
    // operation does.
    void startRecording(EditRecord& record);
    void stopRecording();
    [[nodiscard]] bool isRecording() const noexcept { return recorder_ != nullptr; }
    // Puts the table back as it was before the changes of `record`, or again as it was after them.
    // Neither is recorded.
    void undo(const EditRecord& record);
    void redo(const EditRecord& record);

private:
    using Kind = CellKind;
    using Cell = StoredCell;  // a text cell's number is its pool slot
    static_assert(sizeof(Cell) == 8);

    [[nodiscard]] static bool isDense(int col, int row) noexcept {
        return col < kDenseCols && row < kDenseRows;
    }
    [[nodiscard]] static bool isStored(int row) noexcept { return row < kStoredRows; }
    [[nodiscard]] int storedRowCount() const noexcept { return std::min(rowCount_, kStoredRows); }
    [[nodiscard]] const Cell* denseCell(int col, int row) const noexcept;
    Cell& denseCellForWrite(int col, int row);
    Cell* denseRow(int row) noexcept { return dense_.data() + std::size_t(row) * kDenseCols; }
    void ensureRows(int rows);

    Cell classify(std::string_view text);
    // Whether two cells hold the same text: two slots of the pool may hold equal texts.
    [[nodiscard]] bool sameText(const Cell& a, const Cell& b) const noexcept {
        return a.kind == b.kind && (a.num == b.num || (a.kind == Kind::Text &&
                                                       texts_.text(a.num) == texts_.text(b.num)));
    }
    [[nodiscard]] std::string textOf(const Cell& cell) const;
    void assign(Cell& target, Cell value);
    void retain(const Cell& cell) noexcept;
    void release(const Cell& cell) noexcept;
    void normalise(Cell& cell, std::int32_t limit);
    bool clampRow(Cell* row, int cols);
    bool putLabel(int col, int row, Cell label, std::string_view text);
    void writeLabels(TableChange& change);
    void refreshGeneric(TableChange& change);
    void moveRowsGeneric(int first, int count, int dst, int cols);
    void moveRowsOver(int first, int count, int dst, int cols);
    [[nodiscard]] static bool rowNeedsClamp(const Cell* row, int cols) noexcept;

    struct Recorder;
    void touchRow(int row);
    void touchFarCell(int col, int row);
    void recordMove(int first, int count, int dst, int cols);
    void sealTouchedRows();
    void encodeCells(EditRecord& record, const Cell* cells, int count) const;
    [[nodiscard]] std::size_t decodeCells(const EditRecord& record, std::size_t at, int count,
                                          std::vector<Cell>& cells);
    void putCells(int row, int firstCol, const std::vector<Cell>& cells);
    enum class Direction { Back, Forward };
    void replay(const EditRecord& record, Direction direction);

    int colCount_;
    int rowCount_;
    int denseRows_ = 0;
    std::vector<Cell> dense_;
    std::map<std::pair<int, int>, std::string> overflow_;  // (row, col) -> text, never empty

    TextPool texts_;

    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<Recorder> spareRecorder_;
};
