/*
 * Implements StepDocument's block edits: reading a block as text or HTML, clearing, filling,
 * pasting, ramping and moving steps. Most edits first clip the block to the value area with
 * visiblePart, then open a Step with the edit's kind and top-left cell. They write through table_
 * and hand the resulting TableChange to recorded.done. The edits that write text or pasted values
 * go through writtenAndRefreshed, which refreshes the table before and after the write. paste
 * alone closes its Step itself and then announces each change of its result in turn.
 */
#include <algorithm>
#include <cstdint>
#include <vector>

#include "table/block_text.h"
#include "table/cell_value.h"
#include "table/step_document.h"
#include "table/step_limits.h"
#include "table/value_rules.h"

namespace {

// Column span first, then row span, both ends inclusive.
[[nodiscard]] CellBlock block(int firstCol, int firstRow, int lastCol, int lastRow) noexcept {
    return {{firstCol, lastCol}, {firstRow, lastRow}};
}

// Inclusive count of indices: {3, 5} gives 3, and a span whose last lies below its first gives
// zero or less.
[[nodiscard]] int width(IndexSpan span) noexcept { return span.last - span.first + 1; }

// A selection larger than the pasted block and a whole multiple of it both ways takes the block
// as often as it holds it, as spreadsheets do.
[[nodiscard]] bool repeatsOver(const PastedCells& pasted, const CellBlock& selection) noexcept {
    // For 2 pasted lines of 3 cells, a 4 by 6 selection repeats the block both ways and a 4 by 3
    // one repeats it downward only. A 2 by 3 selection is not larger, so the block is pasted once,
    // and a 3 by 6 selection fails the row test.
    const int rows = width(selection.rows);
    const int cols = width(selection.columns);
    const int lines = pasted.lineCount();
    const int cells = pasted.width();
    return lines > 0 && cells > 0 && (rows > lines || cols > cells) && rows % lines == 0 &&
           cols % cells == 0;
}

}  // namespace

// Tiles the selection using the offset from its top-left corner modulo the pasted size, so
// lineCount and width must be positive, which repeatsOver checks. A line shorter than the paste's
// width leaves its missing cells unwritten, and their old values stay.
void StepDocument::writeRepeated(const PastedCells& pasted, const CellBlock& selection) {
    const auto& lines = pasted.lines();
    for (int r = selection.rows.first; r <= selection.rows.last; ++r) {
        const auto& line = lines[std::size_t((r - selection.rows.first) % pasted.lineCount())];
        for (int c = selection.columns.first; c <= selection.columns.last; ++c) {
            const auto i = std::size_t((c - selection.columns.first) % pasted.width());
            if (i < line.size()) table_.setCell(c, r, line[i]);
        }
    }
}

namespace {

// The value between the ends `a` (at 0) and `b` (at n) at k, rounded half up.
[[nodiscard]] std::int32_t between(std::int64_t a, std::int64_t b, int k, int n) noexcept {
    // Weights a by n − k and b by k, adds n to twice the sum and divides by 2n, which rounds half
    // up. For a = 0, b = 255, k = 1, n = 2 this gives (510 + 2) / 4 = 128. The 64-bit products
    // keep the weighted sums from overflowing.
    const std::int64_t twice = 2 * (a * (n - k) + b * k) + n;
    return static_cast<std::int32_t>(twice / (2 * std::int64_t{n}));
}

}  // namespace

// Columns run from kHoldCol to the last table column, which leaves out label column 0. Rows run
// from 1 to steps(), which leaves out header row 0. A block wholly outside this area comes back
// empty, and callers check for that before opening a Step.
CellBlock StepDocument::visiblePart(CellBlock block) const noexcept {
    block.columns.first = std::max(block.columns.first, kHoldCol);
    block.columns.last = std::min(block.columns.last, table_.columnCount() - 1);
    block.rows.first = std::max(block.rows.first, 1);
    block.rows.last = std::min(block.rows.last, steps());
    return block;
}

TableChange StepDocument::blockChange(const CellBlock& block) const {
    return cellsOfRows(block.rows, block.columns);
}

// Refreshing before the writes brings in whatever was left unrefreshed elsewhere; the refresh
// after them then changes cells of the block only, which the change names exactly.
TableChange StepDocument::writtenAndRefreshed(const CellBlock& block,
                                              const std::function<void()>& write) {
    TableChange change = table_.refresh();
    write();
    table_.refresh();
    change.includeCells(blockChange(block));
    // Both ends report the current dimensions because these writes never change the counts;
    // pasteBlock reports count growth as separate changes.
    change.before = change.after = dimensions();
    return change;
}

// Both exports clip the block first, so the label column and header row never enter copied text.
std::string StepDocument::blockText(CellBlock block) const {
    return ::blockText(table_, visiblePart(block));
}

std::string StepDocument::blockHtml(CellBlock block) const {
    return ::blockHtml(table_, visiblePart(block));
}

// Clearing writes the number 0 into every cell, one writeCells call per row, rather than empty
// text; no refresh follows.
TableChange StepDocument::clearBlock(CellBlock block, EditKind kind) {
    block = visiblePart(block);
    if (block.empty()) return nothingToDo();
    Step recorded(*this, kind, block.columns.first, block.rows.first);
    const std::vector<std::int32_t> zeros(std::size_t(width(block.columns)), 0);
    for (int r = block.rows.first; r <= block.rows.last; ++r)
        table_.writeCells(block.columns.first, r, zeros);
    return recorded.done(blockChange(block));
}

// A value that canonicalValue accepts is written as numbers, one writeCells call per row. Any
// other text goes cell by cell through setCell, where the table classifies it. No refresh happens
// here; callers wrap this in writtenAndRefreshed.
void StepDocument::writeBlock(const CellBlock& block, std::string_view text) {
    if (const auto number = canonicalValue(text)) {
        const std::vector<std::int32_t> values(std::size_t(width(block.columns)), *number);
        for (int r = block.rows.first; r <= block.rows.last; ++r)
            table_.writeCells(block.columns.first, r, values);
        return;
    }
    for (int r = block.rows.first; r <= block.rows.last; ++r)
        for (int c = block.columns.first; c <= block.columns.last; ++c) table_.setCell(c, r, text);
}

TableChange StepDocument::setTimes(int firstStep, std::span<const StepTime> times, EditKind kind) {
    // times[0] belongs to firstStep. The range is cut at steps() at the bottom and at step 1 at
    // the top, and the loop indexes times by row − firstStep, so times for steps below 1 are
    // skipped. With firstStep 0, three times and 5 steps, rows 1 and 2 get times[1] and times[2].
    const int last = std::min(firstStep + static_cast<int>(times.size()) - 1, steps());
    const CellBlock block{{kHoldCol, kDimCol}, {std::max(firstStep, 1), last}};
    if (block.empty()) return {};
    Step recorded(*this, kind, kHoldCol, block.rows.first);
    return recorded.done(writtenAndRefreshed(block, [&] {
        for (int row = block.rows.first; row <= block.rows.last; ++row) {
            const StepTime& time = times[static_cast<std::size_t>(row - firstStep)];
            // Times are written as text, and the refresh after the write clamps each to kMaxTime.
            table_.setCell(kHoldCol, row, std::to_string(time.hold));
            table_.setCell(kDimCol, row, std::to_string(time.dim));
        }
    }));
}

TableChange StepDocument::setBlock(CellBlock block, std::string_view text) {
    block = visiblePart(block);
    if (block.empty()) return nothingToDo();
    Step recorded(*this, EditKind::SetValues, block.columns.first, block.rows.first);
    return recorded.done(writtenAndRefreshed(block, [&] { writeBlock(block, text); }));
}

PasteResult StepDocument::paste(CellBlock selection, std::string_view text) {
    PasteResult result;
    // Oversized text is refused before any Step opens and changes no cell; endVisit is called on
    // this exit and on the empty-selection exit.
    if (text.size() > kMaxPasteBytes) {
        result.outcome = PasteResult::Outcome::TooLarge;
        endVisit();
        return result;
    }
    selection = visiblePart(selection);
    if (selection.empty()) {
        endVisit();
        return result;
    }
    // closeStep ends the edit before any announcement. Changes are announced one at a time in the
    // order pasteBlock made them: count growth first, cells last.
    Step recorded(*this, EditKind::Paste, selection.columns.first, selection.rows.first);
    result = pasteBlock(selection, text);
    closeStep();
    for (const TableChange& change : result.changes) announced(change);
    return result;
}

// Picks one of three cases. One value over a selection of several cells fills the selection. A
// block that tiles the selection exactly is repeated over it. Otherwise the block is written once
// from the selection's top-left corner, which may grow the step and channel counts. Text with no
// lines keeps the default outcome and produces no changes.
PasteResult StepDocument::pasteBlock(CellBlock selection, std::string_view text) {
    PasteResult result;
    const PastedCells pasted(text);
    if (pasted.lineCount() == 0) return result;
    result.outcome = PasteResult::Outcome::Pasted;
    if (pasted.isSingleValue() && selection.cellCount() > 1) {
        result.changes.push_back(writtenAndRefreshed(
            selection, [&] { writeBlock(selection, pasted.lines().front().front()); }));
        return result;
    }
    if (repeatsOver(pasted, selection)) {
        result.changes.push_back(
            writtenAndRefreshed(selection, [&] { writeRepeated(pasted, selection); }));
        return result;
    }
    const int top = selection.rows.first;
    const int left = selection.columns.first;
    const int lastRow = top + pasted.lineCount() - 1;
    const int lastCol = left + pasted.width() - 1;
    // leftOut is set when the block reaches past step kMaxSteps or past the last possible channel
    // column, kMaxChannels + kExtraCols − 1; cells beyond those limits are not written.
    result.leftOut = lastRow > kMaxSteps || lastCol > kMaxChannels + kExtraCols - 1;

    // The counts grow first; their refreshes belong to the cells announced at the end, so that
    // the shape changes come alone and the cells in one notification.
    TableChange refreshed;
    // Splits a count change in two. Its cells join refreshed for the final cell change, and the
    // pushed copy keeps only the shape, with its row, column and label parts cleared.
    const auto grown = [&](Dimensions before) {
        TableChange change = changeOfCount(before);
        refreshed.includeCells(change);
        change.rows = change.columns = change.stepLabels = IndexSpan{};
        change.channelLabels = false;
        result.changes.push_back(change);
    };
    // Steps grow before channels, each against its own before dimensions, so widening both gives
    // two shape changes. With top 2 and five lines, lastRow is 6, so a 4-step table grows to 6.
    if (const int wanted = std::min(lastRow, kMaxSteps); wanted > steps()) {
        const Dimensions before = dimensions();
        counts_.setSteps(wanted);
        grown(before);
    }
    // lastCol − kExtraCols + 1 is the channel of the last pasted column: left 3 with width 4 gives
    // lastCol 6, which is channel 4.
    if (const int wanted = std::min(lastCol - kExtraCols + 1, kMaxChannels); wanted > channels()) {
        const Dimensions before = dimensions();
        counts_.setChannels(wanted);
        grown(before);
    }

    // The write is cut at the counts after growth, and each line writes only as many cells as it
    // has.
    const int rowEnd = std::min(lastRow, steps());
    const int colEnd = std::min(lastCol, table_.columnCount() - 1);
    const auto& lines = pasted.lines();
    TableChange change = writtenAndRefreshed(block(left, top, colEnd, rowEnd), [&] {
        for (int r = top; r <= rowEnd; ++r) {
            const auto& line = lines[std::size_t(r - top)];
            const int cells = std::min(static_cast<int>(line.size()), colEnd - left + 1);
            for (int i = 0; i < cells; ++i) table_.setCell(left + i, r, line[std::size_t(i)]);
        }
    });
    change.includeCells(refreshed);
    result.changes.push_back(change);
    return result;
}

// Needs at least kMinRampCells rows. The first and last rows are left as they are and give each
// column's ends, each passed through cellValue for its column first.
TableChange StepDocument::rampSteps(CellBlock block) {
    block = visiblePart(block);
    if (block.empty() || width(block.rows) < kMinRampCells) return nothingToDo();
    Step recorded(*this, EditKind::RampSteps, block.columns.first, block.rows.first);
    const std::size_t cols = std::size_t(width(block.columns));
    std::vector<std::int32_t> top(cols);
    std::vector<std::int32_t> bottom(cols);
    table_.readCells(block.columns.first, block.rows.first, top);
    table_.readCells(block.columns.first, block.rows.last, bottom);
    for (std::size_t i = 0; i < cols; ++i) {
        const int col = block.columns.first + int(i);
        top[i] = cellValue(col, top[i]);
        bottom[i] = cellValue(col, bottom[i]);
    }
    // n is the row distance between the ends: rows 1 to 5 with ends 0 and 100 give n = 4 and
    // interior values 25, 50 and 75.
    const int n = block.rows.last - block.rows.first;
    std::vector<std::int32_t> values(cols);
    for (int k = 1; k < n; ++k) {
        for (std::size_t i = 0; i < cols; ++i) values[i] = between(top[i], bottom[i], k, n);
        table_.writeCells(block.columns.first, block.rows.first + k, values);
    }
    // The change names only the interior rows, since the end rows are read, not written.
    return recorded.done(blockChange({block.columns, {block.rows.first + 1, block.rows.last - 1}}));
}

// Works like rampSteps across columns, with the hold and dim columns cut off first so that only
// channels ramp. In each row the first and last channel cells are the ends, and the n − 1 cells
// between them are written in one call.
TableChange StepDocument::rampChannels(CellBlock block) {
    block = visiblePart(block);
    block.columns.first = std::max(block.columns.first, kFirstChannelCol);
    if (block.empty() || width(block.columns) < kMinRampCells) return nothingToDo();
    Step recorded(*this, EditKind::RampChannels, block.columns.first, block.rows.first);
    const int n = block.columns.last - block.columns.first;
    std::vector<std::int32_t> values(std::size_t(n - 1));
    for (int r = block.rows.first; r <= block.rows.last; ++r) {
        const std::int32_t a = cellValue(table_, block.columns.first, r);
        const std::int32_t b = cellValue(table_, block.columns.last, r);
        for (int k = 1; k < n; ++k) values[std::size_t(k - 1)] = between(a, b, k, n);
        table_.writeCells(block.columns.first + 1, r, values);
    }
    return recorded.done(
        blockChange({{block.columns.first + 1, block.columns.last - 1}, block.rows}));
}

// Moves the block one step up or down, and does nothing at row 1 going up or at the last step
// going down. rows is the block plus its neighbouring row in the move's direction. carryRow gets
// that neighbour first and the block's far end second. The Step opens at the block's first row
// shifted by one in the move's direction. The change covers every value column of rows, not just
// the block's columns.
TableChange StepDocument::moveSteps(CellBlock block, StepMove move) {
    block = visiblePart(block);
    if (block.rows.empty()) return nothingToDo();
    const bool up = move == StepMove::Up;
    if (up ? block.rows.first <= 1 : block.rows.last >= steps()) return nothingToDo();
    const IndexSpan rows = up ? IndexSpan{block.rows.first - 1, block.rows.last}
                              : IndexSpan{block.rows.first, block.rows.last + 1};
    Step recorded(*this, up ? EditKind::MoveStepsUp : EditKind::MoveStepsDown, block.columns.first,
                  up ? rows.first : rows.first + 1);
    if (up) {
        table_.carryRow(rows.first, rows.last);
    } else {
        table_.carryRow(rows.last, rows.first);
    }
    return recorded.done(cellsOfRows(rows, allValueColumns()));
}
