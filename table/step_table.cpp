#include "step_table.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "value_rules.h"

namespace {

constexpr std::string_view kStepLabel = "Schritt ";
constexpr std::string_view kChannelLabel = "Kanal ";
constexpr std::string_view kHoldHeader = "Haltezeit";
constexpr std::string_view kDimHeader = "Dimmzeit";

void checkIndex(int col, int row) {
    if (col < 0 || row < 0) throw std::out_of_range("TStepTable: negative cell index");
}

std::string labelText(std::string_view prefix, std::int32_t n) {
    std::string s(prefix);
    s += writeValue(n);
    return s;
}

}  // namespace

TStepTable::TStepTable() : colCount_(kInitialChannels + kExtraCols), rowCount_(kInitialSteps + 1) {}

TStepTable::~TStepTable() = default;

const TStepTable::Cell* TStepTable::denseCell(int col, int row) const noexcept {
    if (row >= denseRows_) return nullptr;
    return dense_.data() + std::size_t(row) * kDenseCols + std::size_t(col);
}

TStepTable::Cell& TStepTable::denseCellForWrite(int col, int row) {
    ensureRows(row + 1);
    return denseRow(row)[col];
}

void TStepTable::ensureRows(int rows) {
    rows = std::min(rows, kDenseRows);
    if (rows <= denseRows_) return;
    dense_.resize(std::size_t(rows) * kDenseCols);
    denseRows_ = rows;
}

TStepTable::Cell TStepTable::classify(std::string_view text) {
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
    std::int32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
        texts_[std::size_t(slot)].assign(text);
        refs_[std::size_t(slot)] = 0;
    } else {
        slot = static_cast<std::int32_t>(texts_.size());
        texts_.emplace_back(text);
        refs_.push_back(0);
    }
    ++liveTexts_;
    return {Kind::Text, slot};
}

std::string TStepTable::textOf(const Cell& cell) const {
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
            return texts_[std::size_t(cell.num)];
    }
    return {};
}

void TStepTable::retain(const Cell& cell) noexcept {
    if (cell.kind == Kind::Text) ++refs_[std::size_t(cell.num)];
}

void TStepTable::release(const Cell& cell) noexcept {
    if (cell.kind != Kind::Text) return;
    const auto slot = std::size_t(cell.num);
    if (--refs_[slot] == 0) {
        std::string().swap(texts_[slot]);
        freeSlots_.push_back(cell.num);
        --liveTexts_;
    }
}

void TStepTable::assign(Cell& target, Cell value) {
    retain(value);
    release(target);
    target = value;
}

std::string TStepTable::Cells(int col, int row) const {
    checkIndex(col, row);
    if (isDense(col, row)) {
        const Cell* cell = denseCell(col, row);
        return cell ? textOf(*cell) : std::string();
    }
    const auto it = overflow_.find({row, col});
    return it == overflow_.end() ? std::string() : it->second;
}

void TStepTable::setCells(int col, int row, std::string_view text) {
    checkIndex(col, row);
    if (!isStored(row)) return;
    if (isDense(col, row)) {
        if (text.empty() && !denseCell(col, row)) return;
        Cell& target = denseCellForWrite(col, row);
        assign(target, classify(text));
        return;
    }
    if (text.empty()) {
        overflow_.erase({row, col});
    } else {
        overflow_[{row, col}] = std::string(text);
    }
}

std::int32_t TStepTable::readCell(int col, int row) const {
    checkIndex(col, row);
    if (isDense(col, row)) {
        const Cell* cell = denseCell(col, row);
        if (!cell) return 0;
        if (cell->kind == Kind::Number) return cell->num;
        if (cell->kind == Kind::Text) return readValue(texts_[std::size_t(cell->num)]);
        return 0;
    }
    const auto it = overflow_.find({row, col});
    return it == overflow_.end() ? 0 : readValue(it->second);
}

void TStepTable::writeCell(int col, int row, std::int32_t value) {
    checkIndex(col, row);
    if (!isStored(row)) return;
    if (isDense(col, row)) {
        assign(denseCellForWrite(col, row), Cell{Kind::Number, value});
    } else {
        overflow_[{row, col}] = writeValue(value);
    }
}

void TStepTable::readCells(int firstCol, int row, std::span<std::int32_t> values) const {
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
                    : cell.kind == Kind::Text ? readValue(texts_[std::size_t(cell.num)])
                                              : 0;
    }
}

void TStepTable::writeCells(int firstCol, int row, std::span<const std::int32_t> values) {
    checkIndex(firstCol, row);
    if (!isStored(row)) return;
    const int end = firstCol + static_cast<int>(values.size());
    if (end > kDenseCols || row >= kDenseRows) {
        for (std::size_t i = 0; i < values.size(); ++i)
            writeCell(firstCol + int(i), row, values[i]);
        return;
    }
    Cell* cells = &denseCellForWrite(firstCol, row);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (liveTexts_ > 0) release(cells[i]);
        cells[i] = Cell{Kind::Number, values[i]};
    }
}

bool TStepTable::numberAt(int col, int row, std::int32_t& value) const {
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

void TStepTable::setColCount(int count) {
    if (count < 0) throw std::out_of_range("TStepTable: negative column count");
    colCount_ = count;
}

void TStepTable::setRowCount(int count) {
    if (count < 0) throw std::out_of_range("TStepTable: negative row count");
    rowCount_ = count;
}

void TStepTable::copyRow(int src, int dst) { moveRows(src, 1, dst); }

void TStepTable::moveRows(int first, int count, int dst) {
    checkIndex(0, first);
    checkIndex(0, dst);
    count = std::min(count, kStoredRows - dst);
    if (count <= 0 || first == dst || colCount_ == 0) return;
    const int cols = colCount_;
    const int lastRow = std::max(first, dst) + count;
    if (cols > kDenseCols || lastRow > kDenseRows) {
        moveRowsGeneric(first, count, dst);
        return;
    }
    ensureRows(lastRow);
    if (liveTexts_ > 0) {
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < cols; ++c) retain(denseRow(first + i)[c]);
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < cols; ++c) release(denseRow(dst + i)[c]);
    }
    const std::size_t bytes = std::size_t(cols) * sizeof(Cell);
    if (dst > first) {
        for (int i = count - 1; i >= 0; --i)
            std::memmove(denseRow(dst + i), denseRow(first + i), bytes);
    } else {
        for (int i = 0; i < count; ++i) std::memmove(denseRow(dst + i), denseRow(first + i), bytes);
    }
}

void TStepTable::moveRowsGeneric(int first, int count, int dst) {
    const auto copyOne = [this](int from, int to) {
        for (int c = 0; c < colCount_; ++c) setCells(c, to, Cells(c, from));
    };
    if (dst > first) {
        for (int i = count - 1; i >= 0; --i) copyOne(first + i, dst + i);
    } else {
        for (int i = 0; i < count; ++i) copyOne(first + i, dst + i);
    }
}

void TStepTable::normalise(Cell& cell, std::int32_t limit) {
    std::int32_t v = 0;
    if (cell.kind == Kind::Text) v = readValue(texts_[std::size_t(cell.num)]);
    assign(cell, Cell{Kind::Number, std::min(v, limit)});
}

void TStepTable::clampRow(Cell* row, int cols) {
    const int timeEnd = std::min(cols, kFirstChannelCol);
    for (int c = kHoldCol; c < timeEnd; ++c) {
        Cell& cell = row[c];
        if (cell.kind == Kind::Number) {
            cell.num = std::min(cell.num, kMaxTime);
        } else {
            normalise(cell, kMaxTime);
        }
    }
    // One pass clamps the numbers and notes whether anything else is there; written as a select so
    // that the compiler vectorises it. Only a row holding other cells needs the second pass.
    std::uint32_t others = 0;
    for (int c = kFirstChannelCol; c < cols; ++c) {
        Cell& cell = row[c];
        const std::uint32_t other =
            static_cast<std::uint32_t>(cell.kind) ^ static_cast<std::uint32_t>(Kind::Number);
        others |= other;
        cell.num = other == 0 ? std::min(cell.num, kMaxBrightness) : cell.num;
    }
    if (others == 0) return;
    for (int c = kFirstChannelCol; c < cols; ++c) {
        if (row[c].kind != Kind::Number) normalise(row[c], kMaxBrightness);
    }
}

void TStepTable::writeLabels() {
    if (colCount_ > kHoldCol) setCells(kHoldCol, 0, kHoldHeader);
    if (colCount_ > kDimCol) setCells(kDimCol, 0, kDimHeader);
    for (int c = kFirstChannelCol; c < colCount_; ++c) {
        if (isDense(c, 0)) {
            assign(denseCellForWrite(c, 0), Cell{Kind::ChannelLabel, c - 2});
        } else {
            setCells(c, 0, labelText(kChannelLabel, c - 2));
        }
    }
    for (int r = 1; r < storedRowCount(); ++r) {
        if (isDense(0, r)) {
            assign(denseCellForWrite(0, r), Cell{Kind::StepLabel, r});
        } else {
            setCells(0, r, labelText(kStepLabel, r));
        }
    }
}

void TStepTable::doupdate() {
    writeLabels();
    if (colCount_ > kDenseCols) {
        doupdateGeneric();
        return;
    }
    const int rows = storedRowCount();
    ensureRows(rows);
    for (int r = 1; r < rows; ++r) clampRow(denseRow(r), colCount_);
}

void TStepTable::doupdateGeneric() {
    for (int c = 1; c < colCount_; ++c) {
        const std::int32_t limit = c >= kFirstChannelCol ? kMaxBrightness : kMaxTime;
        for (int r = 1; r < storedRowCount(); ++r) writeCell(c, r, std::min(readCell(c, r), limit));
    }
}

std::size_t TStepTable::memoryBytes() const noexcept {
    std::size_t bytes = dense_.capacity() * sizeof(Cell);
    bytes += texts_.capacity() * sizeof(std::string) + refs_.capacity() * sizeof(std::uint32_t);
    for (const auto& t : texts_) bytes += t.capacity() > 15 ? t.capacity() + 1 : 0;
    for (const auto& [key, text] : overflow_) bytes += 64 + text.capacity();
    return bytes;
}
