/*
 * Records the table's edits into an EditRecord as a byte stream of segments, and plays them back
 * in either direction. While recording, touchRow and touchFarCell keep each row or far cell as it
 * was before its first change. sealTouchedRows runs at every row move and when recording stops: it
 * compares those copies with the present cells and writes Cells and FarCell segments holding both
 * old and new texts. recordMove adds a Move segment with the rows it overwrites. replay applies
 * the segments backwards with the old values or forwards with the new ones.
 */
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "table/edit_record.h"
#include "table/step_table.h"
#include "table/step_table_recorder.h"

namespace {

// How a run of cells is stored after its one coding byte. Bytes takes one byte per number from 0
// to 255, Cells takes a kind byte and a 32-bit value per cell, and Empty takes no byte at all.
enum class CellCoding : std::uint8_t { Bytes, Cells, Empty };

std::size_t cellBytes(CellCoding coding) {
    switch (coding) {
        case CellCoding::Bytes:
            return 1;
        case CellCoding::Cells:
            return 5;
        case CellCoding::Empty:
            break;
    }
    return 0;
}

// A row's label, its times and its channels are recorded apart, so that each part keeps the
// shortest coding: a loaded step's channels are bytes, whatever its label and times are.
struct ColumnGroup {
    int first;
    int last;
};

void putU8(std::vector<std::uint8_t>& out, std::uint8_t v) { out.push_back(v); }

// Little-endian: 258 is written as 02 01 00 00, and getI32 reads it back in the same order, moving
// `at` past it.
void putI32(std::vector<std::uint8_t>& out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(std::uint8_t(u >> shift));
}

std::int32_t getI32(const std::vector<std::uint8_t>& in, std::size_t& at) {
    std::uint32_t u = 0;
    for (int shift = 0; shift < 32; shift += 8) u |= std::uint32_t(in[at++]) << shift;
    return static_cast<std::int32_t>(u);
}

// The offset just past `count` encoded cells at `at`.
std::size_t skipCells(const std::vector<std::uint8_t>& in, std::size_t at, int count) {
    const auto coding = CellCoding(in[at++]);
    return at + std::size_t(count) * cellBytes(coding);
}

// Stands in a FarCell segment for a far cell that held no text.
constexpr std::int32_t kNoText = -1;

}  // namespace

std::size_t EditRecord::bytes() const noexcept {
    // A rough size: the record, the capacity of its bytes, and for each text its string object,
    // plus its own buffer only when it holds more than 15 characters.
    std::size_t total = sizeof(EditRecord) + data_.capacity();
    for (const auto& text : texts_)
        total += sizeof(std::string) + (text.size() > 15 ? text.capacity() : 0);
    return total;
}

void StepTable::startRecording(EditRecord& record) {
    if (recorder_) throw std::logic_error("StepTable: already recording");
    record = EditRecord{};
    record.oldRows_ = rowCount_;
    record.oldCols_ = colCount_;
    // The buffers of the last recording are used again: a full table's copy is megabytes.
    recorder_ = spareRecorder_ ? std::move(spareRecorder_) : std::make_unique<Recorder>();
    recorder_->record = &record;
}

void StepTable::stopRecording() {
    if (!recorder_) return;
    // Rows still touched get their segments now; otherwise the changes since the last row move
    // would be missing from the record.
    sealTouchedRows();
    EditRecord& record = *recorder_->record;
    record.newRows_ = rowCount_;
    record.newCols_ = colCount_;
    record.data_.shrink_to_fit();
    recorder_->record = nullptr;
    spareRecorder_ = std::move(recorder_);
}

void StepTable::touchRow(int row) {
    Recorder& rec = *recorder_;
    // Rows from kDenseRows on are never stored, so there is nothing to keep; while paused nothing
    // is kept either.
    if (rec.paused || row >= kDenseRows) return;
    if (std::size_t(row) >= rec.slotOfRow.size()) rec.slotOfRow.resize(std::size_t(row) + 1, -1);
    // Only the first touch since the last seal copies the row, since the copy must show the row as
    // it was before its first change.
    if (rec.slotOfRow[std::size_t(row)] >= 0) return;
    rec.slotOfRow[std::size_t(row)] = static_cast<int>(rec.rows.size());
    rec.rows.push_back(row);
    const Cell* cells = denseCell(0, row);
    if (!cells || std::all_of(cells, cells + kDenseCols,
                              [](const Cell& cell) { return cell.kind == Kind::Empty; })) {
        // A load or a generation into an empty table would otherwise copy megabytes of nothing.
        rec.copyAt.push_back(-1);
        return;
    }
    rec.copyAt.push_back(std::ptrdiff_t(rec.before.size()));
    rec.before.insert(rec.before.end(), cells, cells + kDenseCols);
    if (texts_.liveCount() > 0)
        for (int c = 0; c < kDenseCols; ++c) retain(cells[c]);
}

void StepTable::touchFarCell(int col, int row) {
    Recorder& rec = *recorder_;
    if (rec.paused) return;
    const auto key = std::make_pair(col, row);
    // Again only the first touch counts; the key is (col, row) while overflow_ is keyed (row,
    // col).
    if (rec.farBefore.contains(key)) return;
    const auto it = overflow_.find({row, col});
    rec.farBefore.emplace(
        key, it == overflow_.end() ? std::nullopt : std::optional<std::string>(it->second));
}

void StepTable::encodeCells(EditRecord& record, const Cell* cells, int count) const {
    auto& out = record.data_;
    if (std::all_of(cells, cells + count,
                    [](const Cell& cell) { return cell.kind == Kind::Empty; })) {
        putU8(out, std::uint8_t(CellCoding::Empty));
        return;
    }
    // Three cells 0, 255 and 7 take 1 + 3 bytes as Bytes; with 256 among them the run takes Cells
    // at 1 + 15 bytes.
    const bool bytes = std::all_of(cells, cells + count, [](const Cell& cell) {
        return cell.kind == Kind::Number && cell.num >= 0 && cell.num <= 0xFF;
    });
    if (bytes) {
        putU8(out, std::uint8_t(CellCoding::Bytes));
        // Sized once: a generation encodes half a million cells.
        const std::size_t at = out.size();
        out.resize(at + std::size_t(count));
        std::uint8_t* bytesOut = out.data() + at;
        for (int i = 0; i < count; ++i) bytesOut[i] = std::uint8_t(cells[i].num);
        return;
    }
    putU8(out, std::uint8_t(CellCoding::Cells));
    // Written in place: a whole table's record is megabytes, byte by byte it took most of the
    // time of an operation over the table.
    std::size_t at = out.size();
    out.resize(at + std::size_t(count) * 5);
    for (int i = 0; i < count; ++i) {
        const Cell& cell = cells[i];
        std::int32_t value = cell.num;
        // A pool slot number need not name the same text once the pool changes, so the record
        // keeps its own copy of the text and writes its index in record.texts_.
        if (cell.kind == Kind::Text) {
            value = static_cast<std::int32_t>(record.texts_.size());
            record.texts_.push_back(texts_.text(cell.num));
        }
        const auto u = static_cast<std::uint32_t>(value);
        out[at] = std::uint8_t(cell.kind);
        // The kind byte sits at `at` and the four value bytes at at + 1 to at + 4; the ++at after
        // the loop steps to the next cell's kind byte.
        for (int shift = 0; shift < 32; shift += 8) out[++at] = std::uint8_t(u >> shift);
        ++at;
    }
}

std::size_t StepTable::decodeCells(const EditRecord& record, std::size_t at, int count,
                                   std::vector<Cell>& cells) {
    const auto& in = record.data_;
    cells.resize(std::size_t(count));
    const auto coding = CellCoding(in[at++]);
    for (int i = 0; i < count; ++i) {
        if (coding == CellCoding::Empty) {
            cells[std::size_t(i)] = Cell{};
            continue;
        }
        if (coding == CellCoding::Bytes) {
            cells[std::size_t(i)] = Cell{Kind::Number, in[at++]};
            continue;
        }
        const auto kind = Kind(in[at++]);
        const std::int32_t num = getI32(in, at);
        cells[std::size_t(i)] =
            kind == Kind::Text ? classify(record.texts_[std::size_t(num)]) : Cell{kind, num};
    }
    return at;
}

void StepTable::putCells(int row, int firstCol, const std::vector<Cell>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int col = firstCol + int(i);
        // An empty cell where the block does not reach yet is already empty; writing it would grow
        // the block for nothing.
        if (cells[i].kind == Kind::Empty && !denseCell(col, row)) continue;
        assign(denseCellForWrite(col, row), cells[i]);
    }
}

void StepTable::sealTouchedRows() {
    Recorder& rec = *recorder_;
    EditRecord& record = *rec.record;
    auto& out = record.data_;
    const Cell empty{};
    static const std::vector<Cell> noCells(kDenseCols);
    constexpr ColumnGroup kGroups[] = {
        {0, kHoldCol - 1}, {kHoldCol, kFirstChannelCol - 1}, {kFirstChannelCol, kDenseCols - 1}};
    std::vector<Cell> current;
    for (std::size_t i = 0; i < rec.rows.size(); ++i) {
        const int row = rec.rows[i];
        const bool copied = rec.copyAt[i] >= 0;
        const Cell* old = copied ? rec.before.data() + rec.copyAt[i] : noCells.data();
        const Cell* now = denseCell(0, row);
        const auto cellAt = [&](int c) -> const Cell& { return now ? now[c] : empty; };
        const auto differs = [&](int c) { return !sameText(old[c], cellAt(c)); };
        // Per group, only the run from the first to the last differing column is written. If only
        // the dim column changed, the times segment holds one old and one new cell.
        for (const ColumnGroup group : kGroups) {
            int first = group.first;
            while (first <= group.last && !differs(first)) ++first;
            if (first > group.last) continue;
            int last = group.last;
            while (!differs(last)) --last;
            const int count = last - first + 1;
            // Segment layout: tag, row, first column, count, the old run, then the new run; replay
            // steps over and reads it in this order.
            putU8(out, std::uint8_t(EditRecord::Segment::Cells));
            putI32(out, row);
            putI32(out, first);
            putI32(out, count);
            encodeCells(record, old + first, count);
            current.resize(static_cast<std::size_t>(count));
            for (int c = 0; c < count; ++c) current[std::size_t(c)] = cellAt(first + c);
            encodeCells(record, current.data(), count);
            record.rows_.include(row);
        }
        if (copied && texts_.liveCount() > 0)
            for (int c = 0; c < kDenseCols; ++c) release(old[c]);
        rec.slotOfRow[std::size_t(row)] = -1;
    }
    rec.rows.clear();
    rec.before.clear();
    rec.copyAt.clear();
    // Far cells are compared as text or no text, and an unchanged one writes nothing. The layout
    // is tag, col, row, then the old and the new text index, or kNoText for none.
    for (const auto& [key, old] : rec.farBefore) {
        const auto it = overflow_.find({key.second, key.first});
        const std::optional<std::string> now =
            it == overflow_.end() ? std::nullopt : std::optional<std::string>(it->second);
        if (now == old) continue;
        putU8(out, std::uint8_t(EditRecord::Segment::FarCell));
        putI32(out, key.first);
        putI32(out, key.second);
        for (const auto& text : {old, now}) {
            if (text) {
                putI32(out, static_cast<std::int32_t>(record.texts_.size()));
                record.texts_.push_back(*text);
            } else {
                putI32(out, kNoText);
            }
        }
        record.rows_.include(key.second);
    }
    rec.farBefore.clear();
}

void StepTable::recordMove(int first, int count, int dst, int cols) {
    // Sealing first puts every cell change made before the move ahead of the Move segment, in the
    // row coordinates from before the move, so replay meets them in order.
    sealTouchedRows();
    EditRecord& record = *recorder_->record;
    auto& out = record.data_;
    putU8(out, std::uint8_t(EditRecord::Segment::Move));
    putI32(out, first);
    putI32(out, count);
    putI32(out, dst);
    putI32(out, cols);
    // Lost rows are destination rows outside the source run. With first 2, count 3 and dst 4, rows
    // 4 to 6 are written; row 4's cells go on to row 6, so only 5 and 6 are lost.
    std::vector<int> lost;
    for (int r = dst; r < dst + count; ++r)
        if (r < first || r >= first + count) lost.push_back(r);
    putI32(out, static_cast<std::int32_t>(lost.size()));
    const int denseEnd = std::min(cols, kDenseCols);
    std::vector<Cell> cells(static_cast<std::size_t>(denseEnd));
    for (const int r : lost) {
        putI32(out, r);
        // Rows from kDenseRows on have no dense cells, so they are encoded as an empty run and
        // their far cells are searched from column 0.
        const Cell* row = r < kDenseRows ? denseCell(0, r) : nullptr;
        for (int c = 0; c < denseEnd; ++c) cells[std::size_t(c)] = row ? row[c] : Cell{};
        encodeCells(record, cells.data(), denseEnd);
        std::vector<std::pair<int, std::string>> far;
        for (int c = r < kDenseRows ? denseEnd : 0; c < cols; ++c) {
            const auto it = overflow_.find({r, c});
            if (it != overflow_.end()) far.emplace_back(c, it->second);
        }
        putI32(out, static_cast<std::int32_t>(far.size()));
        for (auto& [c, text] : far) {
            putI32(out, c);
            putI32(out, static_cast<std::int32_t>(record.texts_.size()));
            record.texts_.push_back(std::move(text));
        }
    }
    record.rows_.include(IndexSpan{std::min(first, dst), std::max(first, dst) + count - 1});
    record.moved_ = true;
}

void StepTable::undo(const EditRecord& record) { replay(record, Direction::Back); }

void StepTable::redo(const EditRecord& record) { replay(record, Direction::Forward); }

void StepTable::replay(const EditRecord& record, Direction direction) {
    if (recorder_) throw std::logic_error("StepTable: cannot replay while recording");
    const auto& in = record.data_;
    std::vector<std::size_t> starts;
    // Segments differ in length and cannot be read backwards, so a first pass finds each start by
    // stepping over the segment's layout. Undo walks the starts in reverse, taking later changes
    // back first.
    for (std::size_t at = 0; at < in.size();) {
        starts.push_back(at);
        const auto segment = EditRecord::Segment(in[at++]);
        switch (segment) {
            case EditRecord::Segment::Cells: {
                at += 8;
                const int count = getI32(in, at);
                // Past the count come the old run and then the new run.
                at = skipCells(in, skipCells(in, at, count), count);
                break;
            }
            case EditRecord::Segment::FarCell:
                at += 16;
                break;
            case EditRecord::Segment::Move: {
                at += 12;
                const int cols = getI32(in, at);
                const int lost = getI32(in, at);
                for (int i = 0; i < lost; ++i) {
                    const int row = getI32(in, at);
                    // Each lost row has its dense run, with no cells for rows from kDenseRows on,
                    // then 8 bytes per far cell for its column and text index.
                    at = skipCells(in, at, row < kDenseRows ? std::min(cols, kDenseCols) : 0);
                    at += 8 * std::size_t(getI32(in, at));
                }
                break;
            }
        }
    }
    if (direction == Direction::Back) std::reverse(starts.begin(), starts.end());
    std::vector<Cell> cells;
    for (std::size_t at : starts) {
        const auto segment = EditRecord::Segment(in[at++]);
        switch (segment) {
            case EditRecord::Segment::Cells: {
                const int row = getI32(in, at);
                const int first = getI32(in, at);
                const int count = getI32(in, at);
                // Forward steps over the old run to read the new one; undo reads the old run where
                // it stands.
                if (direction == Direction::Forward) at = skipCells(in, at, count);
                (void)decodeCells(record, at, count, cells);
                putCells(row, first, cells);
                break;
            }
            case EditRecord::Segment::FarCell: {
                const int col = getI32(in, at);
                const int row = getI32(in, at);
                const std::int32_t old = getI32(in, at);
                const std::int32_t now = getI32(in, at);
                const std::int32_t text = direction == Direction::Back ? old : now;
                if (text == kNoText) {
                    overflow_.erase({row, col});
                } else {
                    overflow_[{row, col}] = record.texts_[std::size_t(text)];
                }
                break;
            }
            case EditRecord::Segment::Move: {
                const int first = getI32(in, at);
                const int count = getI32(in, at);
                const int dst = getI32(in, at);
                const int cols = getI32(in, at);
                if (direction == Direction::Forward) {
                    // Redoing the move rebuilds the lost rows' contents by itself; their recorded
                    // cells serve only undo.
                    moveRowsOver(first, count, dst, cols);
                    break;
                }
                // The reverse move must read the lost rows, which still hold moved cells, before
                // those rows are restored: it copies rows 4 to 6 back to 2 to 4, then 5 and 6 get
                // their recorded cells.
                moveRowsOver(dst, count, first, cols);
                const int lost = getI32(in, at);
                for (int i = 0; i < lost; ++i) {
                    const int row = getI32(in, at);
                    const int denseEnd = row < kDenseRows ? std::min(cols, kDenseCols) : 0;
                    at = decodeCells(record, at, denseEnd, cells);
                    putCells(row, 0, cells);
                    // The row's far cells are cleared first, so that cells it did not hold before
                    // the move are gone; then the recorded ones are put back.
                    for (int c = denseEnd; c < cols; ++c) overflow_.erase({row, c});
                    const int far = getI32(in, at);
                    for (int f = 0; f < far; ++f) {
                        const int col = getI32(in, at);
                        overflow_[{row, col}] = record.texts_[std::size_t(getI32(in, at))];
                    }
                }
                break;
            }
        }
    }
    if (direction == Direction::Back) {
        rowCount_ = record.oldRows_;
        colCount_ = record.oldCols_;
    } else {
        rowCount_ = record.newRows_;
        colCount_ = record.newCols_;
    }
}
