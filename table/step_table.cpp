/*
 * Stores the step table's cells in a dense row-major array of compact Cells, each a kind plus a
 * number, with a map from row and column to text for cells beyond it. Text that is neither a
 * number, a header nor a label is held in a reference-counted pool, and assign keeps retain and
 * release balanced. Writes touch the recorder, when one is set, before the cell changes. refresh
 * rewrites the labels and clamps times to kMaxTime and channels to kMaxBrightness. snapshot and
 * restore copy the state out and back.
 */
#include "table/step_table.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "table/step_table_recorder.h"
#include "table/value_rules.h"

namespace {

constexpr std::string_view kStepLabel = "Schritt ";
constexpr std::string_view kChannelLabel = "Kanal ";
constexpr std::string_view kHoldHeader = "Haltezeit";
constexpr std::string_view kDimHeader = "Dimmzeit";

// Only negative indices throw; indices past the table are handled by isStored and isDense in each
// caller.
void checkIndex(int col, int row) {
    if (col < 0 || row < 0) throw std::out_of_range("StepTable: negative cell index");
}

std::string labelText(std::string_view prefix, std::int32_t n) {
    std::string s(prefix);
    s += writeValue(n);
    return s;
}

}  // namespace

// Five columns, for the two initial channels plus the three leading ones, and five rows, for four
// steps plus header row 0.
StepTable::StepTable() : colCount_(kInitialChannels + kExtraCols), rowCount_(kInitialSteps + 1) {}

StepTable::~StepTable() = default;

// Row-major with a stride of kDenseCols, for a column the caller has checked. A row not yet
// allocated gives null, which every reader treats as an empty cell.
const StepTable::Cell* StepTable::denseCell(int col, int row) const noexcept {
    if (row >= denseRows_) return nullptr;
    return dense_.data() + std::size_t(row) * kDenseCols + std::size_t(col);
}

StepTable::Cell& StepTable::denseCellForWrite(int col, int row) {
    ensureRows(row + 1);
    return denseRow(row)[col];
}

void StepTable::ensureRows(int rows) {
    // Capped at kDenseRows and never shrinks. New cells are value-initialised, the same Cell{}
    // that classify returns for empty text.
    rows = std::min(rows, kDenseRows);
    if (rows <= denseRows_) return;
    const std::size_t wanted = std::size_t(rows) * kDenseCols;
    // A new table holds a few rows and takes little memory for them (the fuzz targets and the
    // tests make thousands); one that grows past them takes the whole block at once, which the
    // system hands out as its rows are first written, so that a large table is never copied.
    if (wanted > dense_.capacity()) {
        dense_.reserve(rows <= kFewRows ? std::size_t(kFewRows) * kDenseCols
                                        : std::size_t(kDenseRows) * kDenseCols);
    }
    dense_.resize(wanted);
    denseRows_ = rows;
}

// Checks in order: empty, number, the two headers, a label prefix followed by a canonical number,
// and only then pooled text. Text that starts with a label prefix but is not followed by a
// canonical number stays text.
StepTable::Cell StepTable::classify(std::string_view text) {
    if (text.empty()) return {};
    if (const auto v = canonicalValue(text)) return {Kind::Number, *v};
    if (text == kHoldHeader) return {Kind::HoldHeader, 0};
    if (text == kDimHeader) return {Kind::DimHeader, 0};
    if (text.starts_with(kStepLabel)) {
        if (const auto v = canonicalValue(text.substr(kStepLabel.size())))
            return {Kind::StepLabel, *v};
    }
    if (text.starts_with(kChannelLabel)) {
        if (const auto v = canonicalValue(text.substr(kChannelLabel.size())))
            return {Kind::ChannelLabel, *v};
    }
    return {Kind::Text, texts_.add(text)};
}

// Numbers and labels are rebuilt from num with writeValue; text comes back from the pool.
std::string StepTable::textOf(const Cell& cell) const {
    switch (cell.kind) {
        case Kind::Empty:
            return {};
        case Kind::Number:
            return writeValue(cell.num);
        case Kind::StepLabel:
            return labelText(kStepLabel, cell.num);
        case Kind::ChannelLabel:
            return labelText(kChannelLabel, cell.num);
        case Kind::HoldHeader:
            return std::string(kHoldHeader);
        case Kind::DimHeader:
            return std::string(kDimHeader);
        case Kind::Text:
            return texts_.text(cell.num);
    }
    return {};
}

void StepTable::retain(const Cell& cell) noexcept {
    if (cell.kind == Kind::Text) texts_.retain(cell.num);
}

void StepTable::release(const Cell& cell) noexcept {
    if (cell.kind == Kind::Text) texts_.release(cell.num);
}

// Retaining the new value before releasing the old keeps a slot alive when a cell is assigned the
// slot it already holds.
void StepTable::assign(Cell& target, Cell value) {
    retain(value);
    release(target);
    target = value;
}

// Dense cells rebuild their text, and far cells return the stored string; a missing cell is empty.
std::string StepTable::cell(int col, int row) const {
    checkIndex(col, row);
    if (isDense(col, row)) {
        const Cell* cell = denseCell(col, row);
        return cell ? textOf(*cell) : std::string();
    }
    const auto it = overflow_.find({row, col});
    return it == overflow_.end() ? std::string() : it->second;
}

// Writes to rows outside the stored range are dropped. Empty text into an unallocated row returns
// early, so clearing never allocates, and empty text on a far cell erases its map entry.
void StepTable::setCell(int col, int row, std::string_view text) {
    checkIndex(col, row);
    if (!isStored(row)) return;
    if (isDense(col, row)) {
        if (text.empty() && !denseCell(col, row)) return;
        if (recorder_) touchRow(row);
        Cell& target = denseCellForWrite(col, row);
        assign(target, classify(text));
        return;
    }
    if (recorder_) touchFarCell(col, row);
    if (text.empty()) {
        overflow_.erase({row, col});
    } else {
        overflow_[{row, col}] = std::string(text);
    }
}

// Headers, labels and empty cells read as 0; text and far cells go through readValue.
std::int32_t StepTable::readCell(int col, int row) const {
    checkIndex(col, row);
    if (isDense(col, row)) {
        const Cell* cell = denseCell(col, row);
        if (!cell) return 0;
        if (cell->kind == Kind::Number) return cell->num;
        if (cell->kind == Kind::Text) return readValue(texts_.text(cell->num));
        return 0;
    }
    const auto it = overflow_.find({row, col});
    return it == overflow_.end() ? 0 : readValue(it->second);
}

void StepTable::writeCell(int col, int row, std::int32_t value) {
    checkIndex(col, row);
    if (!isStored(row)) return;
    if (isDense(col, row)) {
        if (recorder_) touchRow(row);
        assign(denseCellForWrite(col, row), Cell{Kind::Number, value});
    } else {
        if (recorder_) touchFarCell(col, row);
        overflow_[{row, col}] = writeValue(value);
    }
}

// The fast path reads an allocated dense run directly. A run that leaves the dense columns or the
// allocated rows falls back to readCell per cell, where unallocated rows read 0.
void StepTable::readCells(int firstCol, int row, std::span<std::int32_t> values) const {
    checkIndex(firstCol, row);
    const int end = firstCol + static_cast<int>(values.size());
    if (end > kDenseCols || row >= denseRows_ || row >= kDenseRows) {
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = readCell(firstCol + int(i), row);
        return;
    }
    const Cell* cells = denseCell(firstCol, row);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Cell& cell = cells[i];
        values[i] = cell.kind == Kind::Number ? cell.num
                    : cell.kind == Kind::Text ? readValue(texts_.text(cell.num))
                                              : 0;
    }
}

void StepTable::writeCells(int firstCol, int row, std::span<const std::int32_t> values) {
    checkIndex(firstCol, row);
    if (!isStored(row)) return;
    const int end = firstCol + static_cast<int>(values.size());
    if (end > kDenseCols || row >= kDenseRows) {
        for (std::size_t i = 0; i < values.size(); ++i)
            writeCell(firstCol + int(i), row, values[i]);
        return;
    }
    if (recorder_) touchRow(row);
    Cell* cells = &denseCellForWrite(firstCol, row);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Release is needed only while some text is live; number cells hold no slot, so nothing is
        // retained.
        if (texts_.liveCount() > 0) release(cells[i]);
        cells[i] = Cell{Kind::Number, values[i]};
    }
}

// True only for a number cell, or a far cell whose text canonicalValue accepts; otherwise value is
// left as it was.
bool StepTable::numberAt(int col, int row, std::int32_t& value) const {
    checkIndex(col, row);
    if (isDense(col, row)) {
        const Cell* cell = denseCell(col, row);
        if (!cell || cell->kind != Kind::Number) return false;
        value = cell->num;
        return true;
    }
    const auto it = overflow_.find({row, col});
    if (it == overflow_.end()) return false;
    const auto v = canonicalValue(it->second);
    if (v) value = *v;
    return v.has_value();
}

// Only the count changes; no cell storage is added or removed.
void StepTable::setColumnCount(int count) {
    if (count < 0) throw std::out_of_range("StepTable: negative column count");
    colCount_ = count;
}

void StepTable::setRowCount(int count) {
    if (count < 0) throw std::out_of_range("StepTable: negative row count");
    rowCount_ = count;
}

void StepTable::copyRow(int src, int dst) { moveRows(src, 1, dst); }

// count is cut so the destination stays below kStoredRows. Moving a range onto itself, a
// non-positive count or a table with no columns does nothing. With an active recorder, a move of
// several rows is recorded once by recordMove, and the recorder stays paused while the rows move.
void StepTable::moveRows(int first, int count, int dst) {
    checkIndex(0, first);
    checkIndex(0, dst);
    count = std::min(count, kStoredRows - dst);
    if (count <= 0 || first == dst || colCount_ == 0) return;
    if (!recorder_ || recorder_->paused) {
        moveRowsOver(first, count, dst, colCount_);
        return;
    }
    // One row overwritten is recorded as its cells, so that the cells a later change of the same
    // step puts back (the refresh after a copy) count as unchanged.
    if (count == 1) {
        touchRow(dst);
        moveRowsOver(first, count, dst, colCount_);
        return;
    }
    recordMove(first, count, dst, colCount_);
    recorder_->paused = true;
    moveRowsOver(first, count, dst, colCount_);
    recorder_->paused = false;
}

void StepTable::moveRowsOver(int first, int count, int dst, int cols) {
    // lastRow covers both the source and destination ranges, so ensureRows allocates all of them
    // before the copy.
    const int lastRow = std::max(first, dst) + count;
    if (cols > kDenseCols || lastRow > kDenseRows) {
        moveRowsGeneric(first, count, dst, cols);
        return;
    }
    ensureRows(lastRow);
    // Sources are retained before destinations are released, so a slot present in both stays live;
    // the copied cells then share their slots.
    if (texts_.liveCount() > 0) {
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < cols; ++c) retain(denseRow(first + i)[c]);
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < cols; ++c) release(denseRow(dst + i)[c]);
    }
    const std::size_t bytes = std::size_t(cols) * sizeof(Cell);
    // Moving down copies from the far end, so an overlapping source row is read before it is
    // overwritten: first 2, count 3, dst 3 copies row 4 to 5, then 3 to 4, then 2 to 3.
    if (dst > first) {
        for (int i = count - 1; i >= 0; --i)
            std::memmove(denseRow(dst + i), denseRow(first + i), bytes);
    } else {
        for (int i = 0; i < count; ++i) std::memmove(denseRow(dst + i), denseRow(first + i), bytes);
    }
}

void StepTable::moveRowsGeneric(int first, int count, int dst, int cols) {
    const auto copyOne = [this, cols](int from, int to) {
        // Copies through text, so each written cell is classified again by setCell.
        for (int c = 0; c < cols; ++c) setCell(c, to, cell(c, from));
    };
    if (dst > first) {
        for (int i = count - 1; i >= 0; --i) copyOne(first + i, dst + i);
    } else {
        for (int i = 0; i < count; ++i) copyOne(first + i, dst + i);
    }
}

// Text is read as a number, while headers, labels and empty cells become 0. The result is capped
// at limit but never raised, so text "300" in a channel becomes 255.
void StepTable::normalise(Cell& cell, std::int32_t limit) {
    std::int32_t v = 0;
    if (cell.kind == Kind::Text) v = readValue(texts_.text(cell.num));
    assign(cell, Cell{Kind::Number, std::min(v, limit)});
}

bool StepTable::clampRow(Cell* row, int cols) {
    bool changed = false;
    const int timeEnd = std::min(cols, kFirstChannelCol);
    // In the time columns, any cell that is not a number, even an empty one, is turned into a
    // number and reported as changed.
    for (int c = kHoldCol; c < timeEnd; ++c) {
        Cell& cell = row[c];
        if (cell.kind == Kind::Number) {
            changed = changed || cell.num > kMaxTime;
            cell.num = std::min(cell.num, kMaxTime);
        } else {
            normalise(cell, kMaxTime);
            changed = true;
        }
    }
    // One pass clamps the numbers and notes whether anything else is there; written as selects so
    // that the compiler vectorises it. Only a row holding other cells needs the second pass.
    std::uint32_t others = 0;
    std::uint32_t clamped = 0;
    for (int c = kFirstChannelCol; c < cols; ++c) {
        Cell& cell = row[c];
        // other is zero exactly for number cells, so others stays zero only when the channel cells
        // are all numbers.
        const std::uint32_t other =
            static_cast<std::uint32_t>(cell.kind) ^ static_cast<std::uint32_t>(Kind::Number);
        others |= other;
        clamped |= static_cast<std::uint32_t>(other == 0) &
                   static_cast<std::uint32_t>(cell.num > kMaxBrightness);
        cell.num = other == 0 ? std::min(cell.num, kMaxBrightness) : cell.num;
    }
    if (others == 0) return changed || clamped != 0;
    for (int c = kFirstChannelCol; c < cols; ++c) {
        if (row[c].kind != Kind::Number) normalise(row[c], kMaxBrightness);
    }
    // Any non-number channel cell makes the row count as changed.
    return true;
}

// Reports whether the label changed. Dense cells compare kind and number and ignore text, so
// callers pass an empty string there; far cells compare and write the text.
bool StepTable::putLabel(int col, int row, Cell label, std::string_view text) {
    if (isDense(col, row)) {
        const Cell* old = denseCell(col, row);
        if (old && old->kind == label.kind && old->num == label.num) return false;
        if (recorder_) touchRow(row);
        assign(denseCellForWrite(col, row), label);
        return true;
    }
    if (cell(col, row) == text) return false;
    setCell(col, row, text);
    return true;
}

// Row 0 gets the two time headers and, in each channel column, a channel label numbered from 1.
// Column 0 of each stored step row gets its step label. channelLabels is set when anything in row
// 0 changed, and stepLabels spans the rows whose label changed.
void StepTable::writeLabels(TableChange& change) {
    bool channelLabels = false;
    if (colCount_ > kHoldCol)
        channelLabels |= putLabel(kHoldCol, 0, {Kind::HoldHeader, 0}, kHoldHeader);
    if (colCount_ > kDimCol)
        channelLabels |= putLabel(kDimCol, 0, {Kind::DimHeader, 0}, kDimHeader);
    for (int c = kFirstChannelCol; c < colCount_; ++c) {
        const int channel = c - kFirstChannelCol + 1;
        const Cell label{Kind::ChannelLabel, channel};
        channelLabels |= putLabel(
            c, 0, label, isDense(c, 0) ? std::string() : labelText(kChannelLabel, channel));
    }
    change.channelLabels = channelLabels;
    for (int r = 1; r < storedRowCount(); ++r) {
        const Cell label{Kind::StepLabel, r};
        if (putLabel(0, r, label, isDense(0, r) ? std::string() : labelText(kStepLabel, r)))
            change.stepLabels.include(r);
    }
}

// Runs the same test as clampRow without writing, so the recorder can touch the row before it
// changes; empty cells count as needing work.
bool StepTable::rowNeedsClamp(const Cell* row, int cols) noexcept {
    std::uint32_t needs = 0;
    const int timeEnd = std::min(cols, kFirstChannelCol);
    for (int c = kHoldCol; c < timeEnd; ++c)
        needs |= std::uint32_t(row[c].kind != Kind::Number) | std::uint32_t(row[c].num > kMaxTime);
    for (int c = kFirstChannelCol; c < cols; ++c)
        needs |=
            std::uint32_t(row[c].kind != Kind::Number) | std::uint32_t(row[c].num > kMaxBrightness);
    return needs != 0;
}

// Labels are written before clamping. Every stored row is allocated, since clamping turns empty
// cells into 0. A row that changed is reported across all value columns, and tables wider than the
// dense columns take the generic path.
TableChange StepTable::refresh() {
    const int rows = storedRowCount();
    TableChange change;
    writeLabels(change);
    const IndexSpan valueColumns{kHoldCol, colCount_ - 1};
    if (colCount_ > kDenseCols) {
        refreshGeneric(change);
        return change;
    }
    ensureRows(rows);
    for (int r = 1; r < rows; ++r) {
        if (recorder_ && rowNeedsClamp(denseRow(r), colCount_)) touchRow(r);
        if (clampRow(denseRow(r), colCount_)) change.includeCells({r, r}, valueColumns);
    }
    return change;
}

void StepTable::refreshGeneric(TableChange& change) {
    // Each cell that is not a number within its column's limit is rewritten as the smaller of its
    // read value and the limit, and reported on its own.
    for (int c = 1; c < colCount_; ++c) {
        const std::int32_t limit = c >= kFirstChannelCol ? kMaxBrightness : kMaxTime;
        for (int r = 1; r < storedRowCount(); ++r) {
            std::int32_t value = 0;
            if (numberAt(c, r, value) && value <= limit) continue;
            writeCell(c, r, std::min(readCell(c, r), limit));
            change.includeCells({r, r}, {c, c});
        }
    }
}

// Copies the dense array whole, copies texts only while some are live, and swaps each far cell's
// key from row, column into column, row.
TableSnapshot StepTable::snapshot() const {
    TableSnapshot shot;
    shot.columnCount = colCount_;
    shot.rowCount = rowCount_;
    shot.width = kDenseCols;
    shot.rows = denseRows_;
    shot.cells = dense_;
    if (texts_.liveCount() > 0) shot.texts = texts_.texts();
    shot.farCells.reserve(overflow_.size());
    for (const auto& [key, text] : overflow_)
        shot.farCells.push_back({key.second, key.first, text});
    return shot;
}

namespace {

// Rejects a snapshot whose cells do not fill width times rows exactly, whose cell kind lies past
// Text, whose text index falls outside its texts, or whose far cell has a negative index.
void checkSnapshot(const TableSnapshot& shot) {
    if (shot.width < 0 || shot.rows < 0 ||
        shot.cells.size() != std::size_t(shot.width) * std::size_t(shot.rows))
        throw std::invalid_argument("StepTable: snapshot cells do not fill its rows");
    for (const StoredCell& cell : shot.cells) {
        if (cell.kind > CellKind::Text ||
            (cell.kind == CellKind::Text &&
             (cell.num < 0 || std::size_t(cell.num) >= shot.texts.size())))
            throw std::invalid_argument("StepTable: snapshot cell of no kind or text");
    }
    for (const FarCell& far : shot.farCells) checkIndex(far.col, far.row);
}

}  // namespace

// Writes only cells that differ from the current ones, touching the recorder for each changed row.
// Rows are covered up to the larger of the current and snapshot row counts, so rows the snapshot
// lacks are cleared. Snapshot columns past kDenseCols are dropped, and columns the snapshot lacks
// are cleared. All far cells are erased before the snapshot's far cells are set.
void StepTable::restore(const TableSnapshot& shot) {
    checkSnapshot(shot);
    // slotOf maps each snapshot text index to the pool slot it received, so a repeated text is
    // classified once. Texts that classify as numbers or labels get no slot and are classified
    // each time they appear.
    std::vector<TextPool::Slot> slotOf(shot.texts.size(), -1);
    const int width = std::min(shot.width, kDenseCols);
    const int rows = std::min(std::max(denseRows_, shot.rows), kDenseRows);
    for (int r = 0; r < rows; ++r) {
        const StoredCell* from =
            r < shot.rows ? shot.cells.data() + std::size_t(r) * std::size_t(shot.width) : nullptr;
        for (int c = 0; c < kDenseCols; ++c) {
            const Cell wanted = from && c < width ? from[c] : Cell{};
            const Cell* now = denseCell(c, r);
            const Cell current = now ? *now : Cell{};
            if (wanted.kind != Kind::Text) {
                if (current == wanted) continue;
                if (recorder_) touchRow(r);
                assign(denseCellForWrite(c, r), wanted);
                continue;
            }
            const std::string& text = shot.texts[std::size_t(wanted.num)];
            if (current.kind == Kind::Text && texts_.text(current.num) == text) continue;
            if (recorder_) touchRow(r);
            // A text that reads as a number or a label is kept as such, as setCell keeps it.
            Cell& target = denseCellForWrite(c, r);
            TextPool::Slot& slot = slotOf[std::size_t(wanted.num)];
            if (slot >= 0) {
                assign(target, Cell{Kind::Text, slot});
                continue;
            }
            const Cell classified = classify(text);
            if (classified.kind == Kind::Text) slot = classified.num;
            assign(target, classified);
        }
    }
    std::vector<std::pair<int, int>> gone;
    for (const auto& [key, text] : overflow_) gone.push_back(key);
    for (const auto& [row, col] : gone) setCell(col, row, {});
    for (const FarCell& far : shot.farCells) setCell(far.col, far.row, far.text);
}

std::size_t StepTable::memoryBytes() const noexcept {
    // The reserved block costs memory only where rows were written.
    std::size_t bytes = dense_.size() * sizeof(Cell);
    bytes += texts_.memoryBytes();
    for (const auto& [key, text] : overflow_) bytes += 64 + text.capacity();
    return bytes;
}
