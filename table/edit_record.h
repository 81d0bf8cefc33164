#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "table/table_change.h"

// What a run of changes did to a step table, written by the table while it records (see
// StepTable::startRecording), so that the table can take the changes back and do them again
// exactly: every cell it changed with its text before and after, every row move with the rows
// the move overwrote, and the dimensions before and after. Unchanged cells cost nothing.
//
// The changes are kept as one byte string of segments in the order they happened, a row's label,
// times and channels apart; a run of cells that were all empty takes no byte per cell, one whose
// texts are all numbers from 0 to 255 one byte each, other cells five bytes, and texts that are
// not numbers or labels are kept beside the bytes.
class EditRecord {
public:
    [[nodiscard]] bool empty() const noexcept {
        return data_.empty() && oldRows_ == newRows_ && oldCols_ == newCols_;
    }
    // Bytes held, for the history's limit.
    [[nodiscard]] std::size_t bytes() const noexcept;
    // The table rows whose cells this record changed, moved rows included.
    [[nodiscard]] IndexSpan rows() const noexcept { return rows_; }
    // Whether rows were moved or the dimensions changed: more than cells in place.
    [[nodiscard]] bool reshapes() const noexcept {
        return moved_ || oldRows_ != newRows_ || oldCols_ != newCols_;
    }

private:
    friend class StepTable;

    enum class Segment : std::uint8_t { Cells, Move, FarCell };

    std::vector<std::uint8_t> data_;
    std::vector<std::string> texts_;
    int oldRows_ = 0;
    int oldCols_ = 0;
    int newRows_ = 0;
    int newCols_ = 0;
    IndexSpan rows_;
    bool moved_ = false;
};
